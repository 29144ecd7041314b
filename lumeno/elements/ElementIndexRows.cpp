// What one element gives the element-index export: whether it is indexed, its index, its rows of
// the pointer, offset and meta tables and its texts in every language.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/DataAlignment.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/TimeTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Numbers the selected elements and turns each into rows and texts for the index tables.
// writeElIndex drives the work: it asks isIndexSelected, draws a number from the shared
// ElemIdxState if the registry has none, and then collects the pointer row, the offset row, the
// description record and the language texts. The numbers live in the registry under the index
// name, not in the element. The running offset is shared as well and advances with each offset
// row, so the order in which elements are written decides their offsets.
constexpr int16_t assignPar = 1;
constexpr int16_t assignSys = 17;
constexpr int16_t assignProc = 24;

// The values pass through C variable arguments, so strings must be given as c_str(). The result
// holds at most 511 characters.
std::string format(const char* pattern, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// x times 10^decimals, truncated. A product that lies a rounding error below a whole number is
// that number: 0.29 at two decimals is 29, not 28.
int32_t scaledInteger(double x, int32_t decimals) {
    const double scaled = x * std::pow(10.0, decimals);
    const double nearest = std::round(scaled);
    const double value = std::fabs(scaled - nearest) < 1e-9 * std::max(1.0, std::fabs(scaled)) ? nearest : scaled;
    // The clamp comes before the cast because converting a double outside the int32_t range is
    // undefined; 3e9 becomes 2147483647.
    return static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// Joins one literal per language, numbered from 1, into a C initializer list. The outer quotes
// stand outside the loop, so two languages with A and B give "A", "B", and no language at all
// gives a single empty literal.
template <typename Text> std::string textList(Text textOf) {
    const int32_t languages = indexTextLanguageCount();
    std::string list = "\"";
    for (int16_t language = 1; language <= languages; ++language) {
        if (language > 1) {
            list += "\", \"";
        }
        list += toCLiteralText(textOf(language));
    }
    return list + "\"";
}

// A nonzero elementIndexHigh switches every kind on, whatever the bits in indexKinds say.
bool holdsIndexKind(const SystemSettings& settings, uint8_t kind) {
    return (settings.indexKinds & kind) != 0 || settings.elementIndexHigh != 0;
}

} // namespace

// Elements with the same index name share one number. writeElIndex takes a result below 1 as not
// yet numbered.
int32_t Element::getElIdx() const {
    return elemIdxState().registry.findIndex(getIndexName());
}

void Element::storeElIdx(int32_t index) {
    elemIdxState().registry.setIndex(getIndexName(), index);
}

int32_t Element::getElemIndex() const {
    return elemIdxState().registry.getIndex(getIndexName());
}

void Element::setElemIndex(int32_t index) {
    elemIdxState().registry.setModulIndex(getIndexName(), index);
}

// An element qualifies by its assignment type or by its communication types. The assignment type
// counts only when globalData is 0, and so does comTypeD_; the other communication types count
// either way.
bool Element::isIndexSelected(int16_t globalData) const {
    const SystemSettings& settings = systemSettings();
    if (globalData == 0 && assign_) {
        switch (assign_->getType()) {
        case assignSys:
            if (holdsIndexKind(settings, 1)) {
                return true;
            }
            break;
        case assignPar:
            if (holdsIndexKind(settings, 2)) {
                return true;
            }
            break;
        case assignProc:
            if (holdsIndexKind(settings, 4)) {
                return true;
            }
            break;
        // These two types have no bit in indexKinds and depend on elementIndexHigh alone.
        case 16:
        case 31:
            if (settings.elementIndexHigh != 0) {
                return true;
            }
            break;
        default:
            break;
        }
    }
    // Also reached when the assignment type was not enabled: an element of type 17 with no index
    // kinds set is still selected if comTypeB_ is 1.
    return !comTypeLetters_.empty() || comTypeE_ > 0 || (comTypeD_ > 0 && globalData == 0) || comTypeB_ > 0 ||
           comTypeC_ > 0;
}

void Element::writeElIndex(const std::string& /*prefix*/, const std::string& moduleAccess, int16_t /*instance*/,
                           int16_t globalData, int16_t /*arrayModule*/, const std::string& entry) {
    ElemIdxState& state = elemIdxState();
    const bool selected = isIndexSelected(globalData);
    int32_t index = getElIdx();
    // A number already in the registry is kept, so only selected elements without one use up the
    // counter.
    if (index < 1 && selected) {
        index = state.nextFreeIndex++;
        storeElIdx(index);
    }
    // The number has already been drawn and is still stored below, so each later new element lies
    // beyond the limit too and is reported in turn.
    if (index > ElemIdxTables::maxIndex && selected) {
        // A wrapped number would point the controller at another element.
        errHandler().sendMessage("element index " + std::to_string(index) + " of " + getIndexName() +
                                     " lies beyond 16 bits; the element is left out of the index tables",
                                 reportContext(), ErrHandler::freeText);
    } else if (index > 0 && selected) {
        ElemIdxTables& tables = state.tables;
        tables.addPntRow(entry, index, getPntTabRow(moduleAccess));
        // getOffTabRow moves the shared offset on, so it must be called exactly once for each row
        // written.
        tables.addOffRow(entry, index, getOffTabRow());
        // Takes back the advance made by getOffTabRow, so the next element starts from the same
        // place: at offset 100 with 4 bytes the offset goes to 104 and back to 100. Padding added
        // by the alignment is not taken back.
        if (systemSettings().ukeOption != 0 && entry.find('_') != std::string::npos) {
            state.runningOffset -= getByteSize();
        }
        const std::string& name = getIndexName();
        tables.addTypeMeta(entry, index, getElemType(), writeDescTableRow(name));
        Element* upper = getHvElement();
        Element* lower = getLvElement();
        // One limit element is enough for the row; the missing side is passed as an empty name.
        if (upper || lower) {
            tables.addNumMeta(entry, index, upper ? upper->getIndexName() : std::string(),
                              lower ? lower->getIndexName() : std::string());
        }
        const int16_t subtexts = systemSettings().getNumSubtexts();
        // The description records refer to these texts by name, so the _Info, _Desc and _Unit
        // endings must match those in writeDescTableRow. With two subtexts, name_Info is followed
        // by name_Info_1 and name_Info_2, then the same for Desc.
        for (const char* kind : {"Info", "Desc"}) {
            tables.addText(name + "_" + kind, getLanguageTextList(kind));
            for (int k = 1; k <= subtexts; ++k) {
                tables.addText(name + "_" + kind + "_" + std::to_string(k), getSubtextList(kind, k));
            }
        }
        tables.addText(name + "_Unit", getLanguageTextList("Unit"));
        writeSelTextIds(name);
    }
    // Runs for unselected elements as well, handing the registry back the number it returned, even
    // one below 1.
    storeElIdx(index);
}

std::string Element::getPntTabRow(const std::string& moduleAccess) {
    CodeWriter* writer = codeWriter();
    std::string cName;
    if (writer) {
        // The C name depends on the writer's module path, which is switched for this one call and
        // then restored. The old path has to be a copy, because setModulPath replaces it.
        const std::string saved = writer->getModulPath();
        writer->setModulPath(moduleAccess.empty() || moduleAccess == "Root" ? "Root" : moduleAccess);
        cName = getCName(writer);
        writer->setModulPath(saved);
    }
    const std::string cast = definition_ ? definition_->getPointerCast() : std::string();
    // getPntTabSize returns int16_t; reading it as uint16_t undoes the wrap, so 40000 bytes,
    // returned as -25536, print as 0x9c40.
    const unsigned size = static_cast<uint16_t>(getPntTabSize());
    const unsigned mask = comTypeE_ & 0xFF;
    const int16_t type = assign_ ? assign_->getType() : 0;
    // True only with an assignment, since a missing one gives type 0, so assign_ can be
    // dereferenced in the next condition.
    const bool io = (type >= 6 && type <= 10) || type == 21;
    if (io && assign_->getDefineName().empty()) {
        // An input or output without a channel has no place in the controller's IO images, as its
        // record and its module's descriptor say with their NULL.
        return format("\t{NULL, 0x%x, 0x%x},\r\n", size, mask);
    }
    // Outside a global structure the address is the assignment's origin expression followed by the
    // C name.
    const std::size_t global = moduleAccess.find("__Global");
    if (global == std::string::npos) {
        const std::string origin = assign_ ? assign_->getOriginExpr() : "";
        return format("\t{ %s&%s.%s, 0x%x, 0x%x },\r\n", cast.c_str(), origin.c_str(), cName.c_str(), size, mask);
    }
    // Rebuilds the member name inside the global structure. For the access Pump__Global[0].Valve,
    // the C name xPump_Speed and the element name Speed, the head is Pump, the start is x, the
    // structure is Pump__Global[0] and the rest is Valve, which gives
    // &(Pump__Global[0].xValve_Speed). If the head is empty or does not occur in the C name, the
    // start is empty.
    const std::string head = moduleAccess.substr(0, global);
    const std::size_t headAt = head.empty() ? std::string::npos : cName.find(head);
    const std::string start = headAt == std::string::npos ? std::string() : cName.substr(0, headAt);
    const std::size_t dot = moduleAccess.find('.', global);
    const std::string structure = dot == std::string::npos ? moduleAccess : moduleAccess.substr(0, dot);
    const std::string rest = dot == std::string::npos ? moduleAccess : moduleAccess.substr(dot + 1);
    const std::string name = start + rest + (rest.empty() ? "" : "_") + getName();
    return format("\t{ %s&(%s.%s), 0x%x, 0x%x },\r\n", cast.c_str(), structure.c_str(), name.c_str(), size, mask);
}

// Returns the row for the current offset and then moves that offset past the element, so a second
// call for the same element gives a different row.
std::string Element::getOffTabRow() {
    int32_t& offset = elemIdxState().runningOffset;
    const int32_t size = getByteSize();
    // Single bytes and elements without an assignment are not aligned. Without language settings
    // the alignment is 2.
    if (assign_ && size > 1) {
        const LanguageSettings* languages = languageSettings();
        offset = alignDataOffset(offset, size, languages ? languages->getAlignment() : 2);
    }
    std::string row;
    switch (assign_ ? assign_->getType() : 0) {
    // The row is all zeros, but the offset still advances by the element's size below.
    case 0:
    case 23:
        row = "\t{ 0, 0, 0 },\r\n";
        break;
    case 6:
    case 7:
        // Turns the bit number into a mask, so bit 3 gives 8. The masking with 31 keeps the shift
        // within the width of the type.
        row = format("\t{ %d, 0, %d },\r\n", offset,
                     static_cast<int>(static_cast<uint16_t>(1u << (assign_->getIoBit() & 31))));
        break;
    case 8:
    case 9:
        row = format("\t{ %d, 2, 0 },\r\n", offset);
        break;
    case 10:
    case 21:
        row = format("\t{ %d, 4, 0 },\r\n", offset);
        break;
    default:
        row = format("\t{ %d, %d, 0 },\r\n", offset, size);
        break;
    }
    offset += size;
    return row;
}

// Gives the size column of the pointer table, either as plain bytes or, when pointerTableSize is
// set, packed with the kind of the element. An element without an assignment gives 0 in both
// forms.
int16_t Element::getPntTabSize() {
    if (!assign_) {
        return 0;
    }
    int32_t size = getByteSize();
    const SystemSettings& settings = systemSettings();
    if (settings.pointerTableSize != 0) {
        // The size has only the low four bits in the packed form; a larger one would run into the
        // 0x10 flag, so it is cut to 15 after the warning.
        if (size > 15) {
            errHandler().send(ErrHandler::Severity::Warning,
                              format("Das Element(%s)-Size(%d) ist groesser als 15 => es wird 15 exportiert "
                                     "(QLI_PntTab.c)",
                                     getName().c_str(), size),
                              reportContext());
            size = 15;
        }
        const int16_t forced = getForcedType();
        // The flag and the kind are added above the size: forced type 6, the assignProc type and 4
        // bytes give 0x10 + 0x60 + 4 = 0x74.
        int32_t kind = forced == 6 || forced == 7 ? 0x10 : 0;
        switch (assign_->getType()) {
        case assignPar:
            kind += 0x20;
            break;
        case assignSys:
            kind += 0x40;
            break;
        case assignProc:
            kind += 0x60;
            break;
        default:
            break;
        }
        return static_cast<int16_t>(kind + size);
    }
    // Only warns here; the full size is still returned.
    if (size > 255) {
        errHandler().send(ErrHandler::Severity::Warning,
                          format("Das Element(%s)-Size(%d) ist groesser als 255 (Problematisch fuer QLI_PNT_TAB)",
                                 getName().c_str(), size),
                          reportContext());
    }
    return static_cast<int16_t>(size);
}

// A kind other than Desc or Info yields the unit texts.
std::string Element::getLanguageTextList(std::string_view kind) {
    return textList([&](int16_t language) -> std::u16string {
        if (kind == "Desc") {
            return copyDesc(language);
        }
        if (kind == "Info") {
            return copyInfo(language);
        }
        return getUnitLang(0, language);
    });
}

// Counterpart of getLanguageTextList for the numbered variants, with k counting from 1. The unit
// has no variants, so k has no effect on it.
std::string Element::getSubtextList(std::string_view kind, int k) {
    return textList([&](int16_t language) -> std::u16string {
        if (kind == "Desc") {
            return copyDescVariant(language, static_cast<int16_t>(k));
        }
        if (kind == "Info") {
            return copyInfoVariant(language, static_cast<int16_t>(k));
        }
        return getUnitLang(0, language);
    });
}

// Each index number stands for four bytes, so the element must have its number before this is
// called. Index 5 starts at 20: a device of type 3 with string length 20 gives "0x16, 0x14", while
// another element of 2 bytes gives its last byte, 0x15.
std::string Element::getPreserveAddressText(CodeWriter* writer) {
    const auto address = static_cast<uint16_t>(getElIdx() * 4);
    const Device* device = definition_ ? definition_->getDevice() : nullptr;
    if (device && device->getType() == 3) {
        return format("%#x, %#x", static_cast<unsigned>(static_cast<uint16_t>(address + 2)),
                      static_cast<unsigned>(writer ? writer->getStringLength() : 0));
    }
    return format("%#x", static_cast<unsigned>(static_cast<uint16_t>(address + getByteSize() - 1)));
}

// --- Description records of the kinds ---------------------------------------------------------

std::string ENum::writeDescTableRow(const std::string& name) {
    // Limits, standard value and step are all scaled by the same decimals and written as whole
    // numbers: a step of 0.5 at one decimal becomes 5.
    const int32_t decimals = getDecimals();
    return format("\t{ %s_Desc, %s_Info, ", name.c_str(), name.c_str()) +
           format("%d, %d, %d, %d,", scaledInteger(getLow(), decimals), scaledInteger(getHigh(), decimals),
                  scaledInteger(getStdValue(), decimals), scaledInteger(getStep(), decimals)) +
           format(" %d, %d,", decimals, getDigits()) + format(" %s_Unit, %d, ", name.c_str(), getComTypeE());
}

// The sign of the selection count becomes a flag of its own: -3 is written as 1, 3 and 3 as 0, 3,
// while 0 gives 1, 0. The _SelDesc and _SelInfo names are those that writeSelTextIds adds.
std::string EBin::writeDescTableRow(const std::string& name) {
    const int numSel = getNumSel();
    return format("\t{ %s_Desc, %s_Info,", name.c_str(), name.c_str()) +
           format("%d, %d, %d,", numSel <= 0 ? 1 : 0, std::abs(numSel), static_cast<int>(stdValue_)) +
           format("%s_SelDesc, %s_SelInfo, %d},\r\n", name.c_str(), name.c_str(), getComTypeE());
}

// The standard text stands in the record itself as a literal, not as a reference to a named text.
std::string EStr::writeDescTableRow(const std::string& name) {
    return format("\t{ %s_Desc, %s_Info,", name.c_str(), name.c_str()) + format(" %d,", getMaxChar()) + "\"" +
           toCLiteralText(stdText_) + "\"" + format(", %d},\r\n", getComTypeE());
}

std::string EDat::writeDescTableRow(const std::string& name) {
    int32_t packed = 0;
    // A standard text that is not a valid date is written as 0, whatever the parser left in the
    // variable.
    if (!parseDateText(getStdText(), packed)) {
        packed = 0;
    }
    return format("\t{ %s_Desc, %s_Info,", name.c_str(), name.c_str()) + format(" %d, %d},\r\n", packed, getComTypeE());
}

std::string ETim::writeDescTableRow(const std::string& name) {
    int32_t packed = 0;
    if (!parseTimeText(getStdText(), 0, packed)) {
        packed = 0;
    }
    // The run-time's time record holds the kind of the time between the standard value and the
    // communication flags: 0 hh:mm, 1 with seconds, 2 with hundredths (every other time type).
    const int kind = getTimeType() == 0 || getTimeType() == 1 ? getTimeType() : 2;
    return format("\t{ %s_Desc, %s_Info,", name.c_str(), name.c_str()) +
           format(" %d, %d, %d},\r\n", packed, kind, getComTypeE());
}

// --- Selection texts ------------------------------------------------------------------------------

std::string EBin::getSelTextList(std::string_view kind, int n, int k) {
    return textList([&](int16_t language) -> std::u16string {
        if (kind == "Desc") {
            return k == 0 ? copySelTextLang(language, n) : copySelSubtextLang(language, n, k);
        }
        // The type's texts follow the language set in the shared LanguageTexts, so it must be set
        // before each copy. It is not restored and stays at the last language of the list. This
        // branch ignores k, so the subtexts repeat the main text, and without a type the text is
        // empty.
        if (LanguageTexts* texts = languageTexts()) {
            texts->setLanguage(language);
        }
        return type_ ? type_->copyDescTxt(static_cast<int16_t>(n)) : std::u16string();
    });
}

// Adds the texts of each selection and a table of references to them. With two selections, one
// subtext and the key M_SelDesc, the references are {M_SelDesc_0[0],
// M_SelDesc_1[0]},{M_SelDesc_0[1], M_SelDesc_1[1]}: grouped by subtext, while each text entry
// holds all the subtexts of one selection.
void EBin::writeSelTextIds(const std::string& name) {
    ElemIdxTables& tables = elemIdxState().tables;
    // The count may be negative, as in writeDescTableRow, and both must use its absolute value to
    // agree.
    const int count = std::abs(getNumSel());
    const int subtexts = systemSettings().getNumSubtexts();
    for (const char* kind : {"Info", "Desc"}) {
        const std::string key = name + "_Sel" + kind;
        std::string names;
        for (int k = 0; k <= subtexts; ++k) {
            names += k == 0 ? "{" : ",{";
            for (int i = 0; i < count; ++i) {
                names += (i > 0 ? ", " : "") + key + "_" + std::to_string(i) + "[" + std::to_string(k) + "]";
            }
            names += "}";
        }
        for (int i = 0; i < count; ++i) {
            // The main text comes first and the subtexts follow in ascending order, because the
            // references above use k as the position within this entry.
            std::string text = "{ L" + getSelTextList(kind, i, 0) + "}";
            for (int k = 1; k <= subtexts; ++k) {
                text += ",{ L" + getSelTextList(kind, i, k) + "}";
            }
            tables.addText(key + "_" + std::to_string(i), text);
        }
        tables.addSelText(key, names, count);
    }
}
