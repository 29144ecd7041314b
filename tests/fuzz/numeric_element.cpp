// A numeric element built from a template and a format string as a model gives them, in any bytes:
// line 1 the template's attributes ("Name=value" separated by ";"), line 2 the byte size, the sign
// and the array size, line 3 the format string. The standard value is set up, every text made,
// the scale fitted and values snapped; none of it may hang or read outside its data.

#include "FuzzTarget.h"

#include "lumeno/elements/DNum.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/model/ElementDef.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::bytesOf(data, size);
    fuzz::FuzzRun run;

    DNum* device = newDNum();
    device->setId("T");
    fuzz::forEachAttribute(fuzz::nextLine(text), [device](std::string_view name, std::string_view value) {
        device->setAttr(name, platform::windows1252ToUtf16(value));
    });
    // A field of a million characters is a broken template, not a text worth making here.
    // Widened first: the smallest int has no positive counterpart of its own width.
    if (std::abs(int64_t{device->digits}) > 400 || std::abs(int64_t{device->dez}) > 400) {
        return 0;
    }
    ElementDef definition;
    definition.name = "E";
    definition.deviceName = "T";
    const std::string_view shape = fuzz::nextLine(text);
    const std::size_t blank = shape.find(' ');
    definition.byteSize = static_cast<int16_t>(platform::atoiC(shape));
    if (blank != std::string_view::npos) {
        definition.isSignedValue = static_cast<int16_t>(platform::atoiC(shape.substr(blank + 1)));
        const std::size_t second = shape.find(' ', blank + 1);
        if (second != std::string_view::npos) {
            definition.arraySize = static_cast<int16_t>(platform::atoiC(shape.substr(second + 1)));
        }
    }
    definition.formatString = platform::utf8ToUtf16(text);

    ENum element(device, &definition, std::make_unique<Assign>(1));
    element.setStdVal();
    element.updateShownValue();
    std::size_t total =
        element.getValueText(1).size() + element.getShownValueText(1).size() + element.getShownValueHexText(0).size() +
        element.getRangeText(1).size() + element.getStdValueText().size() + element.getValueInfoText().size() +
        element.formatWithUnit(element.getStdValue()).size() + element.getSummary().size() +
        element.getTextAtFraction(0.5, 0).size() + element.getLowText().size() + element.getHighText().size();
    total += static_cast<std::size_t>(element.getLimitState());
    std::u16string initializer = element.getSvText();
    double last = 0.0;
    element.buildArrayInitializer(initializer, last);
    total += initializer.size();
    fuzz::check(initializer.empty() || (initializer.front() == u'{' && initializer.back() == u'}'),
                "an array initialiser without its braces");
    if (definition.arraySize > 1) {
        fuzz::check(fuzz::initialiserEntries(element.arrayStartInit()) ==
                        static_cast<std::size_t>(definition.arraySize),
                    "an array's start values without one value per entry");
    }

    element.fitScaleSteps();
    const double maxBefore = element.getAlarm2Max();
    const double answered = element.setScaleMax(4, 1, 9223372036854775808.0);
    fuzz::check(answered == maxBefore || (std::isnan(answered) && std::isnan(maxBefore)),
                "widening the scale did not answer the maximum before it");
    for (const double x : {element.getLow() - 1.0, element.getStdValue(), element.getHigh() + 1.0}) {
        fuzz::keep(static_cast<uint64_t>(element.snapToStep(x) != 0.0));
    }

    // The format string's bytes as an operator's calibration point: what is taken fits the point and
    // shows as a text that reads back as itself.
    const ValueEntry point = element.textToRaw(definition.formatString);
    if (point.taken()) {
        const auto [low, high] = element.rawPointLimits();
        fuzz::check(point.value >= low && point.value <= high, "a calibration point outside what it holds");
        if (!element.isFloatType() && element.getDecimals() >= 0 && element.getDecimals() <= 4) {
            const ValueEntry again = element.textToRaw(element.formatValue(point.value, 0, 0, 1));
            fuzz::check(again.taken() && again.value == point.value, "a calibration point that does not read back");
        }
    }
    total += element.rawPointLimitsText().size();
    fuzz::keep(total);
    return 0;
}
