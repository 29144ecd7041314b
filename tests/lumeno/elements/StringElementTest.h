#pragma once

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/ElementTestBase.h"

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
class StringElementTest : public ElementTestBase {
protected:
    EStr& makeStr(const StrShape& shape) {
        const std::string id = "S" + nextNumber();
        DStr* device = newDStr();
        device->setAttr("ID", platform::windows1252ToUtf16(id));
        device->maxChar = shape.maxChar;
        device->defaultText = shape.defaultText;
        ElementDef& def = newDefinition("Text" + id, id);
        def.arraySize = shape.arraySize;
        def.formatString = shape.format;
        std::unique_ptr<Assign> assign;
        if (shape.assignType >= 0) {
            assign = std::make_unique<Assign>(shape.assignType);
        }
        return keep(std::make_unique<EStr>(device, &def, std::move(assign)));
    }

    EStr& makeStr(int32_t maxChar) {
        StrShape shape;
        shape.maxChar = maxChar;
        return makeStr(shape);
    }

    void setUnicode(int16_t uc) { systemSettings().unicode = uc; }
};

// Wide texts in test messages.
inline std::string utf8Of(std::u16string_view text) {
    return platform::utf16ToUtf8(text);
}
