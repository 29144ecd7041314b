/*
 * Collects an energy group's texts as UTF-16 and turns its conversion formula into a C expression.
 * Setting the attributes must come first: buildConversion reads the conversion kept by then, and
 * takes the stimulation rate from the run's system settings.
 */
#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"

namespace {
constexpr int messageWrongConversionParameter = 230;

bool isWordChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_';
}
} // namespace

void ElementInfo::setAttribute(std::string_view attribute, std::u16string value) {
    if (attribute == "ID") {
        id_ = std::move(value);
    } else if (attribute == "Info") {
        info_ = std::move(value);
    } else if (attribute == "Description") {
        description_ = std::move(value);
    } else if (attribute == "COUnit") {
        unit_ = std::move(value);
    } else if (attribute == "COConversion") {
        conversion_ = std::move(value);
    }
}

std::string ElementInfo::buildConversion(std::string_view name, std::string_view value) const {
    const std::string perStep =
        "(" + std::string(value) + "/1000*" + std::to_string(systemSettings().stimulationRate) + ")";
    // The outer brackets keep the conversion one operand of the sum. With name E, value x, a
    // whole-number rate of 100 and the conversion "$co*2", the result is E[1]+((x/1000*100)*2).
    std::string converted = "(" + platform::utf16ToWindows1252(conversion_) + ")";
    for (std::size_t at = converted.find("$co"); at != std::string::npos; at = converted.find("$co", at)) {
        converted.replace(at, 3, perStep);
        // Going on behind the inserted text keeps a "$co" inside `value` from being expanded again
        // without end.
        at += perStep.size();
    }
    const std::string result = std::string(name) + "[1]+" + converted;
    if (const std::size_t dollar = result.find('$'); dollar != std::string::npos) {
        std::size_t end = dollar + 1;
        while (end < result.size() && isWordChar(result[end])) {
            ++end;
        }
        errHandler().sendMessage(result.substr(dollar, end - dollar), name_, messageWrongConversionParameter);
        return {};
    }
    return result;
}
