#pragma once

// Calls an export by its name with the words of an input line, read by the export's argument
// types: integers, "null" for an opaque pointer, a text for a narrow text or string (Windows-1252)
// or a wide one (UTF-16, also as a string object or a pointer to one), "&" for a 16-bit out value
// printed after the result, and a comma-separated list of integers for a list of 32-bit values.

#include "Calls.h"

#include "platform/Codec.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

// Reads the words in the order of the export's arguments; what pointers point to lives as long as
// the reader.
class WordReader {
public:
    explicit WordReader(const CallWords& words) : words_(words) {}

    template <typename T> T read() {
        const std::size_t index = next_++;
        if constexpr (std::is_same_v<T, void*>) {
            if (textWord(words_, index) != "null") {
                throw CallWordError("word " + std::to_string(index + 1) + " must be null (the view)");
            }
            return nullptr;
        } else if constexpr (std::is_same_v<T, const char16_t*>) {
            return wide_.emplace_back(platform::utf8ToUtf16(textWord(words_, index))).c_str();
        } else if constexpr (std::is_same_v<T, const char*>) {
            return narrow_.emplace_back(platform::utf8ToWindows1252(textWord(words_, index))).c_str();
        } else if constexpr (std::is_same_v<T, std::string>) {
            return platform::utf8ToWindows1252(textWord(words_, index));
        } else if constexpr (std::is_same_v<T, std::u16string>) {
            return platform::utf8ToUtf16(textWord(words_, index));
        } else if constexpr (std::is_same_v<T, std::u16string*>) {
            return &wide_.emplace_back(platform::utf8ToUtf16(textWord(words_, index)));
        } else if constexpr (std::is_same_v<T, int16_t*>) {
            if (textWord(words_, index) != "&") {
                throw CallWordError("word " + std::to_string(index + 1) + " must be & (an out value)");
            }
            return &outs_.emplace_back(0);
        } else if constexpr (std::is_same_v<T, const int32_t*>) {
            std::vector<int32_t>& list = lists_.emplace_back();
            const std::string& word = textWord(words_, index);
            std::size_t at = 0;
            while (at <= word.size()) {
                const std::size_t comma = std::min(word.find(',', at), word.size());
                const CallWords one{word.substr(at, comma - at)};
                list.push_back(intWord(one, 0));
                at = comma + 1;
            }
            return list.data();
        } else if constexpr (std::is_same_v<T, bool>) {
            return intWord(words_, index) != 0;
        } else {
            const int32_t value = intWord(words_, index);
            if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) {
                throw CallWordError("word " + std::to_string(index + 1) + " is out of range");
            }
            return static_cast<T>(value);
        }
    }

    std::string outs() const {
        std::string text;
        for (const int16_t value : outs_) {
            text += (text.empty() ? "" : " ") + std::to_string(value);
        }
        return text;
    }

private:
    const CallWords& words_;
    std::size_t next_ = 0;
    std::deque<std::u16string> wide_;
    std::deque<std::string> narrow_;
    std::deque<int16_t> outs_;
    std::deque<std::vector<int32_t>> lists_;
};

template <typename Result, typename... Arguments> CallHandler exportCall(Result (*function)(Arguments...)) {
    return [function](const CallWords& words) {
        expectWords(words, sizeof...(Arguments));
        WordReader reader(words);
        // A braced list reads the words from left to right.
        std::tuple<Arguments...> arguments{reader.read<Arguments>()...};
        CallAnswer answer;
        if constexpr (std::is_void_v<Result>) {
            std::apply(function, arguments);
        } else {
            answer.result = std::to_string(+std::apply(function, arguments));
        }
        answer.outs = reader.outs();
        return answer;
    };
}
