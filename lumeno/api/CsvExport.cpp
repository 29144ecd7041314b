#include "lumeno/api/CsvExport.h"

#include "interfaces/ElementValueCodec.h"
#include "interfaces/RecordTime.h"
#include "interfaces/gid_vec.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/Element.h"
#include "lumeno/elements/ListedLayout.h"
#include "lumeno/elements/TimeDateElement.h"
#include "lumeno/elements/Utf8Decode.h"
#include "lumeno/plugin/DlgTexts.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr int numericElement = 1;
constexpr int binaryElement = 2;
constexpr int stringElement = 3;
constexpr int timeElement = 4;
constexpr int dateElement = 5;
constexpr std::size_t stampLength = 8;
constexpr const char* lineEnd = "\r\n";

char separatorOf(const CsvOptions& options) {
    return options.comma ? ',' : ';';
}

// The file's encoding: UTF-8 where the controller's texts may hold any character, else its code
// page, in which every other text of the program is kept.
bool writesUtf8(const CsvOptions& options) {
    return options.textCoding == 1 || options.textCoding == 2;
}

std::string encoded(std::u16string_view text, const CsvOptions& options) {
    return writesUtf8(options) ? platform::utf16ToUtf8(text) : platform::utf16ToWindows1252(text);
}

// A text of the program's code page (a name, a path, a time's text) in the file's encoding.
std::string encodedNarrow(std::string_view text, const CsvOptions& options) {
    return writesUtf8(options) ? platform::windows1252ToUtf8(text) : std::string(text);
}

// The column's bytes of the record; empty when they do not lie wholly inside it.
std::span<const uint8_t> valueBytes(const CsvColumn& column, std::span<const uint8_t> record) {
    if (column.offset < 0 || column.size <= 0) {
        return {};
    }
    const std::size_t start = stampLength + static_cast<std::size_t>(column.offset);
    const auto size = static_cast<std::size_t>(column.size);
    if (start > record.size() || size > record.size() - start) {
        return {};
    }
    return record.subspan(start, size);
}

uint32_t unsignedValue(std::span<const uint8_t> bytes) {
    uint32_t value = 0;
    for (std::size_t i = std::min<std::size_t>(bytes.size(), 4); i > 0; --i) {
        value = (value << 8) | bytes[i - 1];
    }
    return value;
}

// How the record keeps the element's value: as struct.lst lists a line of its size, which is how
// the links read the same bytes (the controller's integer has its own no-value marker).
ValueLayout recordLayout(Element& element, std::size_t size) {
    return listedLayout(element, static_cast<int>(size));
}

// The number of a numeric element's bytes, in display units; none for a size no number has.
std::optional<double> numericValue(Element& element, std::span<const uint8_t> bytes) {
    std::optional<double> x = storedNumber(recordLayout(element, bytes.size()), bytes);
    if (!x) {
        return std::nullopt;
    }
    for (int32_t d = 0; d < element.getDecimals(); ++d) {
        *x *= 0.1;
    }
    if (bytes.size() <= 2) {
        x = static_cast<float>(*x);
    }
    return x;
}

std::string numericField(Element& element, std::span<const uint8_t> bytes, const CsvOptions& options) {
    const std::optional<double> x = numericValue(element, bytes);
    if (!x) {
        return {};
    }
    const int decimals = std::clamp(element.getDecimals(), 0, 20);
    std::string text = platform::formatC("%.*f", decimals, *x);
    if (!options.comma) {
        std::replace(text.begin(), text.end(), '.', ',');
    }
    return text;
}

// A time or a date as the element shows it: its number (milliseconds, a packed date) means
// nothing to a reader of the file.
std::string timeDateField(Element& element, std::span<const uint8_t> bytes) {
    const auto* timeOrDate = dynamic_cast<const TimeDateElement*>(&element);
    if (!timeOrDate || bytes.size() != 4) {
        return {};
    }
    return timeOrDate->textOfValue(platform::loadLittleEndian<int32_t>(bytes.data()));
}

std::string binaryField(Element& element, std::span<const uint8_t> bytes, const CsvOptions& options) {
    if (bytes.empty()) {
        return {};
    }
    if (element.getNumSel() > 0) {
        const int value = bytes[0];
        return options.selectionTexts ? encoded(element.getSelTextW(value), options) : std::to_string(value);
    }
    const auto* binary = dynamic_cast<const EBin*>(&element);
    return binary ? binary->formatBitString(unsignedValue(bytes)) : std::string();
}

// The controller's text as its characters, by the encoding of its texts (UC): 16-bit characters,
// UTF-8 or the code page; up to its first zero.
std::u16string controllerText(std::span<const uint8_t> bytes, int16_t textCoding) {
    std::u16string text;
    if (textCoding == 1) {
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto unit = platform::loadLittleEndian<uint16_t>(bytes.data() + i);
            if (unit == 0) {
                break;
            }
            text += static_cast<char16_t>(unit);
        }
        return text;
    }
    if (textCoding == 2) {
        text.resize(bytes.size());
        text.resize(decodeUtf8(bytes, {text.data(), text.size()}));
        return text;
    }
    const auto* first = reinterpret_cast<const char*>(bytes.data());
    return platform::windows1252ToUtf16(std::string_view(first, ::strnlen(first, bytes.size())));
}

std::string stringField(std::span<const uint8_t> bytes, const CsvOptions& options) {
    // Dashes to the end are the recorder's mark of a text the controller did not send, in any
    // encoding of its texts: a field without value.
    if (bytes.size() > 1 && std::all_of(bytes.begin(), bytes.end() - 1, [](uint8_t b) { return b == '-'; })) {
        return {};
    }
    // The text as it stands; an empty one is one blank, so that a reader tells it from a field
    // without value.
    const std::u16string text = controllerText(bytes, options.textCoding);
    return text.empty() ? std::string(" ") : encoded(text, options);
}

// Whether the bytes are the no-value marker that the recorder writes where the controller sent no
// value: that of the element's own type (the long marker for a time or a date). A bit field's bytes
// all set are a marker only where the field has fewer bits than its bytes hold: no value of the
// field sets the others.
bool holdsNoValueMarker(Element& element, std::span<const uint8_t> bytes) {
    if (element.getElemType() == binaryElement) {
        const auto* binary = dynamic_cast<const EBin*>(&element);
        if (binary && binary->bitCount() > 0) {
            const bool allSet = std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; });
            return allSet && bytes.size() <= 4 && binary->bitCount() < 8 * bytes.size();
        }
    }
    return holdsNoValueMarker(recordLayout(element, bytes.size()), bytes);
}

std::string valueField(const CsvColumn& column, std::span<const uint8_t> record, const CsvOptions& options) {
    const std::span<const uint8_t> bytes = valueBytes(column, record);
    // A value the controller did not send leaves its field empty, as one the record lacks.
    if (bytes.empty() ||
        (column.element->getElemType() != stringElement && holdsNoValueMarker(*column.element, bytes))) {
        return {};
    }
    switch (column.element->getElemType()) {
    case numericElement:
        return numericField(*column.element, bytes, options);
    case timeElement:
    case dateElement:
        return encodedNarrow(timeDateField(*column.element, bytes), options);
    case binaryElement:
        return binaryField(*column.element, bytes, options);
    case stringElement:
        return stringField(bytes, options);
    default:
        return {};
    }
}

} // namespace

std::vector<CsvColumn> csvColumns(const std::vector<Element*>& exportList, const gid_vec& ids) {
    std::vector<CsvColumn> columns;
    columns.reserve(exportList.size());
    for (Element* element : exportList) {
        const int32_t id = element->getElementId();
        const struct_entry* entry = ids.findEntry(id);
        columns.push_back(
            {element, entry ? ids.getOffset(id) : -1, entry ? entry->size : 0, entry ? entry->path : std::string()});
    }
    return columns;
}

bool isCsvSelected(const Element& element, uint16_t groupMask) {
    return (element.getComTypeX() & groupMask) != 0;
}

std::string csvHeader(const std::vector<CsvColumn>& columns, uint16_t groupMask, const CsvOptions& options) {
    const char separator = separatorOf(options);
    std::string names = encoded(dlgTexts().getText("Datum"), options) + separator +
                        encoded(dlgTexts().getText("Zeit"), options) + separator;
    std::string units = std::string("[-]") + separator + "[-]" + separator;
    std::map<std::string, int> bearers;
    for (const CsvColumn& column : columns) {
        if (isCsvSelected(*column.element, groupMask)) {
            ++bearers[column.element->getName()];
        }
    }
    for (const CsvColumn& column : columns) {
        if (!isCsvSelected(*column.element, groupMask)) {
            continue;
        }
        const std::string& name = column.element->getName();
        names += encodedNarrow(bearers[name] > 1 && !column.path.empty() ? column.path : name, options) + separator;
        std::u16string unit = column.element->getUnit(0);
        if (unit == u" ") {
            unit = u"-";
        }
        units += "[" + encoded(unit, options) + "]" + separator;
    }
    return names + lineEnd + units + lineEnd;
}

std::string csvLine(const std::vector<CsvColumn>& columns, uint16_t groupMask, std::span<const uint8_t> record,
                    const CsvOptions& options) {
    const char separator = separatorOf(options);
    std::string line;
    if (record.size() >= stampLength) {
        const int32_t date = platform::loadLittleEndian<int32_t>(record.data());
        const int32_t milliseconds = platform::loadLittleEndian<int32_t>(record.data() + 4);
        line = platform::formatC("%02d.%02d.%04d", date & 0xFF, (date >> 8) & 0xFF, (date >> 16) & 0xFFFF);
        line += separator;
        line += formatRecordTime(milliseconds);
    } else {
        line += separator;
    }
    // Every field, the last one too, is followed by the separator.
    line += separator;
    for (const CsvColumn& column : columns) {
        if (isCsvSelected(*column.element, groupMask)) {
            line += valueField(column, record, options);
            line += separator;
        }
    }
    return line + lineEnd;
}
