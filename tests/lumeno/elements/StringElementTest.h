#pragma once

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/import/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "platform/Codec.h"
#include "tests/support/PlugInRunTest.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The template of a string element and the definition of its element.
struct StrShape {
    int32_t maxChar = 10;
    std::u16string defaultText;
    std::u16string format;
    int16_t arraySize = 1;
    // Negative: the element has no assign.
    int16_t assignType = 1;
};

// A fresh run in which string elements are built from their own templates; they live until the
// test ends.
class StringElementTest : public RunTest {
protected:
    EStr& makeStr(const StrShape& shape) {
        const std::string id = "S" + std::to_string(elements_.size() + 1);
        DStr* device = newDStr();
        device->setAttr("ID", platform::widenBytes(id));
        device->maxChar = shape.maxChar;
        device->defaultText = shape.defaultText;
        auto def = std::make_unique<ElementDef>();
        def->name = "Text" + id;
        def->deviceName = id;
        def->arraySize = shape.arraySize;
        def->formatString = shape.format;
        def->contextPath = "MODULDEF/M/" + def->name;
        std::unique_ptr<Assign> assign;
        if (shape.assignType >= 0) {
            assign = std::make_unique<Assign>(shape.assignType);
        }
        elements_.push_back(std::make_unique<EStr>(device, def.get(), std::move(assign)));
        definitions_.push_back(std::move(def));
        return *elements_.back();
    }

    EStr& makeStr(int32_t maxChar) {
        StrShape shape;
        shape.maxChar = maxChar;
        return makeStr(shape);
    }

    void setUnicode(int16_t uc) { systemSettings().unicode = uc; }

    bool reported(int number) const {
        const std::string text = errHandler().formatMessage(number, "setStdVal");
        return std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

private:
    std::vector<std::unique_ptr<ElementDef>> definitions_;
    // After the definitions: the elements go first.
    std::vector<std::unique_ptr<EStr>> elements_;
};

// Wide texts in test messages.
inline std::string utf8Of(std::u16string_view text) {
    return platform::utf16ToUtf8(text);
}
