// A string element built from a template and a format string as a model gives them, reading its
// value from a controller data block, in any bytes: line 1 the template's attributes ("Name=value"
// separated by ";"), line 2 the Ctr setting UC, the array size and the element's offset in the
// block, line 3 the format string; the rest is the data block. The standard value is set up, the
// value read from the block in the encoding of UC and stored as text; no buffer may be left or
// overrun, and the UTF-8 decoder may not read beyond the bytes it is given.

#include "FuzzTarget.h"

#include "lumeno/elements/DStr.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/Utf8Decode.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/HostAccess.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Beyond this length a template is a broken one, not a text worth holding here.
constexpr int32_t largestFuzzedMaxChar = 4096;

std::string_view nextWord(std::string_view& line) {
    const std::size_t end = line.find(' ');
    const std::string_view word = line.substr(0, end);
    line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    return word;
}

void checkBuffer(std::u16string_view buffer, int32_t maxChar) {
    fuzz::check(buffer.size() == static_cast<std::size_t>(maxChar) + 1, "a text buffer changed its size");
    fuzz::check(buffer.back() == u'\0', "a text buffer lost its terminator");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::bytesOf(data, size);
    const std::string_view attributes = fuzz::nextLine(text);
    std::string_view shape = fuzz::nextLine(text);
    const std::string_view format = fuzz::nextLine(text);
    // Exactly as long as the block, so that a read past it is a read past the allocation.
    const std::vector<uint8_t> block(text.begin(), text.end());

    fuzz::FuzzRun run;
    DStr* device = newDStr();
    device->setId("T");
    fuzz::forEachAttribute(attributes, [device](std::string_view name, std::string_view value) {
        device->setAttr(name, platform::utf8ToUtf16(value));
    });
    if (device->maxChar > largestFuzzedMaxChar) {
        return 0;
    }
    systemSettings().unicode = static_cast<int16_t>(platform::atoiC(nextWord(shape)));
    ElementDef definition;
    definition.name = "E";
    definition.deviceName = "T";
    definition.arraySize = static_cast<int16_t>(platform::atoiC(nextWord(shape)));
    definition.formatString = platform::utf8ToUtf16(format);
    hostAccess().valueBlock = block;

    EStr element(device, &definition, std::make_unique<Assign>(1));
    const int32_t maxChar = element.getMaxChar();
    element.setStdVal();
    const std::u16string& sv = element.getSvText();
    fuzz::check(definition.arraySize > 1 || (!sv.empty() && sv.front() == u'{' && sv.back() == u'}'),
                "a standard value without its initialiser");

    element.setElementId(1);
    element.setImageOffset(platform::atoiC(nextWord(shape)));
    element.readFromImage();
    checkBuffer(element.getValueBuffer(), maxChar);
    fuzz::check(element.getValueText(0).size() <= static_cast<std::size_t>(maxChar), "a value beyond MaxChar");
    element.updateShownValue();
    checkBuffer(element.getShownBuffer(), maxChar);

    element.putText(definition.formatString);
    checkBuffer(element.getValueBuffer(), maxChar);
    std::size_t total = element.getValueText(0).size() + element.getShownValueText(0).size() +
                        element.getStdValueText().size() + element.getInputMask().size();
    total += static_cast<std::size_t>(element.getValue() + element.getShownValue()) + element.takeFirstChar();
    total += static_cast<std::size_t>(element.getByteSize());

    std::vector<char16_t> decoded(block.size());
    const std::size_t written = decodeUtf8(block, decoded);
    fuzz::check(written <= block.size(), "more characters than bytes decoded");
    fuzz::keep(total + written);
    hostAccess().valueBlock = {};
    return 0;
}
