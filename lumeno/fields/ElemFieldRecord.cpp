/*
 * Prepares the pieces of an element field's target record. The option text runs through two steps
 * in a fixed order: rewriteFieldOptions turns hexadecimal digits and characters into decimal
 * numbers, and encodeOptionBytes then reads those numbers into coded bytes. The kind code and the
 * pool type are chosen by ordered tests on names, kinds and sizes. Reference expansion searches
 * the module tree and borrows the writer's module path while the address is made.
 */
#include "lumeno/fields/ElemFieldRecord.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/surface/DrawToolkit.h"
#include "platform/Numbers.h"

#include <array>
#include <cstdlib>

namespace {

// Replaces the two characters after the first `key` by `replacement`; answers false without `key`.
bool replaceAfterKey(std::string& text, std::string_view key, const std::string& replacement) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) {
        return false;
    }
    // Fewer than two characters may follow the key at the end of the text; the count is cut to
    // what is there.
    const std::size_t start = at + key.size();
    text.replace(start, std::min<std::size_t>(2, text.size() - start), replacement);
    return true;
}

// A decimal integer with an optional sign up to the first other character; 0 when there is none.
int32_t leadingInteger(std::string_view text) {
    // The scan stops at the first foreign character, so "10,20" gives 10. The two-number form
    // relies on this to read its first number from the whole token.
    std::size_t end = 0;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) {
        ++end;
    }
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    return platform::atoiC(text.substr(0, end));
}

// How a value is packed: its first character as it stands, the low 8 bits of a number, or two
// 16-bit numbers separated by a comma.
enum class ValueForm { character, byte, twoShorts };

struct OptionCode {
    const char* key;
    uint8_t code;
    ValueForm form;
};

// Only these keys reach the target; the others are the PC's own.
constexpr std::array<OptionCode, 11> optionCodes{{
    {"DI", 1, ValueForm::character},
    {"JH", 2, ValueForm::byte},
    {"MD", 3, ValueForm::byte},
    {"ME", 4, ValueForm::byte},
    {"PD", 5, ValueForm::twoShorts},
    {"SV", 6, ValueForm::twoShorts},
    {"ST", 7, ValueForm::byte},
    {"SD", 8, ValueForm::byte},
    {"SU", 9, ValueForm::byte},
    {"PL", 10, ValueForm::byte},
    {"HD", 13, ValueForm::character},
}};

// Null for a key without a code, which makes the encoder pass over that option.
const OptionCode* findOptionCode(std::string_view key) {
    for (const OptionCode& entry : optionCodes) {
        if (key == entry.key) {
            return &entry;
        }
    }
    return nullptr;
}

// Low byte first: 300 becomes 2C 01. Bits above the sixteenth are cut off.
void appendPcShort(std::string& bytes, int32_t value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

std::string rewriteFieldOptions(std::string_view option, int16_t subTextD, int16_t subTextU, int16_t subTextV,
                                int16_t elementLevel) {
    std::string text(option);
    // "MD=1F" becomes "MD=31 ". The added blank keeps the longer number apart from whatever
    // followed the two digits.
    if (const std::size_t at = text.find("MD="); at != std::string::npos) {
        const std::string digits = text.substr(at + 3, 2);
        const long value = std::strtol(digits.c_str(), nullptr, 16);
        replaceAfterKey(text, "MD=", std::to_string(value) + " ");
    }
    if (const std::size_t at = text.find("JH="); at == std::string::npos) {
        text += " JH=76";
    } else {
        // "JH=R PD=1" becomes "JH=82 PD=1": the character and the blank behind it are replaced
        // together. Going through unsigned char keeps codes above 127 positive, and a key at the
        // very end of the text yields 0.
        const unsigned char first = at + 3 < text.size() ? static_cast<unsigned char>(text[at + 3]) : 0;
        replaceAfterKey(text, "JH=", std::to_string(first) + " ");
    }
    const std::array<std::pair<const char*, int16_t>, 3> subTexts{
        {{" SD=", subTextD}, {" SU=", subTextU}, {" ST=", subTextV}}};
    for (const auto& [key, number] : subTexts) {
        if (number > 0) {
            text += key + std::to_string(number);
        }
    }
    // A negative level leaves the PL of the field's own text as it is.
    if (elementLevel >= 0) {
        if (!replaceAfterKey(text, "PL=", std::to_string(elementLevel) + " ")) {
            text += " PL=" + std::to_string(elementLevel);
        }
    }
    return text;
}

std::string encodeOptionBytes(std::string_view rewritten) {
    // The length travels in the first byte, so entries stop where it would overflow.
    constexpr std::size_t maxLength = 255;
    // The first byte is held free for the length, which is known only at the end.
    std::string bytes(1, '\0');
    // The text is not split into words; each "=" is looked up with the two characters before it as
    // key, and one with fewer than two before it is skipped.
    for (std::size_t eq = rewritten.find('='); eq != std::string_view::npos; eq = rewritten.find('=', eq + 1)) {
        if (eq < 2) {
            continue;
        }
        const OptionCode* entry = findOptionCode(rewritten.substr(eq - 2, 2));
        if (!entry) {
            continue;
        }
        const std::string_view value = rewritten.substr(eq + 1);
        std::string field(1, static_cast<char>(entry->code));
        switch (entry->form) {
        case ValueForm::character:
            field.push_back(value.empty() ? '\0' : value[0]);
            break;
        case ValueForm::byte:
            field.push_back(static_cast<char>(leadingInteger(value) & 0xFF));
            break;
        case ValueForm::twoShorts: {
            // Cutting at the blank keeps a comma of a later option out of this value. "PD=10,20"
            // gives the numbers 10 and 20; without a comma the second is 0.
            const std::string_view token = value.substr(0, value.find(' '));
            const std::size_t comma = token.find(',');
            appendPcShort(field, leadingInteger(token));
            appendPcShort(field, comma == std::string_view::npos ? 0 : leadingInteger(token.substr(comma + 1)));
            break;
        }
        }
        // An entry goes in whole or not at all, and the first that does not fit ends the string.
        if (bytes.size() + field.size() > maxLength) {
            break;
        }
        bytes += field;
    }
    // Starts behind the length byte. 0x7F takes the place of 0, so the pair 10,20 ends as 0A 7F 14
    // 7F.
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') {
            bytes[i] = '\x7F';
        }
    }
    // The length counts itself but not the closing 0: "JH=76" becomes 03 02 4C 00.
    bytes[0] = static_cast<char>(bytes.size());
    bytes.push_back('\0');
    return bytes;
}

// The order of the tests matters: "VNProgBar01" also contains "Bar", so the general "Bar" test
// must come last. A "Text" name leaves early with the font code read from its seventh character
// on, or 0 when that code is below 6.
uint16_t fieldKindCode(std::string_view definitionName, int definitionKind) {
    if (definitionName.empty()) {
        return 0;
    }
    uint16_t code = 101;
    if (contains(definitionName, "Text")) {
        const uint16_t font = getFontCode(definitionName.substr(std::min<std::size_t>(6, definitionName.size())));
        return font < 6 ? 0 : font;
    } else if (contains(definitionName, "VNList01") || contains(definitionName, "VNDialog01")) {
        code = 8;
    } else if (contains(definitionName, "VNProgBar01")) {
        code = 103;
    } else if (contains(definitionName, "VNSlider01")) {
        code = 104;
    } else if (contains(definitionName, "VNComboBox01")) {
        code = 105;
    } else if (contains(definitionName, "VNRadioBut01")) {
        code = 106;
    } else if (contains(definitionName, "Bar")) {
        code = 102;
    }
    // The kind counts only for a name that matched none of the tests and still has the default
    // 101.
    if (code == 101 && (definitionKind == 36 || definitionKind == 37)) {
        if (!Define::find("QL_EXTGRA")) {
            addDefine(Define("QL_EXTGRA", "1", "", false));
        }
        return definitionKind == 36 ? 107 : 108;
    }
    return code;
}

// 1 is the fallback for a null element, another element class, a missing definition and a size
// without a type of its own. A signed value of 2 bytes gives 2, an unsigned one 5.
int16_t varPoolTypeOf(Element* element) {
    if (!dynamic_cast<ENum*>(element) && !dynamic_cast<EBin*>(element)) {
        return 1;
    }
    const ElementDef* definition = element->getDefinition();
    if (!definition) {
        return 1;
    }
    const int16_t size = definition->getByteSize();
    if (definition->isSigned()) {
        return size == 1 ? 3 : size == 2 ? 2 : 1;
    }
    return size == 1 ? 6 : size == 2 ? 5 : size == 4 ? 4 : 1;
}

bool expandDollarTildeReference(CodeWriter& writer, std::string& name) {
    if (name.rfind("$~", 0) == 0) {
        name.erase(0, 2);
    } else if (name.rfind("~", 0) == 0) {
        name.erase(0, 1);
    }
    Modul* current = writer.getCurrentModul();
    if (!current) {
        return false;
    }
    std::string path;
    std::string subPath;
    Element* element = current->findElementPath(name, &subPath);
    if (element) {
        // The underscore is set only between two non-empty parts: "A" and "B" give "A_B", while in
        // the root module "B" stays "B".
        const std::string base = writer.isRootModul() ? std::string() : writer.getModulPath();
        path = base.empty() || subPath.empty() ? base + subPath : base + "_" + subPath;
    } else {
        element = current->findElementOutward(name, &path);
    }
    if (!element) {
        // What the failed first search may have left in the path must not leak into the one from
        // the root.
        subPath.clear();
        element = current->getRoot()->findElementPath(name, &subPath);
        path = subPath;
    }
    if (!element) {
        return false;
    }
    if (path.empty()) {
        path = "Root";
    }
    // The element's own path is set just for the address call. It has to be put back, because the
    // writer goes on emitting its current module.
    const std::string saved = writer.getModulPath();
    writer.setModulPath(path);
    const std::string address = element->getCAddress(&writer);
    writer.setModulPath(saved);
    // An element without an address still counts as found; the name then stays without its prefix.
    if (!address.empty()) {
        name = address;
    }
    return true;
}
