/*
 * Turns typed text into a number in two stages. readTypedNumber splits the text into a sign and
 * two digit strings or refuses it, and value() joins them with a point and converts them.
 * typedValue chains both and takes the comma rule from the run's settings through
 * deskWritesDecimalComma.
 */
#include "lumeno/elements/TypedNumber.h"

#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Numbers.h"

double TypedNumber::value() const {
    // Digits and a point only: the "C" reader takes them whole.
    const double magnitude = platform::atofC((whole.empty() ? "0" : whole) + "." + fraction);
    // The sign is applied last, so the digit strings never hold it: "- 12,5" with the comma
    // allowed gives negative, "12" and "5", hence -12.5.
    return negative ? -magnitude : magnitude;
}

bool deskWritesDecimalComma() {
    const LanguageSettings* languages = languageSettings();
    const SystemSettings* settings = systemSettingsIfAny();
    // Without language or system settings only the point counts as separator.
    return languages && settings && languages->getVisLanguage() == 1 && settings->langDecimalPoint > 0;
}

std::optional<TypedNumber> readTypedNumber(std::u16string_view text, bool decimalComma) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    TypedNumber number;
    if (!text.empty() && text.front() == u'-') {
        number.negative = true;
        text.remove_prefix(1);
        while (!text.empty() && blank(text.front())) {
            text.remove_prefix(1);
        }
    }
    bool separator = false;
    for (const char16_t c : text) {
        if (c >= u'0' && c <= u'9') {
            (separator ? number.fraction : number.whole).push_back(static_cast<char>(c));
        } else if ((c == u'.' || (c == u',' && decimalComma)) && !separator) {
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    // Either side may be empty, as in "5." or ".5", but not both.
    if (number.whole.empty() && number.fraction.empty()) {
        return std::nullopt;
    }
    return number;
}

std::optional<double> typedValue(std::u16string_view text) {
    const std::optional<TypedNumber> number = readTypedNumber(text, deskWritesDecimalComma());
    if (!number) {
        return std::nullopt;
    }
    return number->value();
}
