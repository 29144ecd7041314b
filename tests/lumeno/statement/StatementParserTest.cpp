/*
 * Feeds Structured Text to the translator and compares what comes back, character by character,
 * with the expected C or the expected error message. The first group of tests calls translateToC,
 * whose result pairs an ok flag with one text: the C when ok is true, the message when it is
 * false. The second group enters through translateStatements, which returns only the code, so its
 * errors are read from the line sink that EntryRun attaches to the error handler. The last test
 * puts a translated function body behind a small C prelude and lets gcc judge it.
 */
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/statement/StatementTranslator.h"
#include "support/CSyntaxCheck.h"
#include "support/RecordingLineSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// One table row: code goes in, c is the exact C expected back. Blanks and line ends count, so a
// plain assignment needs its closing ";\n\n" in c as well.
struct Case {
    const char* code;
    const char* c;
};

// Uses EXPECT rather than ASSERT, so a failing row does not hide the rows after it. The row's code
// is printed to tell which one failed, and the returned text goes with the ok check because it
// then holds the error message.
void expectTranslations(const std::vector<Case>& cases, int16_t indentLevel = 0) {
    for (const Case& c : cases) {
        const CTranslation translation = translateToC(c.code, indentLevel);
        EXPECT_TRUE(translation.ok) << c.code << "\n" << translation.text;
        EXPECT_EQ(translation.text, c.c) << c.code;
    }
}

TEST(StatementParser, TranslatesStatementsIntoC) {
    // Blanks around an operator depend on what follows it. Between plain operands they stay, as in
    // "a + b", but in front of a bracket they go: "(a + b) * (c)" gives "(a + b)*(c)" and "a AND
    // (b OR c)" gives "a&&(b || c)". A CASE range is written out as one label per value, so 4..6
    // becomes the labels 4, 5 and 6.
    expectTranslations({
        {"", ""},
        {"x := a + b;", "x = a + b;\n\n"},
        // The scanner hands over x and +1 side by side.
        {"x := x+1;", "x = x+1;\n\n"},
        {"c := a = 1 AND NOT b;", "c = a == 1 &&  ! b;\n\n"},
        {"c := a <> 1 OR b MOD 2 XOR d;", "c = a != 1 || b % 2 ^ d;\n\n"},
        {"x := (a + b) * (c);", "x = (a + b)*(c);\n\n"},
        {"x := a AND (b OR c);", "x = a&&(b || c);\n\n"},
        {"s := 'text'; c := 'a'; v := p^;", "s = \"text\";\n\nc = 'a';\n\nv = *p;\n\n"},
        {"f();", "f();\n\n"},
        // C passes arguments by position: the parameter's name goes.
        {"f(a, b := 2);", "f(a, 2);\n\n"},
        {"x := g(h(1), a + 1);", "x = g(h(1), a + 1);\n\n"},
        {"RETURN x * 2;", "return x * 2;\n\n"},
        // A bare name (a macro, say) gets no ";" of its own.
        {"STOP;", "STOP\n\n"},
        {"VAR x : INT; y : REAL := 1.5; END_VAR", "INT x;\nREAL y = 1.5;\n\n\n"},
        {"WHILE a < 3 DO a := a + 1; END_WHILE;", "while (a < 3)\n{\n    a = a + 1;\n}\n\n"},
        {"IF a > 5 THEN b := b + 1; ELSE b := 0; END_IF;",
         "if (a > 5)\n{\n    b = b + 1;\n} else \n{\n    b = 0;\n}\n\n"},
        {"IF a THEN x := 1; ELSIF b THEN x := 2; ELSIF c THEN x := 3; END_IF;",
         "if (a)\n{\n    x = 1;\n} else if (b)\n{\n    x = 2;\n} else if (c)\n{\n    x = 3;\n}\n\n"},
        // Beside an ELSE an ELSIF block stands one level deeper than its closing brace.
        {"IF a THEN x := 1; ELSIF b THEN x := 2; ELSE x := 3; END_IF;",
         "if (a)\n{\n    x = 1;\n} else if (b)\n    {\n        x = 2;\n} else \n{\n    x = 3;\n}\n\n"},
        {"FOR i := 1 TO 10 DO x := i; END_FOR;", "for (i = 1; i <= 10; i++)\n{\n    x = i;\n}\n\n"},
        {"FOR i := 1 TO 10 BY 2 DO x := i; END_FOR;", "for (i = 1; i <= 10; i += 2)\n{\n    x = i;\n}\n\n"},
        // A loop that counts down compares the other way round.
        {"FOR i := 10 TO 1 BY -1 DO x := i; END_FOR;", "for (i = 10; i >= 1; i += -1)\n{\n    x = i;\n}\n\n"},
        {"FOR i := 1 TO n BY s DO x := i; END_FOR;",
         "for (i = 1; ((s) < 0 ? i >= n : i <= n); i += s)\n{\n    x = i;\n}\n\n"},
        // A call printed twice keeps its arguments both times.
        {"FOR i := 1 TO last(a) BY step(b) DO x := i; END_FOR;",
         "for (i = 1; ((step(b)) < 0 ? i >= last(a) : i <= last(a)); i += step(b))\n{\n    x = i;\n}\n\n"},
        // REPEAT … UNTIL c stops once c holds.
        {"REPEAT a := a + 1; UNTIL a > 3 END_REPEAT;", "do\n{\n    a = a + 1;\n} while (!(a > 3));\n\n"},
        {"CASE x OF 1,2: a := 1; 4..6: a := 2; ELSE a := 3; END_CASE;",
         "switch (x) {\n    case 1:\n    case 2:\n        a = 1;\n        break;\n    case 4:\n    case 5:\n"
         "    case 6:\n        a = 2;\n        break;\n    default:\n        a = 3;\n        break;\n}\n\n"},
        // A range that runs backwards gives no label, its first value included.
        {"CASE x OF 1, 6..4: a := 1; END_CASE;", "switch (x) {\n    case 1:\n        a = 1;\n        break;\n}\n\n"},
        {"CASE x OF -1..1: a := 1; END_CASE;",
         "switch (x) {\n    case -1:\n    case 0:\n    case 1:\n        a = 1;\n        break;\n}\n\n"},
        // What stands between two comments on one line is code.
        {"(* a *) b := 1; (* c *)", "b = 1;\n\n"},
        {"x := 1; (* one\ntwo *) y := 2;", "x = 1;\n\ny = 2;\n\n"},
    });
}

TEST(StatementParser, StatementsOfAFunctionBodyStandOneLevelIn) {
    // Level 1 puts four blanks in front of the outermost statements, and nested blocks add four
    // more per level: the call inside WHILE inside IF starts after twelve. The indent belongs to
    // the returned text, so a caller must not add it again.
    expectTranslations(
        {
            {"x := 1; y := 2;", "    x = 1;\n\n    y = 2;\n\n"},
            {"VAR x : INT; y : REAL := 1.5; END_VAR", "    INT x;\n    REAL y = 1.5;\n\n\n"},
            {"IF a THEN WHILE b DO f(); END_WHILE; END_IF;",
             "    if (a)\n    {\n        while (b)\n        {\n            f();\n        }\n    }\n\n"},
        },
        1);
}

TEST(StatementParser, TextWithCarriageReturnsTranslatesAsWithLineFeeds) {
    const std::string lf = "IF a THEN\n    x := 1;\nEND_IF;\ny := 2;\n";
    std::string crlf;
    for (char c : lf) {
        // Turns every line feed into a carriage return and line feed pair and copies other
        // characters as they are, so the two texts differ in their line ends alone.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(translateToC(crlf, 0).text, translateToC(lf, 0).text);
    // The unfinished IF makes both texts fail, so this compares two error messages, line number
    // included. The IF stands behind four line feeds in both; counting the carriage returns as
    // lines too would make the numbers differ.
    EXPECT_EQ(translateToC(crlf + "IF b THEN", 0).text, translateToC(lf + "IF b THEN", 0).text);
}

TEST(StatementParser, ReportsTheFirstSyntaxErrorWithItsLine) {
    struct ErrorCase {
        std::string code;
        std::string message;
    };
    const std::vector<ErrorCase> cases = {
        {"x )", "syntax error, unexpected CLOSERBRAK, expecting SET or SEMILICON or OPENRBRAK, line: 0"},
        {"VAR x : INT; END_VAR;", "syntax error, unexpected SEMILICON, line: 0"},
        {"IF a THEN x := 1;", "syntax error, unexpected $end, line: 0"},
        // END_IF without its own ";" is a name, so the IF is still open at the end.
        {"IF a THEN\n  x := 1;\nEND_IF ;\n", "syntax error, unexpected $end, line: 3"},
        {"FOR i := 1 TO 2 BY", "syntax error, unexpected $end, expecting NUMBER or VARIABLE, line: 0"},
        {"x := 1;\ny := 2;\nz := ;\n", "syntax error, unexpected SEMILICON, line: 2"},
        {"x := -(a);", "syntax error, unexpected OPENRBRAK, expecting NUMBER or VARIABLE, line: 0"},
        {"x := NOT (a);", "syntax error, unexpected OPENRBRAK, expecting NUMBER or VARIABLE, line: 0"},
        {"x := 1", "syntax error, unexpected $end, line: 0"},
    };
    for (const ErrorCase& c : cases) {
        // On failure the text is the message alone. The two good assignments ahead of "z := ;"
        // leave no C in it.
        const CTranslation translation = translateToC(c.code, 0);
        EXPECT_FALSE(translation.ok) << c.code;
        EXPECT_EQ(translation.text, c.message) << c.code;
    }
}

TEST(StatementParser, TooDeepATextFailsWithoutCode) {
    const std::string tooDeep =
        "statement nested too deep: its brackets and blocks fill the parser's stack of 10000 entries";
    struct ErrorCase {
        std::string code;
        std::string message;
    };
    const std::vector<ErrorCase> cases = {
        {"x := " + std::string(10000, '(') + "a", tooDeep + ", line: 0"},
        {std::string(20000, '\n') + "x := " + std::string(10000, '(') + "a", tooDeep + ", line: 20000"},
        {"CASE x OF 0..2000000000: a := 1; END_CASE;",
         "case range 0..2000000000 has more values than a CASE may list, line: 0"},
        // A branch whose only range runs backwards would be code that never runs.
        {"CASE x OF\n6..4: a := 1;\n2: b := 1; END_CASE;", "CASE branch without a value, line: 2"},
    };
    for (const ErrorCase& c : cases) {
        const CTranslation translation = translateToC(c.code, 0);
        // The code of a row can run past 10000 characters, so a failure prints just its first 40.
        EXPECT_FALSE(translation.ok) << c.code.substr(0, 40);
        EXPECT_EQ(translation.text, c.message) << c.code.substr(0, 40);
    }
    // Nesting close to the limit is released without running out of C stack, whether it failed
    // or printed.
    std::string deep;
    // Stays ten blocks short of the 10000 stack entries. The message expected below is therefore
    // the ordinary syntax error and not the one about depth.
    for (int i = 0; i < 9990; ++i) {
        deep += "REPEAT ";
    }
    // The single UNTIL closes the innermost REPEAT, which leaves 9989 open when the text ends. The
    // parser has to drop all of them after the error.
    EXPECT_EQ(translateToC(deep + "x := 1; UNTIL a END_REPEAT;", 0).text, "syntax error, unexpected $end, line: 0");
    std::string printed;
    for (int i = 0; i < 2000; ++i) {
        printed += "IF a THEN ";
    }
    printed += "x := 1;";
    // As many END_IF as IF, each with its ";" attached, because an END_IF standing apart from its
    // ";" would be read as a name and leave the block open.
    for (int i = 0; i < 2000; ++i) {
        printed += " END_IF;";
    }
    const CTranslation translation = translateToC(printed, 0);
    // Stops here on failure, since searching an error message for the indented assignment would
    // only add a second, misleading report.
    ASSERT_TRUE(translation.ok) << translation.text.substr(0, 200);
    // The innermost assignment sits 2000 levels deep at four blanks a level, so it starts after
    // 8000 blanks. The leading line feed in the search makes that count exact; without it a deeper
    // indent would match too.
    EXPECT_NE(translation.text.find("\n" + std::string(4 * 2000, ' ') + "x = 1;\n"), std::string::npos);
}

TEST(StatementParser, DeeplyBracketedValuesPrintAsTheyCame) {
    // Brackets alone, behind an operator and behind a word operator, each nested thousands deep.
    const int depth = 3000;
    struct Nest {
        std::string open;  // what each level opens with in the code
        std::string cOpen; // and in the C
    };
    // The two operator rows expect no blanks in the C, because an operator directly before a
    // bracket is printed without them.
    const std::vector<Nest> nests = {{"(", "("}, {"a + (", "a+("}, {"a AND (", "a&&("}};
    for (const Nest& nest : nests) {
        std::string code = "x := ";
        std::string c = "x = ";
        for (int i = 0; i < depth; ++i) {
            code += nest.open;
            c += nest.cOpen;
        }
        // One innermost operand, then as many closing brackets as levels were opened: 3000 for
        // each nest.
        code += "b" + std::string(depth, ')') + ";";
        c += "b" + std::string(depth, ')') + ";\n\n";
        const CTranslation translation = translateToC(code, 0);
        ASSERT_TRUE(translation.ok) << nest.open << translation.text.substr(0, 200);
        EXPECT_EQ(translation.text, c) << nest.open;
    }
}

// The entry with an error handler of its own, whose lines are kept.
class EntryRun {
public:
    // Members are initialised before this body runs, so the sink and the handler both exist when
    // they are joined.
    EntryRun() { errors.setLineSink(sink); }

    // The "ST" given here comes back as the second field of a reported line, as in
    // "[COMMON]\tST\tunexpected $end, line: 2\r\n".
    std::string translate(const std::string& code, int16_t indentLevel, bool braces) {
        return translateStatements(code, "ST", indentLevel, braces, errors);
    }

    // Held here as well as given to the handler, so a test can read or clear the lines between
    // calls.
    std::shared_ptr<RecordingLineSink> sink = std::make_shared<RecordingLineSink>();
    ErrHandler errors;
};

// Everything up to the last "@@@" marker is context and is returned unchanged ahead of the code,
// the " b " between two marked parts included. The opening brace comes after that context. Brace
// lines end in "\r\n" while the statements keep "\n", so the two must not be evened out.
TEST(StatementParser, PassesThePlaceOfTheCodeThroughAndWrapsAFunctionBody) {
    EntryRun run;
    struct EntryCase {
        std::string code;
        int16_t indentLevel;
        bool braces;
        std::string expected;
    };
    const std::vector<EntryCase> cases = {
        {"", 0, false, ""},
        {"", 1, true, "{\r\n}\r\n"},
        {"x := 1;", 0, false, "x = 1;\n\n"},
        {"x := 1;", 1, true, "{\r\n    x = 1;\n\n}\r\n"},
        {"@@@Root.M@@@x := 1;", 0, false, "@@@Root.M@@@x = 1;\n\n"},
        {"@@@a@@@ b @@@Root.M@@@x := 1;", 1, true, "@@@a@@@ b @@@Root.M@@@{\r\n    x = 1;\n\n}\r\n"},
    };
    for (const EntryCase& c : cases) {
        EXPECT_EQ(run.translate(c.code, c.indentLevel, c.braces), c.expected) << c.code;
    }
    // One run serves all rows, so a line reported by any of them would still be in the sink here.
    EXPECT_TRUE(run.sink->toolLines.empty());
}

// A failed text gives back its context and, if braces are wanted, an empty body, so the
// surrounding C still has a complete function. Statements before the error are dropped too: "x :=
// 1;" in the first row leaves nothing. The reported line carries the message without its "syntax
// error, " start.
TEST(StatementParser, AFailureIsReportedUnderTheContextAndGivesNoCode) {
    EntryRun run;
    struct EntryCase {
        std::string code;
        bool braces;
        std::string expected;
        std::string line;
    };
    const std::vector<EntryCase> cases = {
        {"@@@Root.M@@@x := 1;\nIF a THEN\n", false, "@@@Root.M@@@", "[COMMON]\tST\tunexpected $end, line: 2\r\n"},
        {"x )", true, "{\r\n}\r\n",
         "[COMMON]\tST\tunexpected CLOSERBRAK, expecting SET or SEMILICON or OPENRBRAK, line: 0\r\n"},
        {"x := " + std::string(10000, '('), true, "{\r\n}\r\n",
         "[COMMON]\tST\tstatement nested too deep: its brackets and blocks fill the parser's stack of 10000 entries, "
         "line: 0\r\n"},
    };
    for (const EntryCase& c : cases) {
        // Without this the lines of earlier rows would still be there, and the comparison with a
        // one-line vector would fail from the second row on.
        run.sink->clear();
        EXPECT_EQ(run.translate(c.code, 1, c.braces), c.expected) << c.code.substr(0, 40);
        EXPECT_EQ(run.sink->toolLines, std::vector<std::string>{c.line}) << c.code.substr(0, 40);
    }
}

} // namespace

namespace {

// What the C around a translated body declares: the types, names, functions and the macro that
// the fixture's statements use.
constexpr const char* cPrelude = "typedef int INT;\n"
                                 "typedef float REAL;\n"
                                 "int total, flag, ready, done, rest, value, i, step;\n"
                                 "const char* text;\n"
                                 "char letter;\n"
                                 "int* ptr;\n"
                                 "void reset(void);\n"
                                 "void store(int, int);\n"
                                 "int last(int);\n"
                                 "#define RESTART reset();\n";

TEST(StatementParser, EveryConstructTranslatesIntoCThatCompiles) {
    EntryRun run;
    if (!haveGcc()) {
        GTEST_SKIP() << "no gcc";
    }
    // Opened as binary so that the line ends reach the translator just as they are stored.
    std::ifstream in(std::string(FIXTURES_DIR) + "/statement/every-construct.st", std::ios::binary);
    const std::string code{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A fixture that cannot be opened reads as empty text. That would translate to an empty body,
    // which compiles, and the test would pass without having tried anything.
    ASSERT_FALSE(code.empty());
    const std::string body = run.translate(code, 1, true);
    EXPECT_TRUE(run.sink->toolLines.empty());
    TempFolder folder;
    // The body brings its own braces, so the function head is all it needs in front. The prelude's
    // RESTART macro carries its own ";" because a bare name is translated without one.
    folder.write("every.c", std::string(cPrelude) + "float every(void)\n" + body);
    // Checks the syntax without producing an object file. A call to an undeclared function is made
    // an error, so a name garbled in translation cannot slip through as a warning. The quotes keep
    // a folder name with blanks in one piece.
    const std::string command = "gcc -std=c99 -fsyntax-only -Werror=implicit-function-declaration -x c '" +
                                (folder / "every.c").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << body;
}

} // namespace
