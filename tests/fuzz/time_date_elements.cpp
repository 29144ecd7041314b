// A time and a date element built from a template and a format string as a model gives them, in
// any bytes: line 1 the template's attributes ("Name=value" separated by ";"), line 2 the array
// size, the assign type and the element's offset in the data block, line 3 the format string;
// the rest is the data block. The standard values are set up, the initialisers built, the value
// read from the block, written back locally and shown in every form; none of it may hang or read
// outside its data.

#include "FuzzTarget.h"

#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/HostAccess.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace {

// The next blank-separated number of `line`; 0 when there is none.
int32_t nextNumber(std::string_view& line) {
    const std::size_t blank = line.find(' ');
    const int32_t number = platform::atoiC(line.substr(0, blank));
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    return number;
}

void exercise(TimeDateElement& element, int32_t offset) {
    element.setStdVal();
    std::u16string initializer = element.getSvText();
    std::string lastText;
    int32_t value = 0;
    element.buildStdValueInit(initializer, lastText, value);
    fuzz::check(initializer.size() >= 2 && initializer.front() == u'{' && initializer.back() == u'}',
                "an initialiser without its braces");
    std::string listText;
    int32_t listValue = 0;
    const bool read = element.parseStdList(element.getSvText(), listText, listValue);
    fuzz::check(listText == lastText && listValue == value, "reading the list and building it disagree");
    fuzz::keep(static_cast<uint64_t>(read));

    element.setElementId(1);
    element.setImageOffset(offset);
    element.readFromImage();
    element.updateShownValue();
    std::size_t total = element.getValueText(0).size() + element.getShownValueText(0).size() +
                        element.getStdValueText().size() + element.getInputMask().size() + initializer.size();
    if (element.getAssignType() == 0) {
        element.putValue(element.getValue() + 1.0);
        total += element.getShownValueText(0).size();
    }
    fuzz::keep(total);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::bytesOf(data, size);
    fuzz::FuzzRun run;

    const std::string_view attributes = fuzz::nextLine(text);
    std::string_view shape = fuzz::nextLine(text);
    const int32_t arraySize = nextNumber(shape);
    const int32_t assignType = nextNumber(shape);
    const int32_t offset = nextNumber(shape);
    // An array of thousands of entries only makes a longer initialiser of the same kind.
    if (std::abs(arraySize) > 64) {
        return 0;
    }
    const std::u16string format = platform::utf8ToUtf16(fuzz::nextLine(text));
    const std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    hostAccess().valueBlock = block;

    DTim* timeDevice = newDTim();
    DDat* dateDevice = newDDat();
    fuzz::forEachAttribute(attributes, [&](std::string_view name, std::string_view value) {
        timeDevice->setAttr(name, value);
        dateDevice->setAttr(name, value);
    });
    timeDevice->setId("T");
    dateDevice->setId("D");

    ElementDef timeDefinition;
    timeDefinition.name = "Time";
    timeDefinition.deviceName = "T";
    ElementDef dateDefinition;
    dateDefinition.name = "Date";
    dateDefinition.deviceName = "D";
    for (ElementDef* definition : {&timeDefinition, &dateDefinition}) {
        definition->arraySize = static_cast<int16_t>(arraySize);
        definition->formatString = format;
    }

    ETim time(timeDevice, &timeDefinition, std::make_unique<Assign>(static_cast<int16_t>(assignType)));
    EDat date(dateDevice, &dateDefinition, std::make_unique<Assign>(static_cast<int16_t>(assignType)));
    systemSettings().rtcTimeElement = &time;
    exercise(time, offset);
    exercise(date, offset);
    hostAccess().valueBlock = {};
    return 0;
}
