/*
 * Checks, reads and encodes coordinate texts, and decodes the stored form against the last
 * position of each axis in the shared view state. The reading functions report a malformed text
 * but still return a value. Because each decode replaces the last position, coordinates must be
 * decoded once each and in their order.
 */
#include "lumeno/surface/Coordinates.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/VisState.h"
#include "platform/Numbers.h"

namespace {

constexpr int messageNoSInVis = 142;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// With last 20, encoded 11 halves to 5 and its odd bit makes it 25. The shift rounds down, so -9,
// the relative form of -5, gives -5 again before last is added.
int32_t decode(int32_t encoded, int32_t& last) {
    int32_t value = encoded >> 1;
    if ((encoded & 1) != 0) {
        value += last;
    }
    last = value;
    return value;
}

} // namespace

bool isIntegerText(std::string_view text, bool coordinate) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    if (coordinate && !text.empty() && (text.back() == 'r' || text.back() == 's')) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return false;
    }
    // A lone sign passes: the model's "-s" (the controller's position) is a number.
    if (text.front() == '-' || text.front() == '+') {
        text.remove_prefix(1);
    }
    for (const char c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

int32_t readNumber(std::string_view text, std::string_view message) {
    if (!message.empty() && !isIntegerText(text, false)) {
        errHandler().report(message, ErrHandler::freeText);
    }
    return platform::atoiC(text);
}

int32_t readPlainCoordinate(std::string_view text, std::string_view message) {
    if (!message.empty() && !isIntegerText(text, true)) {
        errHandler().report(message, ErrHandler::freeText);
    }
    return platform::atoiC(text);
}

int32_t encodeCoordinate(std::string_view text) {
    if (text.find('s') != std::string_view::npos) {
        return controllerPositionCode;
    }
    // Doubling as unsigned wraps on a large number, where signed overflow would be undefined.
    const int32_t doubled = static_cast<int32_t>(static_cast<uint32_t>(platform::atoiC(text)) * 2U);
    return text.find('r') != std::string_view::npos ? doubled + 1 : doubled;
}

int32_t readCoordinate(std::string_view text, std::string_view message, bool controllerForm) {
    if (!message.empty() && !isIntegerText(text, true)) {
        errHandler().report(message, ErrHandler::freeText);
    }
    const int32_t encoded = encodeCoordinate(text);
    // The number 16385 also encodes to 32770, so the letter itself must be present before the
    // message is due.
    if (encoded == controllerPositionCode && text.find('s') != std::string_view::npos && !controllerForm) {
        errHandler().report("No -s in Vis", messageNoSInVis);
    }
    return encoded;
}

int32_t decodeX(int32_t encoded) {
    return decode(encoded, visState().lastX);
}

int32_t decodeY(int32_t encoded) {
    return decode(encoded, visState().lastY);
}
