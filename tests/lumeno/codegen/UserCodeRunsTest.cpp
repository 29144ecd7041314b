// A definition's code of more than 64 KB is translated in runs cut behind statement ends; the runs
// must leave the translation what it is for the text as one: each reference finds the label of its
// own definition, a comment hides its references across any length, and lines that end no
// statement (table rows, comment lines, opened blocks) are never cut. The stand-in model writes
// each reference with the name of the definition whose label stands before it, so a run that lost
// its label, or a cut inside a comment, shows in the text.

#include "lumeno/codegen/UserCodeModel.h"
#include "lumeno/codegen/UserCodeTranslator.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// "$Level" becomes "<definition>_Level", the definition named on the label line before it.
class LabelledNames : public UserCodeModel {
public:
    std::size_t translateReference(UserCodeTranslator& translator, std::size_t start) override {
        std::string& text = translator.text();
        const std::size_t mark = translator.labelBefore(start);
        const std::string definition =
            mark == std::string::npos ? "none" : text.substr(mark + 1, text.find(' ', mark) - mark - 1);
        const std::string written = definition + "_Level";
        text.replace(start, std::string_view("$Level").size(), written);
        return start + written.size();
    }
    std::optional<ValueType> valueType(const ElementDef& /*definition*/) override { return std::nullopt; }
};

// The code as written and as translated for `definition`, built line by line together.
struct Code {
    std::string written;
    std::string translated;

    void line(const std::string& text, const std::string& definition, bool hidden = false) {
        written += text + "\r\n";
        std::string out = text;
        for (std::size_t at = out.find("$Level"); !hidden && at != std::string::npos; at = out.find("$Level", at)) {
            out.replace(at, 6, definition + "_Level");
        }
        translated += out + "\r\n";
    }
};

// Rows of a table, each ending in ",", between statements that may be cut behind.
void table(Code& code, const std::string& definition, int rows) {
    code.line("{", definition);
    code.line("\tshort rows[] = {", definition);
    for (int i = 0; i < rows; ++i) {
        code.line("\t$Level + " + std::to_string(i) + ",", definition);
    }
    code.line("\t};", definition);
    code.line("\t$Level = rows[0];", definition);
    code.line("}", definition);
}

// A block comment of many lines naming the element, then a statement.
void comment(Code& code, const std::string& definition, int lines) {
    code.line("\t/*", definition, true);
    for (int i = 0; i < lines; ++i) {
        code.line("\t * $Level " + std::to_string(i) + ";", definition, true);
    }
    code.line("\t */", definition, true);
    code.line("\t$Level = 1;", definition);
}

// Blocks opened `depth` deep, each behind a condition on the element, and closed again.
void nested(Code& code, const std::string& definition, int depth) {
    for (int i = 0; i < depth; ++i) {
        code.line("if ($Level > " + std::to_string(i) + ") {", definition);
    }
    code.line("$Level = 0;", definition);
    for (int i = 0; i < depth; ++i) {
        code.line("}", definition);
    }
}

// Statements that each end a line: where a run may be cut.
void statements(Code& code, const std::string& definition, int count) {
    for (int i = 0; i < count; ++i) {
        code.line("\t$Level = " + std::to_string(i) + ";", definition);
    }
}

class UserCodeRuns : public RunTest {
protected:
    std::string translate(const std::string& code) {
        UserCodeTranslator translator;
        translator.setModel(&model);
        translator.addCode(code);
        translator.translateSwitch();
        return translator.code();
    }
    LabelledNames model;
};

// Where two texts part, with a little of each around it.
std::string firstDifference(const std::string& actual, const std::string& expected) {
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const std::size_t at = static_cast<std::size_t>(a - actual.begin());
    const std::size_t from = at < 60 ? 0 : at - 60;
    return "at " + std::to_string(at) + ":\n" + actual.substr(from, 120) + "\n--- expected ---\n" +
           expected.substr(from, 120);
}

TEST_F(UserCodeRuns, LongCodeOfEachShapeTranslatesAsOneText) {
    struct Case {
        const char* shape;
        void (*body)(Code&, const std::string&, int);
        int size;
    };
    // Each shape alone is longer than a run, and statements around it give the cuts a place.
    const Case cases[] = {
        {"table rows", table, 6000},
        {"comment lines", comment, 6000},
        {"nested blocks", nested, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Code code;
        for (const std::string definition : {"One", "Two"}) {
            code.line("// Label \x01" + definition + "    ", definition, true);
            for (int part = 0; part < 3; ++part) {
                statements(code, definition, 2000);
                c.body(code, definition, c.size);
            }
            statements(code, definition, 2000);
        }
        ASSERT_GT(code.written.size(), 6u * 32 * 1024);
        const std::string translated = translate(code.written);
        EXPECT_TRUE(translated == code.translated) << firstDifference(translated, code.translated);
    }
}

} // namespace
