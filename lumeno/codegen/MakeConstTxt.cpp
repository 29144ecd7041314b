#include "lumeno/codegen/MakeConstTxt.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

// The first folder of the search order that holds the file.
std::optional<std::filesystem::path> locateTemplate(const char* fileName) {
    const std::filesystem::path folders[] = {FDgetOutputFolder(), FDgetProjectFolder(),
                                             platform::toOsPath(FDgetenv("KSML_SYS"))};
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path path = platform::resolveIn(folder, fileName, false).path;
        std::error_code ec;
        if (!path.empty() && std::filesystem::exists(path, ec)) {
            return path;
        }
    }
    return std::nullopt;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at `at` (0 when there is none) and how many digits the template gives it:
// one below 10, two below 100, three above, however many digits stand there.
struct Number {
    int value = 0;
    std::size_t width = 0;
};
Number numberAt(std::string_view text, std::size_t at) {
    Number number;
    constexpr int cap = 1000000;
    for (std::size_t i = at; i < text.size() && isDigit(text[i]); ++i) {
        number.value = std::min(cap, number.value * 10 + (text[i] - '0'));
    }
    number.width = number.value < 10 ? 1 : number.value < 100 ? 2 : 3;
    return number;
}

// Field k (from 1) of the comma-separated arguments, leading blanks removed; empty when missing.
std::string_view field(std::string_view arguments, int k) {
    if (k < 1) {
        return {};
    }
    std::size_t start = 0;
    for (int i = 1; i < k; ++i) {
        const std::size_t comma = arguments.find(',', start);
        if (comma == std::string_view::npos) {
            return {};
        }
        start = comma + 1;
    }
    std::string_view part = arguments.substr(start, arguments.find(',', start) - start);
    while (!part.empty() && part.front() == ' ') {
        part.remove_prefix(1);
    }
    return part;
}

} // namespace

MakeConstTxt::MakeConstTxt(const char* fileName) {
    const std::optional<std::filesystem::path> path = locateTemplate(fileName);
    if (!path) {
        errHandler().send(ErrHandler::Severity::Log,
                          "MakeConstTxt: couldn't open " + std::string(fileName) + " for Init\r\n");
        errHandler().report(fileName, 54);
        return;
    }
    // A file of the limit's length or longer is refused whole, never cut.
    platform::FileContent content = platform::readWholeFile(*path, maxTemplateLength - 1);
    if (!content.error.empty() || content.bytes.empty()) {
        errHandler().send(ErrHandler::Severity::Log,
                          "MakeConstTxt: couldn't read " + std::string(fileName) + " for Init\r\n");
        errHandler().report(fileName, 54);
        return;
    }
    template_ = std::move(content.bytes);
}

std::string MakeConstTxt::section(int number, std::string_view arguments) const {
    const std::string_view text = template_;
    std::size_t at = text.find('#');
    while (at != std::string_view::npos) {
        const bool marker = text.substr(at, 3) == "###" && at + 3 < text.size() && isDigit(text[at + 3]);
        if (marker && numberAt(text, at + 3).value == number) {
            break;
        }
        // Skipping past the marker keeps "###12" from being read again as "##12" and "#12".
        at = at + 4 < text.size() ? text.find('#', at + 4) : std::string_view::npos;
    }
    if (at == std::string_view::npos) {
        return {};
    }
    std::size_t pos = text.find_first_of(" \t\r\n", at);
    pos = pos == std::string_view::npos ? text.size() : text.find_first_not_of(" \r\n", pos);
    if (pos == std::string_view::npos) {
        return {};
    }

    std::string out;
    while (pos < text.size() && text[pos] != '#') {
        if (text[pos] != '$') {
            out += text[pos++];
            continue;
        }
        ++pos;
        const Number placeholder = numberAt(text, pos);
        out += field(arguments, placeholder.value);
        pos = std::min(text.size(), pos + placeholder.width);
    }
    return out;
}
