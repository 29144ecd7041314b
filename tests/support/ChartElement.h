#pragma once

// An element of a trend chart for the chart tests: a chosen kind, byte size and id, a scale of
// 0 ... 100, alarms at 20 and 80, two selection texts, and the zooms the chart gives it.

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"

#include <memory>
#include <string>
#include <utility>

namespace charttest {

class ChartElement : public Element {
public:
    ChartElement(std::string name, int type, int16_t size, int32_t id)
        : Element(std::move(name), size, std::make_unique<Assign>(int16_t{1})), type_(type), size_(size) {
        setElementId(id);
    }
    int getElemType() const override { return type_; }
    int16_t getByteSize() const override { return size_; }
    int isSigned() const override { return 1; }
    void getCType(std::string& out) override { out = floatType ? "float" : "int"; }
    double normalize(double x) override { return x / 100.0; }
    double getShownValue() override { return shown; }
    double getShownValueClamped() override { return shown; }
    double getAlarm1Min() override { return 20.0; }
    double getAlarm1Max() override { return 80.0; }
    int getSelectionCount() override { return 2; }
    std::u16string getSelTextW(int index) override { return index == 0 ? u"off" : u"on"; }
    int getYZoomIndex() override { return zoomIndex; }
    void setYZoomIndex(int index) override { zoomIndex = index; }
    double getYOffset() override { return yOffset; }
    void setYOffset(float offset) override { yOffset = offset; }
    bool fitsStep(int, int16_t) override { return true; }

    bool floatType = false;
    double shown = 0.0;
    int zoomIndex = 0;
    float yOffset = 0.0F;

private:
    int type_;
    int16_t size_;
};

} // namespace charttest
