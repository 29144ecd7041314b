#pragma once

// A time of day: held as milliseconds since midnight, shown as "hh:mm", "hh:mm:ss" or
// "hh:mm:ss.ff" as the template's Type says. Its standard value in generated C is the packed time
// (hours << 24 | minutes << 16 | seconds << 8 | hundredths).

#include "lumeno/elements/TimeDateElement.h"

#include <cstdint>
#include <memory>
#include <string>

class DTim;

class ETim : public TimeDateElement {
public:
    // The element tables' documentation rows.
    void writeHtmlDoc(const std::string& location) override;
    ETim(DTim* device, ElementDef* definition, std::unique_ptr<Assign> assign);

    // Checks SV as a time (a list of times for an array element), "00:00" when neither SV nor the
    // template gives one; a text that is no time is reported. The value stays as it is.
    void setStdVal() override;
    // "WW:WW", "WW:WW:WW" or "WW:WW:WW.WW" for the time types 0, 1 and any other.
    std::string getInputMask() override;
    int getElemType() const override { return 4; }
    // The kind's attributes of the model export (ElementXmlAttrs.cpp).
    void writeXmlAttrs(XmlExport* exporter, XERCES_CPP_NAMESPACE::DOMElement* node) override;
    // The record of the element-index meta table.
    std::string writeDescTableRow(const std::string& name) override;
    // Its record, binary description, initial value, members and CONST_ define in the controller
    // export (EStrConst.cpp).
    void writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int instanceIndex) override;

    int16_t getTimeType() const { return timeType_; }

protected:
    std::string formatValue(int32_t value) const override;
    bool parseValue(std::string_view text, int32_t& value) const override;

private:
    int16_t timeType_ = 0;
};
