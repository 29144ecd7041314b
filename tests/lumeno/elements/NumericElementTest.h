#pragma once

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/model/ElementDef.h"
#include "platform/Codec.h"
#include "tests/lumeno/elements/ElementTestBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The numbers of a numeric template and of the definition of its element.
struct NumShape {
    int32_t dez = 0;
    double low = 0.0;
    double high = 100.0;
    // Negative: the template gives no step.
    double step = 1.0;
    double alarm2Low = 0.0;
    double alarm2High = 100.0;
    int16_t forcedType = -1;
    int16_t byteSize = 2;
    int16_t isSigned = 1;
    int16_t arraySize = 1;
    int32_t digits = 8;
    double alarm1Low = 0.0;
    double alarm1High = 100.0;
    double defaultValue = 0.0;
    std::u16string unit{};
    std::u16string format{};
    // Empty: a name of its own.
    std::string name{};
    int16_t assignType = 1;
};

// A fresh run in which numeric elements are built from their own templates; they live until the
// test ends.
class NumericElementTest : public ElementTestBase {
protected:
    ENum& makeNum(const NumShape& shape) { return keep(buildNum(shape)); }

    // A numeric element for an owner of the test's choosing, such as a module.
    std::unique_ptr<ENum> buildNum(const NumShape& shape) {
        const std::string id = "N" + nextNumber();
        DNum* device = newDNum();
        device->setAttr("ID", platform::windows1252ToUtf16(id));
        device->setForcedType(shape.forcedType);
        device->dez = shape.dez;
        device->digits = shape.digits;
        device->low = shape.low;
        device->high = shape.high;
        device->step = shape.step;
        device->alarm1Low = shape.alarm1Low;
        device->alarm1High = shape.alarm1High;
        device->alarm2Low = shape.alarm2Low;
        device->alarm2High = shape.alarm2High;
        device->defaultValue = shape.defaultValue;
        device->unit = shape.unit;
        ElementDef& def = newDefinition(shape.name.empty() ? "Value" + id : shape.name, id);
        def.byteSize = shape.byteSize;
        def.isSignedValue = shape.isSigned;
        def.arraySize = shape.arraySize;
        def.formatString = shape.format;
        return std::make_unique<ENum>(device, &def, std::make_unique<Assign>(shape.assignType));
    }
};
