/*
 * Builds syntax trees by hand, without scanner or parser, and compares the C that toC prints from
 * them. The small helpers at the top wrap texts into nodes and nodes into lists, so that a test
 * reads much like the statement it stands for. Nodes own their children, which are moved in. A
 * tree's level is set with setLevel before printing, and printing uses the lists up, so a tree
 * gives its full text once.
 */
#include "lumeno/statement/Expression.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Expression> simple(const char* text) {
    return std::make_unique<SIMPLEExpression>(text);
}

// Takes the nodes by value and moves them on one at a time, since a unique_ptr cannot be copied.
// An empty vector gives a list that exists but holds nothing, which differs from passing no list.
OptionalList listOf(std::vector<std::unique_ptr<Expression>> nodes) {
    auto list = std::make_unique<ExpressionList>();
    for (std::unique_ptr<Expression>& node : nodes) {
        list->push_back(std::move(node));
    }
    return list;
}

// Gathers its arguments by push_back because an initializer list would have to copy them. The fold
// over the comma operator runs from left to right, so the nodes keep the order in which they are
// written.
template <typename... Nodes> OptionalList list(Nodes... nodes) {
    std::vector<std::unique_ptr<Expression>> all;
    (all.push_back(std::move(nodes)), ...);
    return listOf(std::move(all));
}

// An operator together with the operand to its right. A value is a flat list of such parts: "a >
// 5" is simple("a") followed by query(">", "5").
std::unique_ptr<Expression> query(const char* op, const char* operand) {
    return std::make_unique<QUERYExpression>(simple(op), simple(operand));
}

// The right side is a list, so "b = b + 1" takes simple("b") and query("+", "1") as its values.
std::unique_ptr<Expression> assign(const char* target, OptionalList values) {
    return std::make_unique<SETExpression>(simple(target), std::move(values));
}

TEST(SyntaxTree, PrintsTheConditionalOfSevenLines) {
    IFExpression conditional(list(simple("a"), query(">", "5")), list(assign("b", list(simple("b"), query("+", "1")))),
                             list(assign("b", list(simple("0")))));
    // The text ends at the closing brace, with no line feed after it; whatever prints the
    // statement around it has to add the separation.
    EXPECT_EQ(conditional.toC(), "if (a > 5)\n"
                                 "{\n"
                                 "    b = b + 1;\n"
                                 "} else \n"
                                 "{\n"
                                 "    b = 0;\n"
                                 "}");
}

TEST(SyntaxTree, MapsTokenTextsToC) {
    struct Case {
        const char* text;
        const char* c;
    };
    // Only the upper-case words are mapped, so "and" passes through as a name. One character
    // between quotes stays a C character, while 'ab' becomes a string in double quotes. A trailing
    // "^" moves to the front as "*", ahead of the whole path: a.b^ gives *a.b.
    const std::vector<Case> cases = {
        {"AND", "&&"},
        {"OR", "||"},
        {"XOR", "^"},
        {"NOT", "!"},
        {"MOD", "%"},
        {"<>", "!="},
        {"=", "=="},
        {"and", "and"},
        {"'ab'", "\"ab\""},
        {"'a'", "'a'"},
        {"p^", "*p"},
        {"a.b^", "*a.b"},
        {"'it''s'", "\"it\"\"s\""},
        {"name", "name"},
        {"<=", "<="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SIMPLEExpression(c.text).toC(), c.c) << c.text;
    }
}

TEST(SyntaxTree, PrintsCallsDeclarationsAndComments) {
    struct Case {
        std::unique_ptr<Expression> node;
        const char* c;
    };
    // Filled by push_back because a row owns its node and so cannot be copied out of an
    // initializer list. The first two rows show that a call without a list and one with an empty
    // list print alike.
    std::vector<Case> cases;
    cases.push_back({std::make_unique<FUNCTIONExpression>(simple("f")), "f()"});
    cases.push_back({std::make_unique<FUNCTIONExpression>(simple("f"), list()), "f()"});
    cases.push_back({std::make_unique<FUNCTIONExpression>(
                         simple("f"), list(std::make_unique<ARGUMENTExpression>(list(simple("a"), query("+", "1"))),
                                           std::make_unique<ARGUMENTExpression>(simple("b")))),
                     "f(a + 1, b)"});
    cases.push_back({std::make_unique<RETURNExpression>(list(simple("x"))), "return x"});
    cases.push_back({std::make_unique<COMMENTExpression>("(* note *)"), "/* note */"});
    cases.push_back({std::make_unique<VariableDeclaration>(simple("x"), simple("INT")), "INT x"});
    cases.push_back(
        {std::make_unique<VariableDeclaration>(simple("y"), simple("REAL"), simple("1.5")), "REAL y = 1.5"});
    for (Case& c : cases) {
        EXPECT_EQ(c.node->toC(), c.c);
    }
    VARDefExpression block(list(std::make_unique<VariableDeclaration>(simple("x"), simple("INT")),
                                std::make_unique<COMMENTExpression>("(* y *)"),
                                std::make_unique<VariableDeclaration>(simple("y"), simple("REAL"), simple("1.5"))));
    // At level 2 the lines after the first start with eight blanks, while the first has none, so
    // its indent has to be written by whoever places the block. A comment among the declarations
    // gets no ";".
    block.setLevel(2);
    EXPECT_EQ(block.toC(), "INT x;\n        /* y */\n        REAL y = 1.5;\n");
}

TEST(SyntaxTree, PrintsLoopsAtTheirLevel) {
    WHILEExpression loop(list(simple("a")),
                         list(assign("x", list(simple("1"))), std::make_unique<FUNCTIONExpression>(simple("f"))));
    // The level shifts the braces and the body, but not the "while" itself, which is expected to
    // continue an already indented line.
    loop.setLevel(1);
    EXPECT_EQ(loop.toC(), "while (a)\n    {\n        x = 1;\n        f();\n    }");

    // UNTIL names the condition for stopping and C's while the one for going on, so the whole
    // condition is put in brackets and negated.
    REPEATExpression repeat(list(assign("x", list(simple("1")))), list(simple("a"), query("AND", "b")));
    EXPECT_EQ(repeat.toC(), "do\n{\n    x = 1;\n} while (!(a && b));");

    struct ForCase {
        const char* step;
        const char* head;
    };
    // The step decides the comparison. No step counts up by one, a negative number turns "<=" into
    // ">=", and -0 still counts as upward. The sign of a named step is unknown while translating,
    // so the C tests it at run time, and "-s" is treated the same way because its minus says
    // nothing about the value of s.
    const std::vector<ForCase> cases = {
        {nullptr, "for (i = 1; i <= n; i++)"},
        {"2", "for (i = 1; i <= n; i += 2)"},
        {"+2", "for (i = 1; i <= n; i += +2)"},
        {"-0", "for (i = 1; i <= n; i += -0)"},
        {"-2", "for (i = 1; i >= n; i += -2)"},
        {"s", "for (i = 1; ((s) < 0 ? i >= n : i <= n); i += s)"},
        {"-s", "for (i = 1; ((-s) < 0 ? i >= n : i <= n); i += -s)"},
    };
    for (const ForCase& c : cases) {
        FORExpression counting(simple("i"), simple("1"), simple("n"), c.step ? simple(c.step) : nullptr,
                               list(assign("x", list(simple("i")))));
        EXPECT_EQ(counting.toC(), std::string(c.head) + "\n{\n    x = i;\n}") << (c.step ? c.step : "no step");
    }
}

TEST(SyntaxTree, ClosesEachElsifWithItsOwnBrace) {
    auto branch = [](const char* condition, const char* value) {
        return std::make_unique<ELSIFExpression>(list(simple(condition)), list(assign("x", list(simple(value)))));
    };
    // The third argument takes ELSIF nodes here. When there is an ELSE as well, its statements
    // follow as a fourth, as in withElse below.
    IFExpression withoutElse(list(simple("a")), list(assign("x", list(simple("1")))),
                             list(branch("b", "2"), branch("c", "3")));
    EXPECT_EQ(withoutElse.toC(),
              "if (a)\n{\n    x = 1;\n} else if (b)\n{\n    x = 2;\n} else if (c)\n{\n    x = 3;\n}");
    IFExpression withElse(list(simple("a")), list(assign("x", list(simple("1")))), list(branch("b", "2")),
                          list(assign("x", list(simple("3")))));
    // With an ELSE present the ELSIF block moves one level in. At level 1 its opening brace stands
    // after eight blanks and its statement after twelve, while the closing brace returns to four.
    withElse.setLevel(1);
    EXPECT_EQ(withElse.toC(), "if (a)\n    {\n        x = 1;\n    } else if (b)\n        {\n            x = 2;\n"
                              "    } else \n    {\n        x = 3;\n    }");
}

TEST(SyntaxTree, PrintsCaseLabelsAndDefault) {
    // Builds one branch from several labels, which print as stacked "case" lines over a single
    // body with one "break" at its end.
    auto phrase = [](std::vector<const char*> labels, const char* value) {
        std::vector<std::unique_ptr<Expression>> nodes;
        for (const char* label : labels) {
            nodes.push_back(simple(label));
        }
        return std::make_unique<CASEPHRASEExpression>(listOf(std::move(nodes)), list(assign("x", list(simple(value)))));
    };
    CASEExpression plain(simple("s"), list(phrase({"1", "2", "3"}, "1")));
    EXPECT_EQ(plain.toC(), "switch (s) {\n    case 1:\n    case 2:\n    case 3:\n        x = 1;\n        break;\n}");
    CASEExpression withDefault(simple("s"), list(phrase({"1"}, "1")), list(assign("x", list(simple("0")))));
    EXPECT_EQ(withDefault.toC(), "switch (s) {\n    case 1:\n        x = 1;\n        break;\n    default:\n"
                                 "        x = 0;\n        break;\n}");
}

// Printing takes the nodes out of their lists, so a second toC finds the condition, the body and
// the arguments gone. Single children such as the name f stay. Code that needs the text twice must
// keep the string instead of printing again.
TEST(SyntaxTree, PrintingEmptiesTheLists) {
    WHILEExpression loop(list(simple("a")), list(assign("x", list(simple("1")))));
    EXPECT_EQ(loop.toC(), "while (a)\n{\n    x = 1;\n}");
    EXPECT_EQ(loop.toC(), "while ()\n{\n}");
    FUNCTIONExpression call(simple("f"), list(std::make_unique<ARGUMENTExpression>(simple("a"))));
    EXPECT_EQ(call.toC(), "f(a)");
    EXPECT_EQ(call.toC(), "f()");
}

} // namespace

namespace {

// Far deeper than the C stack would take one frame a level: printing and freeing run from lists.
TEST(SyntaxTree, DeepTreesPrintAndFreeWithoutRecursion) {
    constexpr int depth = 200000;
    std::unique_ptr<Expression> call = simple("x");
    for (int i = 0; i < depth; ++i) {
        call = std::make_unique<FUNCTIONExpression>(simple("f"),
                                                    list(std::make_unique<ARGUMENTExpression>(std::move(call))));
    }
    const std::string c = call->toC();
    // A level adds three characters, "f(" in front and ")" behind, and the innermost x adds one:
    // 200000 * 3 + 1 = 600001. The x therefore stands at index 400000, right after all the
    // openings.
    EXPECT_EQ(c.size(), static_cast<std::size_t>(depth) * 3 + 1);
    EXPECT_EQ(c.substr(0, 6), "f(f(f(");
    EXPECT_EQ(c.find('x'), static_cast<std::size_t>(depth) * 2);
    EXPECT_EQ(c.back(), ')');

    // A second tree is needed for the freeing part, because printing has already emptied the lists
    // of the first one. This one is never printed, so its 200000 nested loops are all still in
    // place when it is released.
    std::unique_ptr<Expression> loop = assign("x", list(simple("1")));
    for (int i = 0; i < depth; ++i) {
        loop = std::make_unique<WHILEExpression>(list(simple("a")), list(std::move(loop)));
    }
    // Released explicitly so that the deep release happens as a step of the test. One nested
    // destructor call per level would exhaust the C stack here.
    loop.reset();
}

} // namespace
