/*
 * Builds pieces of generated C that elements have in common and hands most of them to the
 * CodeWriter: the pointer to an element's record with its extern, array initialisers and entries
 * of the initial image. beginElementConstants makes an element the writer's current one, and
 * independentGlobalPath sets the address of an element in an independent module. Three switches
 * over the assign type decide whether there is a record, whether a block carries a row number and
 * which image takes a start value. Nothing is kept here between calls.
 */
#include "lumeno/elements/ElementRecords.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/ElementUse.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Trim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

// C matches these initialiser entries to members by position, so an element without a record still
// writes its 0, and the use flag still adds a second entry. Dropping one would shift the later
// entries onto the wrong members. With nepOption other than 0 neither members nor entries are
// written, but the externs of an existing record still are.
bool writeRecordPointer(CodeWriter& writer, const RecordPointer& record) {
    const SystemSettings& settings = systemSettings();
    const bool pointers = settings.nepOption == 0;
    if (record.declares && settings.eaOption == 1 && pointers) {
        const std::string member = std::string("\t\tQL_CONST ") + record.recordType + " QL_MROM *p" + record.name;
        writer.addElementDefs(member + ";\r\n");
        if (record.useFlag) {
            writer.addElementDefs(member + "_;\r\n");
        }
    }
    if (!record.written) {
        if (pointers) {
            writer.addElementDefCode("\t\t0,//" + record.name + "\r\n");
            if (record.useFlag) {
                writer.addElementDefCode("\t\t0,//" + record.name + "_\r\n");
            }
        }
        return false;
    }
    const std::string recordName = record.prefix + record.cName;
    if (pointers) {
        writer.addElementDefCode("\t\t&" + recordName + ",\r\n");
        if (record.useFlag) {
            // The use flag's second pointer needs its entry with or without a global path; without
            // one it is NULL, and no extern is written for it below.
            writer.addElementDefCode(record.globalPath.empty() ? std::string("\t\tNULL,\r\n")
                                                               : "\t\t&" + recordName + "_,\r\n");
        }
    }
    const std::string declaration =
        "extern " + record.constQualifier + " " + record.recordType + " QL_MROM " + recordName;
    writer.writeProjectIoHmi(declaration + ";\r\n");
    if (record.useFlag && !record.globalPath.empty()) {
        writer.writeProjectIoHmi(declaration + "_;\r\n");
    }
    return true;
}

void beginElementConstants(CodeWriter& writer, Element& element, CodeWriter::DeclaredElement& declared) {
    declared.name = element.getDisplayName();
    declared.index = element.getElIdx() > 0 ? element.getElIdx() : 0;
    declared.address = element.getCAddress(&writer);
    declared.description = platform::utf16ToWindows1252(element.getDesc());
    declared.docDescription = declared.description;
    declared.summary = element.getSummary();
    // Looks the element up by the name set above, so the name has to be filled in first.
    declared.used = isElementUsed(writer.getCurrentModul(), declared.name);
    writer.setElement(&declared);
    // In a global struct's head part the members a derived definition takes over from its base
    // come first, from offset 0, as they stand in the base; the definition's own follow them.
    const ElementDef* definition = element.getDefinition();
    writer.setElementPlacement(definition ? definition->notInBaseCount : int16_t{0});
    writer.setCurElement(&element);
}

std::string independentGlobalPath(Modul& modul, const std::string& cName, const std::string& name, Assign& assign,
                                  CodeWriter& writer) {
    std::string access = modul.getGlobalAccessName();
    // What stands before "__Global" is taken as the module's own name; where that mark is absent
    // it is the whole access name.
    const std::string own = access.substr(0, access.find("__Global"));
    const std::size_t ownAt = own.empty() ? std::string::npos : cName.find(own);
    const std::string lead = ownAt == std::string::npos ? std::string() : cName.substr(0, ownAt);
    const std::size_t dot = access.rfind('.');
    // The lead goes behind the last dot, or to the front when there is none. Access name
    // "Pump__Global.", C name "M1_Pump_x" and name "x" give the lead "M1_" and the path
    // "Pump__Global.M1_x". If the C name does not contain the own name, the lead is empty.
    access.insert(dot == std::string::npos ? 0 : dot + 1, lead);
    if (CanOpenEntry* entry = assign.getCanOpenEntry()) {
        entry->dataExpr = "(unsigned char QL_MRAM*)&" + access + name + " ";
    }
    // The CANopen expression, the writer's address and the returned path have to stay the same
    // text.
    writer.setElementAddress(access + name);
    return access + name;
}

// An entry "0" with a count of 3 gives "{0, 0, 0, }"; C allows the comma before the closing brace.
// A count of 0 gives "{}".
std::string filledArrayInit(std::string_view entry, int count) {
    std::string init = "{";
    for (int n = 0; n < count; ++n) {
        init.append(entry).append(", ");
    }
    return init + "}";
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of a C integer constant as the element reads it, or nothing for any other text.
std::optional<long double> plainWholeNumber(const std::string& item) {
    // At most eight hexadecimal digits are taken, so the value fits into 32 bits: "0xFF" gives
    // 255. A bare "0x" falls through to the decimal test, which refuses it.
    if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) {
        if (item.size() > 10 || !std::all_of(item.begin() + 2, item.end(), isHexDigit)) {
            return std::nullopt;
        }
        return static_cast<long double>(std::strtoull(item.c_str() + 2, nullptr, 16));
    }
    // After an optional minus come one to ten digits: "-12" and "0" pass, while "-", "+5" and
    // "007" do not. The limit on the length keeps the value well inside the range of strtoll.
    const std::size_t digits = item.starts_with('-') ? 1 : 0;
    if (item.size() == digits || item.size() > digits + 10 ||
        !std::all_of(item.begin() + digits, item.end(), isDigit) || (item[digits] == '0' && item.size() > digits + 1)) {
        return std::nullopt;
    }
    return static_cast<long double>(std::strtoll(item.c_str(), nullptr, 10));
}

// A decimal fraction as C and the element read it alike: digits with a point or an exponent.
bool isPlainFraction(const std::string& item) {
    std::size_t at = item.starts_with('-') ? 1 : 0;
    const auto digitsFrom = [&](std::size_t from) {
        std::size_t end = from;
        while (end < item.size() && isDigit(item[end])) {
            ++end;
        }
        return end - from;
    };
    std::size_t mantissa = digitsFrom(at);
    at += mantissa;
    bool marked = false;
    if (at < item.size() && item[at] == '.') {
        marked = true;
        const std::size_t fraction = digitsFrom(at + 1);
        mantissa += fraction;
        at += 1 + fraction;
    }
    // Digits on both sides of the point count together, so ".5" and "5." pass but a lone "." does
    // not.
    if (mantissa == 0) {
        return false;
    }
    if (at < item.size() && (item[at] == 'e' || item[at] == 'E')) {
        marked = true;
        ++at;
        if (at < item.size() && (item[at] == '+' || item[at] == '-')) {
            ++at;
        }
        const std::size_t exponent = digitsFrom(at);
        if (exponent == 0) {
            return false;
        }
        at += exponent;
    }
    // Text without a point or exponent, such as "5", is left to plainWholeNumber; leftover
    // characters, as in "1.5f", fail too.
    return marked && at == item.size();
}

// The number of items has to match the count exactly. A comma before the closing brace or an empty
// list leaves an empty item, which is not plain, so such a text is refused.
bool isPlainArrayInit(std::u16string_view text, int count, bool floating, int byteSize, bool isSigned) {
    text = platform::trimmed(text);
    if (text.size() < 2 || text.front() != u'{' || text.back() != u'}' ||
        std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x80; })) {
        return false;
    }
    // Two signed bytes give the limits -32768 and 32767, one unsigned byte 0 and 255. They bind
    // whole numbers only when the element is not floating.
    const int bits = 8 * std::clamp(byteSize, 1, 4);
    const long double low = isSigned ? -std::ldexp(1.0L, bits - 1) : 0.0L;
    const long double high = std::ldexp(1.0L, isSigned ? bits - 1 : bits) - 1.0L;
    std::u16string_view inner = text.substr(1, text.size() - 2);
    int items = 0;
    for (;;) {
        const std::size_t comma = inner.find(u',');
        const std::u16string_view part = platform::trimmed(inner.substr(0, comma));
        // Narrowing to char loses nothing here, because text beyond ASCII was refused above.
        const std::string item(part.begin(), part.end());
        ++items;
        const std::optional<long double> whole = plainWholeNumber(item);
        const bool plain = whole ? floating || (*whole >= low && *whole <= high) : floating && isPlainFraction(item);
        if (!plain || items > count) {
            return false;
        }
        if (comma == std::u16string_view::npos) {
            break;
        }
        inner.remove_prefix(comma + 1);
    }
    return items == count;
}

} // namespace

std::string arrayInitOf(std::u16string_view text, const std::u16string& converted, int count, bool floating,
                        int byteSize, bool isSigned) {
    return platform::utf16ToWindows1252(isPlainArrayInit(text, count, floating, byteSize, isSigned)
                                            ? std::u16string(platform::trimmed(text))
                                            : converted);
}

bool kindHasRecord(int16_t assignType) {
    // A kind not listed counts as having a record, so a new kind without one has to be added here,
    // or pointers would name a record that does not exist.
    switch (assignType) {
    case -1:
    case 0:
    case 2:
    case 3:
    case 23:
    case 25:
        return false;
    default:
        return true;
    }
}

bool blockTakesRowNumber(int16_t assignType) {
    // A kind not listed counts as having a block without a row number; a new kind that does write
    // one has to be added.
    switch (assignType) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 15:
    case 21:
        return true;
    default:
        return false;
    }
}

bool addImageInit(CodeWriter& writer, int16_t assignType, std::string_view init, std::string_view name,
                  bool communicated) {
    // Only the flag-like kinds pass on whether the element is communicated. When the result is
    // false nothing has been written yet.
    switch (assignType) {
    case 1:
        writer.addParamInit(init, name);
        return true;
    case 17:
        writer.addSystemInit(init, name);
        return true;
    case 24:
        writer.addProcInit(init, name);
        return true;
    case 16:
    case 18:
    case 19:
    case 20:
    case 22:
        writer.addFlagInit(init, name, communicated);
        return true;
    default:
        return false;
    }
}
