// Statement-language code in any bytes, translated as a function group and as a function body:
// each gives C or one reported message and no code, the place of the code passes through in
// front, and the C that comes out has its braces and brackets in pairs.

#include "FuzzTarget.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/statement/StatementTranslator.h"

#include <algorithm>
#include <memory>

namespace {

class CountingSink : public ErrorLineSink {
public:
    void sendToModellingTool(std::string_view) override { ++lines; }
    void addToLog(std::string_view) override {}
    int lines = 0;
};

bool pairsBalance(std::string_view c, char open, char close) {
    return std::count(c.begin(), c.end(), open) == std::count(c.begin(), c.end(), close);
}

void translateOnce(const std::string& code, int16_t indentLevel, bool braces) {
    ErrHandler errors;
    auto sink = std::make_shared<CountingSink>();
    errors.setLineSink(sink);
    const std::string result = translateStatements(code, "ST", indentLevel, braces, errors);

    const std::size_t mark = code.rfind("@@@");
    const std::size_t prefixLength = mark == std::string::npos ? 0 : mark + 3;
    fuzz::check(result.compare(0, prefixLength, code, 0, prefixLength) == 0, "the place of the code changed");
    std::string_view c = std::string_view(result).substr(prefixLength);
    if (braces) {
        fuzz::check(c.starts_with("{\r\n") && c.ends_with("}\r\n"), "a function body is not in braces");
        c = c.substr(3, c.size() - 6);
    }
    fuzz::check(sink->lines <= 1, "more than one message for one text");
    if (sink->lines == 1) {
        fuzz::check(c.empty(), "a failed translation gave code");
        return;
    }
    // Names hold no braces and no brackets, so what the translation writes comes in pairs.
    fuzz::check(pairsBalance(c, '{', '}'), "unpaired braces");
    fuzz::check(pairsBalance(c, '(', ')'), "unpaired brackets");
    fuzz::check(c.empty() || c.ends_with("\n\n"), "a statement without its empty line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string code(fuzz::bytesOf(data, size));
    translateOnce(code, 0, false);
    translateOnce(code, 1, true);
    return 0;
}
