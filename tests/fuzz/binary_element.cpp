// A binary element built from a selection template and a format string as a model gives them, in
// any bytes: line 1 the template's NumSel and Default text, line 2 its entries ("SelTxt|Define"
// separated by ";"), line 3 the byte size, the sign and the array size, line 4 the format string.
// The standard value is read, every text made, the initialiser built, bits toggled and values read
// back from the controller image; none of it may hang or read outside its data.

#include "FuzzTarget.h"

#include "lumeno/elements/DBin.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/HostAccess.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The pieces of `text` between the separators; the last of `most` pieces keeps the rest whole.
std::vector<std::string_view> piecesOf(std::string_view text, char separator, std::size_t most) {
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    while (pieces.size() + 1 < most && (at = text.find(separator)) != std::string_view::npos) {
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.push_back(text);
    pieces.resize(most);
    return pieces;
}

int32_t numberAt(const std::vector<std::string_view>& pieces, std::size_t n, int32_t fallback) {
    return n < pieces.size() && !pieces[n].empty() ? platform::atoiC(pieces[n]) : fallback;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string_view> lines = piecesOf(fuzz::bytesOf(data, size), '\n', 4);
    fuzz::FuzzRun run;

    const std::vector<std::string_view> head = piecesOf(lines[0], ' ', 2);
    const int32_t numSel = numberAt(head, 0, 0);
    // A template holds at most 250 entries; a larger count is a broken model, not a case here.
    if (std::abs(static_cast<int64_t>(numSel)) > 250) {
        return 0;
    }
    DBin* type = newDBin();
    type->setAttr("ID", "T");
    type->setAttr("NumSel", std::to_string(numSel));
    type->defaultText = platform::utf8ToUtf16(head[1]);
    // "SelTxt|Define" entries separated by ";".
    const std::vector<std::string_view> entries = piecesOf(lines[1], ';', 250);
    for (int16_t n = 0; n < 250 && !entries[static_cast<std::size_t>(n)].empty(); ++n) {
        const std::vector<std::string_view> entry = piecesOf(entries[static_cast<std::size_t>(n)], '|', 2);
        type->setEntryAttr("SelTxt", platform::utf8ToUtf16(entry[0]), n);
        type->setEntryAttrText("Define", entry[1], n);
    }

    ElementDef definition;
    definition.name = "E";
    definition.deviceName = "T";
    const std::vector<std::string_view> shape = piecesOf(lines[2], ' ', 3);
    definition.byteSize = static_cast<int16_t>(numberAt(shape, 0, 1));
    definition.isSignedValue = static_cast<int16_t>(numberAt(shape, 1, 0));
    // The initialiser repeats a value for every item: a huge array is no case here.
    definition.arraySize = static_cast<int16_t>(std::clamp(numberAt(shape, 2, 1), -64, 64));
    definition.formatString = platform::utf8ToUtf16(lines[3]);

    EBin element(type, &definition, std::make_unique<Assign>(0));
    element.setElementId(1);
    element.setStdVal();
    element.updateShownValue();
    std::size_t total = element.getValueText(0).size() + element.getShownValueText(0).size() +
                        element.getStdValueText().size() + element.getRangeText(0).size() +
                        element.getSummary().size() + element.getInputMask().size();

    std::u16string initializer = element.getSvText();
    uint32_t last = 0;
    element.buildArrayInitializer(initializer, last);
    fuzz::check(initializer.size() >= 2 && initializer.front() == u'{' && initializer.back() == u'}',
                "an array initialiser without its braces");
    if (definition.arraySize > 1) {
        fuzz::check(fuzz::initialiserEntries(element.arrayStartInit()) ==
                        static_cast<std::size_t>(definition.arraySize),
                    "an array's start values without one value per entry");
    }
    uint32_t first = 0;
    total += element.parseStdList(element.getSvText(), first) ? 1 : 0;

    const int32_t width = static_cast<int32_t>(element.getInputMask().size());
    for (int32_t position = -1; position <= width + 1; ++position) {
        element.toggleBit(position, 0x55555555);
    }
    element.setSelection(static_cast<int>(last));
    for (int16_t n = 0; n < static_cast<int16_t>(std::abs(numSel)); ++n) {
        std::string define = type->getDefine(n);
        element.setValueFromText(define);
        total += define.size();
    }
    const std::size_t bits = static_cast<std::size_t>(std::abs(static_cast<int64_t>(numSel)));
    fuzz::check(element.formatBitString(0xFFFFFFFFU).size() == (bits == 0 ? 0 : bits + (bits - 1) / 4),
                "a bit string of another length than its bits and dashes");

    // A value block shorter than the element reads nothing.
    EBin controller(type, &definition, std::make_unique<Assign>(24));
    controller.setElementId(1);
    controller.setImageOffset(static_cast<int32_t>(last % 4));
    const std::vector<uint8_t> block = {0x81, 0x82, 0x83};
    hostAccess().valueBlock = block;
    controller.readFromImage();
    hostAccess().valueBlock = {};
    total += controller.getValueText(0).size();
    fuzz::keep(total);
    return 0;
}
