/*
 * Builds the protocol as one string by walking the module tree depth first. Each element's line
 * comes from parameterProtocolLine, whose empty result marks an element to leave out; separator,
 * listed kinds and description language follow the run's settings.
 */
#include "lumeno/api/ParameterProtocol.h"

#include "lumeno/elements/ENum.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"

#include <algorithm>

namespace {

constexpr int16_t parameterAssign = 1;
constexpr int16_t systemAssign = 17;
constexpr int16_t processAssign = 24;
constexpr int numericElement = 1;

bool isListed(const Element& element) {
    const SystemSettings& settings = systemSettings();
    switch (element.getAssignType()) {
    case parameterAssign:
        return true;
    case systemAssign:
        // Only the value 1 switches this kind on, as with the process data below; another non-zero
        // setting leaves it out.
        return settings.sysParsExport == 1;
    case processAssign:
        return settings.procsExport == 1;
    default:
        return false;
    }
}

void addModul(Modul& modul, std::string& out) {
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        addModul(*child, out);
    }
    // Put before the first listed element and then cleared, so a module without listed elements
    // leaves no bare heading.
    std::string heading = "\r\n" + modul.getCName() + "\r\n";
    for (Element* element = modul.getFirstElement(); element; element = element->getNext()) {
        const std::string line = parameterProtocolLine(*element);
        if (!line.empty()) {
            out += heading + line;
            heading.clear();
        }
    }
}

} // namespace

std::string parameterProtocolLine(Element& element) {
    if (!isListed(element)) {
        return {};
    }
    const char separator = systemSettings().commaSeparator != 0 ? ',' : ';';
    std::u16string description = element.getDesc();
    if (LanguageTexts* texts = languageTexts()) {
        texts->translate(description);
    }
    std::string line = element.getName() + separator + platform::utf16ToWindows1252(description) + separator;
    const std::u16string shown = element.getValueText(1);
    std::string value = platform::utf16ToWindows1252(shown);
    // The marks are sought in the UTF-16 text, because the converted text need not hold them any
    // more.
    if (shown.find(ENum::aboveRangeMark) != std::u16string::npos) {
        value = "overflow";
    } else if (shown.find(ENum::belowRangeMark) != std::u16string::npos) {
        value = "underflow";
    }
    if (element.getElemType() == numericElement && value != "overflow" && value != "underflow") {
        const auto lastDigit = std::find_if(value.rbegin(), value.rend(), [](char c) { return c >= '0' && c <= '9'; });
        // The unit starts after the last digit: "12.5 bar" gives split 4, number "12.5" and unit "
        // bar" with its space. Without a digit split is 0 and the whole text lands in the unit's
        // column.
        const std::size_t split = lastDigit == value.rend() ? 0 : static_cast<std::size_t>(value.rend() - lastDigit);
        std::string number = value.substr(0, split);
        // A semicolon list gets a decimal comma, "12,5"; in a comma list the point stays, as a
        // comma would start a new column.
        if (separator == ';') {
            if (const std::size_t point = number.find('.'); point != std::string::npos) {
                number[point] = ',';
            }
        }
        line += number + separator + value.substr(split);
    } else {
        line += value;
    }
    return line + "\r\n";
}

std::string parameterProtocol(Modul& modul) {
    std::string out;
    addModul(modul, out);
    return out;
}
