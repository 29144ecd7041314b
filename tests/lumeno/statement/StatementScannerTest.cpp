/*
 * Checks how the scanner cuts text into tokens, what it skips and how it counts lines. tokensOf
 * runs a fresh scanner over a text and writes the tokens as one line of names, which the tables
 * compare with the expected line. The order of calls is scanString first, then nextToken until it
 * returns code 0. The line count is tested on a scanner read to its end, since it grows as the
 * text is consumed.
 */
#include "lumeno/statement/StatementScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tokens of `text` as "NAME" or "NAME(text)" for the tokens that carry their text.
std::string tokensOf(std::string_view text) {
    StatementScanner scanner;
    scanner.scanString(text);
    std::string tokens;
    // Code 0 marks the end of the text. It stops the loop before being written, so "$end" does not
    // appear in the result and an empty text gives an empty string.
    for (StatementScanner::Token token = scanner.nextToken(); token.code != 0; token = scanner.nextToken()) {
        const std::string_view name = tokenName(token.code);
        if (!tokens.empty()) {
            tokens += ' ';
        }
        tokens += name;
        // These kinds stand for many spellings, so the name alone would not show where the scanner
        // cut. The others, such as SET, are written by name only.
        if (name == "NUMBER" || name == "VARIABLE" || name == "OPERATORS" || name == "BOPERATORS" || name == "NOT") {
            tokens += "(" + token.text + ")";
        }
    }
    return tokens;
}

TEST(StatementScanner, CutsTextIntoTokensLongestMatchFirst) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // A sign directly before a digit belongs to the number, even after an operand: "a-1" gives a
    // and -1 with no operator between them, so the parser has to accept that pair. NUMBER covers
    // whole digits only, and 1.5, 16#FF and 1e3 come out as VARIABLE. A blank ends a quoted text,
    // which splits 'two words' in two.
    const std::vector<Case> cases = {
        {"x:=-1;", "VARIABLE(x) SET NUMBER(-1) SEMILICON"},
        {"x := a-1;", "VARIABLE(x) SET VARIABLE(a) NUMBER(-1) SEMILICON"},
        {"x+1", "VARIABLE(x) NUMBER(+1)"},
        {"|7 -a", "NUMBER(|7) VARIABLE(-a)"},
        {"1.5 16#FF 1e3", "VARIABLE(1.5) VARIABLE(16#FF) VARIABLE(1e3)"},
        {"$Elem ~Root.Sub.x a[1].b p^", "VARIABLE($Elem) VARIABLE(~Root.Sub.x) VARIABLE(a[1].b) VARIABLE(p^)"},
        {"'text' 'two words'", "VARIABLE('text') VARIABLE('two) VARIABLE(words')"},
        {"a.'b'", "VARIABLE(a) DOT VARIABLE('b')"},
        {"\xA7x", "VARIABLE(\xA7x)"},
        {"1$a #$b", "NUMBER(1) VARIABLE($a) VARIABLE(#) VARIABLE($b)"},
        {"<= >= <> < > = + - * / MOD", "OPERATORS(<=) OPERATORS(>=) OPERATORS(<>) OPERATORS(<) OPERATORS(>) "
                                       "OPERATORS(=) OPERATORS(+) OPERATORS(-) OPERATORS(*) OPERATORS(/) "
                                       "OPERATORS(MOD)"},
        {"AND OR XOR NOT", "BOPERATORS(AND) BOPERATORS(OR) BOPERATORS(XOR) NOT(NOT)"},
        {"4..6", "NUMBER(4) DOT DOT NUMBER(6)"},
        {"f(a, b := 2);", "VARIABLE(f) OPENRBRAK VARIABLE(a) SEPERATOR VARIABLE(b) SET NUMBER(2) CLOSERBRAK SEMILICON"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
    }
}

TEST(StatementScanner, KeywordsAreUpperCaseAndWhole) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    // END_IF and the other block ends take their ";" into the token, so no SEMILICON follows them.
    // END_VAR does not, and its ";" comes out separately.
    const std::vector<Case> cases = {
        {"CASE IF ELSIF ELSE REPEAT UNTIL WHILE FOR THEN DO TO BY OF RETURN VAR END_VAR",
         "CASE IF ELSIF ELSE REPEAT UNTIL WHILE FOR THEN DO TO BY OF RETURN VAR ENDVAR"},
        {"END_IF; END_FOR; END_WHILE; END_CASE; END_REPEAT;", "ENDIF ENDFOR ENDWHILE ENDCASE ENDREPEAT"},
        {"if IFx ENDIF VARx", "VARIABLE(if) VARIABLE(IFx) VARIABLE(ENDIF) VARIABLE(VARx)"},
        // A block end without its own ";" is a name, so the block stays open.
        {"END_IF ;", "VARIABLE(END_IF) SEMILICON"},
        {"END_VAR;", "ENDVAR SEMILICON"},
        {"ANDx NOTa MODE", "VARIABLE(ANDx) VARIABLE(NOTa) VARIABLE(MODE)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
    }
}

TEST(StatementScanner, SkipsBlanksCommentsAndStrayCharacters) {
    struct Case {
        const char* text;
        const char* tokens;
    };
    const std::vector<Case> cases = {
        {" \t{x}\r\n", "VARIABLE(x)"},
        {"! & % $ ^ | ~ \"", ""},
        // A comment ends at its first "*)": what stands between two comments is code.
        {"(* a *) b (* c *)", "VARIABLE(b)"},
        {"(* a **) b", "VARIABLE(b)"},
        {"(* one\ntwo *) c", "VARIABLE(c)"},
        // Over two lines a comment may hold no "*".
        {"(* one *\ntwo *) c", "OPENRBRAK OPERATORS(*) VARIABLE(one) OPERATORS(*) VARIABLE(two) OPERATORS(*) "
                               "CLOSERBRAK VARIABLE(c)"},
        {"(* open", "OPENRBRAK OPERATORS(*) VARIABLE(open)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
    }
    // A zero byte inside the text is skipped, not the end of it.
    EXPECT_EQ(tokensOf(std::string_view("a\0b", 3)), "VARIABLE(a) VARIABLE(b)");
    // Standard output carries the lines for the modelling tool: nothing skipped lands there.
    testing::internal::CaptureStdout();
    // The returned tokens do not matter here; the call is made for what it might print while
    // output is captured.
    tokensOf("! & % $ ^ | ~ \" \r\x01\xff");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Carriage returns do not count, so "a\r\nb\r\n" has two lines just like "a\nb\n". Line feeds
// inside a comment do, or errors after a long comment would be reported too early.
TEST(StatementScanner, CountsTheLineFeedsItReads) {
    struct Case {
        const char* text;
        std::size_t lines;
    };
    const std::vector<Case> cases = {
        {"", 0}, {"a\nb\n", 2}, {"a\r\nb\r\n", 2}, {"(* one\ntwo\nthree *)", 2}, {"\n\n\n", 3},
    };
    for (const Case& c : cases) {
        StatementScanner scanner;
        scanner.scanString(c.text);
        // Reads to the end for the side effect alone: the count covers only the text already
        // consumed.
        while (scanner.nextToken().code != 0) {
        }
        EXPECT_EQ(scanner.lineCount(), c.lines) << c.text;
        EXPECT_FALSE(scanner.failed());
    }
}

// Error messages are built from these names, as in "expecting SET or SEMILICON", so their spelling
// is part of the message text and changing one changes what users read.
TEST(StatementScanner, NamesTokensAsMessagesDo) {
    EXPECT_EQ(tokenName(0), "$end");
    StatementScanner scanner;
    scanner.scanString(";,");
    EXPECT_EQ(tokenName(scanner.nextToken().code), "SEMILICON");
    EXPECT_EQ(tokenName(scanner.nextToken().code), "SEPERATOR");
}

} // namespace
