/*
 * Pins down how a Formula compiles its text when built and what evaluate then returns, odd inputs
 * included. Building binds names to elements of the given module and reports bad text, as a line
 * in the sink or as a message box; evaluating reads the bound elements through the reader and may
 * report once more. The fixtures record lines, boxes and reads, so a test can tell at which of the
 * two steps something happened. Refused or valueless formulas still evaluate with return code 1.
 */
#include "lumeno/elements/Formula.h"

#include "lumeno/model/Modul.h"
#include "support/PlugInRunTest.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The start value -1 would show through if evaluate returned without writing a result.
double evaluated(Formula& formula) {
    double value = -1;
    EXPECT_EQ(formula.evaluate(value), 1);
    return value;
}

struct ValueCase {
    const char* text;
    double expected;
};

// Operators apply in the order they stand: 2+3*4 is (2+3)*4 = 20. Where an operator is missing the
// last one holds, at first plus: 2 3 gives 5, 2*3 4 gives 2*3*4 = 24.
TEST(FormulaValue, EvaluatesLeftToRightWithoutPrecedence) {
    const double minusInfinity = -std::numeric_limits<double>::infinity();
    // Blanks matter: 10 - 2 gives 8, but 10-2 gives 10. The operands of % lose their fractions
    // first, so 7.9 % 2.9 is 7 % 2 = 1, and 0.5 becomes a zero divisor, which gives 0. The result
    // of ! replaces what stands to its left. The number 9223372036854775808 makes the whole result
    // 0, even inside a sum.
    const std::vector<ValueCase> cases{
        {"1+2*3", 9},
        {"2+3*4", 20},
        {"(1+2)*3", 9},
        {"1+(2*3)", 7},
        {"2 3", 5},
        {"2*3 4", 24},
        {"10 - 2", 8},
        {"10-2", 10},
        {"3 -2", 1},
        {"3*-2", -6},
        {"! 0", 1},
        {"5 ! 0", 1},
        {"5 ! 3", 0},
        {"7 % 2", 1},
        {"-7 % 2", -1},
        {"7 % 0", 0},
        {"7 % 0.5", 0},
        {"7.9 % 2.9", 1},
        {"sqr(16)", 4},
        {"sqr(-1)", 0},
        {"sin(-1)", 0},
        {"log(-2)", 0},
        {"log(0)", minusInfinity},
        {"exp(0)", 1},
        {"3 max 5", 5},
        {"3 min 5", 3},
        {"2*pi", 2 * 3.141592653589793},
        {"e", 2.718281828459045},
        {"2^10", 1024},
        {"1<2", 1},
        {"2>3", 0},
        {"2=2", 1},
        {"1&0", 0},
        {"1|0", 1},
        {"1e3+1", 1001},
        {"8/0", std::numeric_limits<double>::infinity()},
        {"asin(1)", std::asin(1.0)},
        {"asin(2)", 0},
        {"acos(0.5)", std::acos(0.5)},
        {"acos(-2)", 0},
        {"atan(-1)", std::atan(-1.0)},
        {"9223372036854775808", 0},
        {"1+9223372036854775808", 0},
        {"", 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto sink = std::make_shared<RecordingLineSink>();
        CaseRun run(sink);
        Formula formula(c.text, nullptr, "ctx");
        EXPECT_EQ(evaluated(formula), c.expected);
        // No row may ask the run to quit, not even the division by zero.
        EXPECT_EQ(requestedQuitCode(), std::nullopt);
    }
}

class FormulaTest : public PlugInRunTest {
protected:
    std::vector<std::string> lines() const { return lineSink->toolLines; }
    bool anyLineHas(const std::string& part) const {
        for (const std::string& line : lineSink->toolLines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Building sends a line; the first evaluation shows the box and requests the quit. It also closes
// the group at the end of the text for good, so the second gives 3 again without another box.
TEST_F(FormulaTest, FormulaErrorIsReportedOnceAndCutsTheGroupForGood) {
    Formula formula("(1+2", nullptr, "ctx");
    EXPECT_TRUE(anyLineHas("missing closing round brackets in equation ((1+2)"));
    EXPECT_EQ(evaluated(formula), 3);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], u"Error in Formula: closing brackets missing !!!");
    EXPECT_EQ(evaluated(formula), 3);
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(requestedQuitCode(), 1);
}

// Building sends just a line; the box comes with the evaluation.
TEST_F(FormulaTest, FunctionWithoutBracketsIsReportedAndItsEvaluationFailsOnce) {
    Formula formula("sin 1", nullptr, "ctx");
    EXPECT_TRUE(anyLineHas("Argument von sin muss in Klammern stehen"));
    EXPECT_TRUE(box.shown.empty());
    evaluated(formula);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].rfind(u"Error in Formula: ", 0), 0u);
}

// The missing value spreads: 1+pow(2) gives 0, not 1.
TEST_F(FormulaTest, PowIsReportedWhenBuiltAndYieldsNoValue) {
    Formula formula("pow(2)", nullptr, "ctx");
    EXPECT_TRUE(anyLineHas("pow cannot be evaluated in equation (pow(2))"));
    Formula sum("1+pow(2)", nullptr, "ctx");
    EXPECT_EQ(evaluated(formula), 0);
    EXPECT_EQ(evaluated(sum), 0);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(requestedQuitCode(), std::nullopt);
}

// The comma is dropped and is no decimal sign, so 1 and 2 stand side by side and add up to 3.
TEST_F(FormulaTest, InvalidCharacterIsReportedAndSkipped) {
    Formula formula("1,2", nullptr, "ctx");
    EXPECT_TRUE(anyLineHas("Zeichen , ist ung"));
    EXPECT_EQ(evaluated(formula), 3);
}

struct LengthCase {
    std::size_t length;
    bool tooLongMessage;
    bool fatal;
    double expected;
};

// The text is c.length - 1 blanks and one digit. 997 characters still work, 998 and 999 raise the
// box and yield 0, and 1000 sends the line instead of a box.
TEST_F(FormulaTest, LongTextsAreRefusedBeforeTheCodeOverflows) {
    const std::vector<LengthCase> cases{
        {997, false, false, 1},
        {998, false, true, 0},
        {999, false, true, 0},
        {1000, true, false, 2},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.length);
        lineSink->toolLines.clear();
        box.shown.clear();
        // Blanks do not count in the code: only the length of the text is at stake.
        std::string text(c.length - 1, ' ');
        text += '1';
        Formula formula(text, nullptr, "ctx");
        EXPECT_EQ(anyLineHas("Gleichung zu lang"), c.tooLongMessage);
        EXPECT_EQ(box.shown.size(), c.fatal ? 1u : 0u);
        EXPECT_EQ(evaluated(formula), c.expected);
        EXPECT_LE(formula.getCode().size(), Formula::codeLimit - 1);
    }
}

// The first 50 numbers stay in the code and, standing side by side, add up to 50.
TEST_F(FormulaTest, FiftyFirstNumberIsFatal) {
    std::string text;
    for (int i = 0; i < 51; ++i) {
        text += "1 ";
    }
    Formula formula(text, nullptr, "ctx");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], u"too many Constants in Formula: 1 ");
    EXPECT_EQ(evaluated(formula), 50);
}

class FormulaReferenceTest : public PlugInRunTest {
protected:
    FormulaReferenceTest() {
        root.appendElement(std::make_unique<Element>("x", 4, nullptr));
        root.appendElement(std::make_unique<Element>("y", 4, nullptr));
        Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
        pump->appendElement(std::make_unique<Element>("speed", 4, nullptr));
    }
    // Logs each read and adds 100 per kind, so a result reveals the kind asked for: x[2] gives 2 +
    // 2 * 100 = 202. The lambda holds this, so a formula using it must not outlive the fixture.
    ElementValueReader reader() {
        return [this](const Element& element, int kind) {
            reads.push_back(element.getName() + "[" + std::to_string(kind) + "]");
            const auto it = values.find(element.getName());
            return it == values.end() ? Formula::noValue : it->second + kind * 100;
        };
    }

    Modul root{"Root", nullptr};
    std::map<std::string, double> values{{"x", 2}, {"y", 3}, {"speed", 7}};
    std::vector<std::string> reads;
};

// x[12] gives 102, so the reader was asked for kind 1: the first digit counts. One unbound name
// makes the whole sum 0, though x has a value.
TEST_F(FormulaReferenceTest, ReadsBoundElementsThroughTheReader) {
    const std::vector<ValueCase> cases{
        {"x+y", 5},    {"$x*y", 6},    {"x[2]", 202},  {"Pump.speed", 7},
        {"this.y", 3}, {"x[12]", 102}, {"x+ghost", 0}, {"x+Nowhere.speed", 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        Formula formula(c.text, &root, "ctx", reader());
        EXPECT_EQ(evaluated(formula), c.expected);
    }
    EXPECT_EQ(reads.front(), "x[0]");
}

TEST_F(FormulaReferenceTest, UnboundNamesAreFatalAndReadNoValue) {
    Formula formula("ghost+1", &root, "ctx", reader());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], u"unbound Element \"ghost\" in Formula");
    EXPECT_EQ(evaluated(formula), 0);
    EXPECT_TRUE(reads.empty());

    Formula path("Nowhere.speed", &root, "ctx", reader());
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1], u"Modul Nowhere wurde nicht gefunden");
}

// The sum is 0 and not 1: a missing value is not counted as zero but voids the result.
TEST_F(FormulaReferenceTest, ElementWithoutValueYieldsZero) {
    values.erase("x");
    Formula formula("x+1", &root, "ctx", reader());
    EXPECT_EQ(evaluated(formula), 0);
}

TEST_F(FormulaReferenceTest, FiftyFirstReferenceIsFatal) {
    std::string text;
    for (int i = 0; i < 51; ++i) {
        text += "x ";
    }
    Formula formula(text, &root, "ctx", reader());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], u"too many Element references in Formula: x ");
    EXPECT_EQ(evaluated(formula), 100);
}

// 50 references and 50 numbers just keep within their own limits, and 995 characters stay below
// the length refused for the text, so the size of the code is what gets this formula refused.
TEST_F(FormulaReferenceTest, TextThatCompilesBeyondTheCodeLimitIsRefused) {
    // Short names and numbers take more bytes in the code than in the text.
    std::string text;
    for (int i = 0; i < 50; ++i) {
        text += "x+1+";
    }
    text += std::string(995 - text.size(), '+');
    Formula formula(text, &root, "ctx", reader());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], platform::windows1252ToUtf16("Formula too long: " + text));
    EXPECT_LE(formula.getCode().size(), Formula::codeLimit - 1);
    EXPECT_EQ(evaluated(formula), 0);
    EXPECT_TRUE(reads.empty());
}

} // namespace
