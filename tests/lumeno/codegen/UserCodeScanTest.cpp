// The scan of the user-code translator over module.c's text: value tokens of the element that the
// code works on, the translator's own marker, comments, and where its errors point. The references
// themselves are resolved by the model (ReferenceResolution); here a small stand-in model names a
// few element definitions by their reference text.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/UserCodeModel.h"
#include "lumeno/codegen/UserCodeTranslator.h"
#include "lumeno/plugin/ModeFlags.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// Each reference "$<name>" of a known name becomes "<name>" and makes its definition the current
// one; an unknown name fails as the model's references fail.
class NamedDefinitions : public UserCodeModel {
public:
    std::size_t translateReference(UserCodeTranslator& translator, std::size_t start) override {
        std::string& text = translator.text();
        text[start] = 'S';
        translator.currentElementDef = nullptr;
        std::size_t end = start + 1;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
            ++end;
        }
        const std::string name = text.substr(start + 1, end - start - 1);
        const auto found = types.find(name);
        if (found == types.end()) {
            translator.reportError(name, start, 215);
            return start;
        }
        translator.currentElementDef = definitionOf(name);
        text.replace(start, end - start, name);
        return start + name.size();
    }
    std::optional<ValueType> valueType(const ElementDef& definition) override {
        for (const auto& [name, type] : types) {
            if (definitionOf(name) == &definition) {
                return type.type ? std::optional<ValueType>(type) : std::nullopt;
            }
        }
        return std::nullopt;
    }
    // The translator only compares and hands back definitions: a distinct address per name does.
    const ElementDef* definitionOf(const std::string& name) {
        return reinterpret_cast<const ElementDef*>(&types[name]);
    }
    std::map<std::string, ValueType> types{
        {"Level", {1, 1, 2, "TLevel", {}}}, {"Fine", {1, 2, 4, "TFine", {}}},
        {"Count", {1, 0, 4, "TCount", {}}}, {"Small", {1, 0, 1, "TSmall", {}}},
        {"Wide", {1, 0, 8, "TWide", {}}},   {"Mode", {2, 0, 1, "Modes", {"OFF", "MANUAL", "AUTO"}}},
        {"Name", {3, 0, 20, "TName", {}}},  {"Start", {4, 0, 4, "TStart", {}}},
        {"Day", {5, 0, 4, "TDay", {}}},     {"Untyped", {0, 0, 0, "", {}}},
    };
};

class UserCodeScan : public RunTest {
protected:
    std::string translate(const std::string& code) {
        UserCodeTranslator translator;
        translator.setModel(&model);
        translator.setSourceMap(sourceMap);
        translator.addCode(code);
        translator.translateSwitch();
        return translator.code();
    }
    NamedDefinitions model;
    const CodeWriter* sourceMap = nullptr;
};

TEST_F(UserCodeScan, ValueTokensTakeTheFormOfTheElementsType) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"$Level = \xA7"
         "1.5;",
         "Level = 15;"},
        // Scaled on the text, not in floating point, and cut beyond the decimals.
        {"$Level = \xA7"
         "2.55;",
         "Level = 25;"},
        {"$Fine = \xA7"
         "0.29;",
         "Fine = 29;"},
        {"$Fine = \xA7"
         "1.15;",
         "Fine = 115;"},
        {"$Count = \xA7-3;", "Count = -3;"},
        {"$Count = \xA7+7;", "Count = 7;"},
        {"$Small = \xA7NOVALUE;", "Small = BNOVAL;"},
        {"$Level = \xA7NOVALUE;", "Level = SNOVAL;"},
        {"$Fine = \xA7NOVALUE;", "Fine = LNOVAL;"},
        {"$Mode = \xA7NOVALUE;", "Mode = BNOVAL;"},
        {"$Mode = \xA7"
         "AUTO;",
         "Mode = MODES_AUTO;"},
        {"$Start = \xA7NOVALUE;", "Start = TNOVAL;"},
        {"$Day = \xA7NOVALUE;", "Day = DNOVAL;"},
        {"$Start = \xA7"
         "EARLY;",
         "Start =  EARLY;"},
        {"$Name = \xA7"
         "x;",
         "Name =  x;"},
        // Without an element, or one without a data type, the token only loses its sign.
        {"x = \xA7"
         "1;",
         "x =  1;"},
        {"$Untyped = \xA7"
         "1;",
         "Untyped =  1;"},
        {"int a = 1; /* none */\r\n", "int a = 1; /* none */\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translate(c.code), c.expected) << c.code;
    }
    EXPECT_EQ(errHandler().getErrorCount(), 0);
}

TEST_F(UserCodeScan, AValueTheTypeLacksIsReportedAndKept) {
    struct Case {
        const char* code;
        const char* expected;
        int message;
        const char* argument;
    };
    const Case cases[] = {
        {"$Wide = \xA7NOVALUE;", "Wide =  NOVALUE;", 204, "TWide"},
        {"$Level = \xA7on;", "Level =  on;", 204, "TLevel"},
        {"$Level = \xA7"
         "1.2.3;",
         "Level =  1.2.3;", 204, "TLevel"},
        {"$Count = \xA7"
         "99999999999;",
         "Count =  99999999999;", 204, "TCount"},
        {"$Mode = \xA7"
         "FAST;",
         "Mode =  FAST;", 120, "FAST"},
    };
    std::string lines;
    for (const Case& c : cases) {
        const int before = errHandler().getErrorCount();
        // A line of its own each: the error handler sends a line once.
        lines += "\r\n";
        EXPECT_EQ(translate(lines + c.code), lines + c.expected) << c.code;
        EXPECT_TRUE(reported(c.message, c.argument)) << c.code;
        EXPECT_EQ(errHandler().getErrorCount(), before + 1) << c.code;
    }
}

// A token behind "case " takes the element of the last switch over an element of a numeric or
// selection type, also after a switch over an expression without element.
TEST_F(UserCodeScan, CaseTokensFollowTheSwitchElement) {
    EXPECT_EQ(translate("switch ($Mode) { case \xA7"
                        "AUTO: $Level = \xA7"
                        "1; break; }\r\n"
                        "switch (k) { case \xA7MANUAL: break; }"),
              "switch (Mode) { case MODES_AUTO: Level = 10; break; }\r\n"
              "switch (k) { case MODES_MANUAL: break; }");
    // A switch over a string element forgets the switch element.
    EXPECT_EQ(translate("switch ($Mode) {} switch ($Name) { case \xA7"
                        "AUTO: }"),
              "switch (Mode) {} switch (Name) { case  AUTO: }");
}

TEST_F(UserCodeScan, CommentsAreLeftAsWritten) {
    EXPECT_EQ(translate("a = 1; /* $Level \xA7"
                        "1 */ b = 2; // $Mode \xA7"
                        "AUTO\r\n$Level = \xA7"
                        "1;"),
              "a = 1; /* $Level \xA7"
              "1 */ b = 2; // $Mode \xA7"
              "AUTO\r\nLevel = 10;");
    // A "/*" at the very start, or behind a "/", opens no block comment.
    EXPECT_EQ(translate("/*$Level = \xA7"
                        "1;"),
              "/*Level = 10;");
    EXPECT_EQ(translate("x = 4 //*\r\n; $Level = \xA7"
                        "2;"),
              "x = 4 //*\r\n; Level = 20;");
}

TEST_F(UserCodeScan, TheMarkerInTheModelsCodeIsReportedAndRemoved) {
    EXPECT_EQ(translate("a \xA7$ b;\r\nc \xA7$;\r\n/* \xA7$ */"), "a  b;\r\nc ;\r\n/*  */");
    EXPECT_EQ(errHandler().getErrorCount(), 3);
    EXPECT_TRUE(reported(205, "\xA7$"));
}

// Errors point at the source of the line that the reference stands on; lines before the first
// source mark are named by their module.c line.
TEST_F(UserCodeScan, ErrorsNameTheSourceLine) {
    CodeWriter writer(CodeWriter::Format{});
    writer.addSourceMark("Model/Pump/Start", 3);
    sourceMap = &writer;
    translate("one;\r\n$Missing = 1;\r\nthree;\r\nfour;\r\n$Gone = 2;\r\n");
    const std::vector<std::string> messages = sentMessages();
    const std::string beforeMark = errHandler().formatMessage(215, "Missing") + " (Zeile 2)";
    const std::string inMark = "Model/Pump/Start\t3|" + errHandler().formatMessage(215, "Gone");
    for (const std::string& expected : {beforeMark, inMark}) {
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.find(expected) != std::string::npos;
        })) << expected;
    }
}

// module.c holds each definition's code behind its label line; the pass reads the text as one,
// whatever it cuts it into: a comment open across a label hides what follows, and errors count the
// lines of the whole text.
TEST_F(UserCodeScan, LabelLinesLeaveTheTextOneText) {
    EXPECT_EQ(translate("// Label \x01One    \r\n$Level = \xA7"
                        "1;\r\n/* open\r\n"
                        "// Label \x01Two    \r\n$Level */ $Missing = 1;\r\n"
                        "// Label \x01Three    \r\nswitch ($Mode) {\r\n"
                        "// Label \x01"
                        "Four    \r\ncase \xA7"
                        "AUTO: $Gone;\r\n"),
              "// Label \x01One    \r\nLevel = 10;\r\n/* open\r\n"
              "// Label \x01Two    \r\n$Level */ SMissing = 1;\r\n"
              "// Label \x01Three    \r\nswitch (Mode) {\r\n"
              "// Label \x01"
              "Four    \r\ncase MODES_AUTO: SGone;\r\n");
    const std::vector<std::string> messages = sentMessages();
    for (const std::string& expected : {errHandler().formatMessage(215, "Missing") + " (Zeile 5)",
                                        errHandler().formatMessage(215, "Gone") + " (Zeile 9)"}) {
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
            return m.find(expected) != std::string::npos;
        })) << expected;
    }
}

// The writer of a target hands module.c's code to the translator of the tree's model, and the
// file holds the translation.
// The tree whose model the writer's translator asks.
struct ModelTree : CodeWriterTree {
    std::string functionDeclarations() override { return {}; }
    TaskFunctions taskFunctions() override { return {}; }
    UserCodeModel* userCodeModel() override { return model; }
    UserCodeModel* model = nullptr;
};

TEST_F(UserCodeScan, ModuleCIsWrittenTranslated) {
    ModelTree tree;
    tree.model = &model;
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    {
        CodeWriter writer(CodeWriter::Format{});
        writer.openTargetFiles(&tree);
        writer.writeModuleCode("@@@Model/Ctrl@@@$Level = \xA7"
                               "1;\r\n$Missing = 2;\r\n");
        EXPECT_TRUE(writer.finishTargetFiles());
    }
    EXPECT_NE(dir.read("module.c").find("Level = 10;\r\nSMissing = 2;\r\n"), std::string::npos);
    const std::vector<std::string> messages = sentMessages();
    const std::string expected = "Model/Ctrl\t2|" + errHandler().formatMessage(215, "Missing");
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(expected) != std::string::npos;
    })) << expected;
}

// With numbered module files the code is translated once: the files hold module.c's translation
// cut at its modules, and an error in it is reported once, at its place, where a translation of
// each file again had reported it a second time, at the line its file gives it in module.c's map.
TEST_F(UserCodeScan, NumberedModuleFilesReportAnErrorOnceAtItsPlace) {
    ModelTree tree;
    tree.model = &model;
    setModeFlag(MODE_EXPORT_CTR | MODE_IMPORT_XML);
    CodeWriter::Format format;
    format.moduleLineLimit = 12;
    {
        CodeWriter writer(format);
        writer.openTargetFiles(&tree);
        writer.writeLabelLine("One");
        writer.writeModuleCode("@@@Model/Ctrl@@@$Level = \xA7"
                               "1;\r\n");
        writer.moduleSplitter()->closeModul();
        writer.writeModuleCode("\r\n");
        writer.writeLabelLine("Two");
        writer.writeModuleCode("@@@Model/Pump@@@x = 1;\r\n$Missing = 2;\r\ny = 2;\r\nz = 3;\r\nw = 4;\r\n");
        writer.moduleSplitter()->closeModul();
        const int32_t errorsBefore = errHandler().getErrorCount();
        EXPECT_TRUE(writer.finishTargetFiles());
        EXPECT_EQ(errHandler().getErrorCount(), errorsBefore + 1);
    }
    const std::vector<std::string> messages = sentMessages();
    const std::string missing = errHandler().formatMessage(215, "Missing");
    const auto reports = std::count_if(messages.begin(), messages.end(),
                                       [&](const std::string& m) { return m.find(missing) != std::string::npos; });
    EXPECT_EQ(reports, 1);
    const std::string expected = "Model/Pump\t2|" + missing;
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(expected) != std::string::npos;
    })) << expected;
    // The files together are module.c, each after the first behind the head.
    const std::string moduleC = dir.read("module.c");
    const std::string first = dir.read("module1.c");
    const std::string second = dir.read("module2.c");
    const std::string third = dir.read("module3.c");
    EXPECT_NE(first.find("\r\nLevel = 10;\r\n"), std::string::npos) << first;
    EXPECT_NE(second.find("// Label \x01Two    \r\nx = 1;\r\nSMissing = 2;\r\n"), std::string::npos) << second;
    const std::size_t head = second.find("\r\n// Label \x01Two");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(third.substr(0, head), second.substr(0, head));
    EXPECT_EQ(first + second.substr(head) + third.substr(head), moduleC);
}

TEST_F(UserCodeScan, AClosingBracketIsFoundPastQuotesAndNesting) {
    UserCodeTranslator translator;
    translator.addCode("a[b[\"]\\\"]\"]] + c[d");
    EXPECT_EQ(translator.findClosingBracket(1, "a"), 11U);
    EXPECT_EQ(translator.findClosingBracket(16, "c"), std::string::npos);
    EXPECT_TRUE(reported(177, "c"));
}

TEST(UserCodeText, PreprocessorBlocksAndMarkers) {
    struct Case {
        const char* code;
        std::size_t position;
        int outside;
    };
    const Case cases[] = {
        {"x $A", 2, 1},
        {"#if 0\r\n$A", 7, 0},
        {"#ifdef X\r\n$A", 10, 0},
        {"#ifndef X\r\n$A", 11, 0},
        {"#if 0\r\n#endif\r\n$A", 15, 1},
        {"#if 0\r\n#if 1\r\n#endif\r\n$A", 22, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isOutsidePreprocessorIf(c.code, c.position), c.outside) << c.code;
    }
    EXPECT_EQ(UserCodeTranslator::stripMarkers("a\xA7$b\xA7$\xA7"), "ab\xA7");
}

} // namespace

// The scan that reads the text once answers at every position as the look back from there does,
// also when it is asked again from an earlier position.
// The label scan answers what a look back from each position finds, also after a text that
// changed behind the last position asked, and after a lower position.
TEST(UserCodeText, TheLabelScanAnswersAsTheLookBack) {
    const auto lookBack = [](const std::string& text, std::size_t position) {
        return position == 0 ? std::string::npos : text.rfind(LabelScan::mark, position - 1);
    };
    std::string text = "// Label \x01"
                       "A\r\n$x = 1;\r\n// Label \x01"
                       "B\r\n$y = 2; $z = \"\x80\";\r\n$w";
    LabelScan rising;
    for (std::size_t position = 0; position <= text.size(); ++position) {
        EXPECT_EQ(rising.lastBefore(text, position), lookBack(text, position)) << position;
    }
    for (const std::size_t position : {std::size_t{20}, std::size_t{3}, text.size()}) {
        EXPECT_EQ(rising.lastBefore(text, position), lookBack(text, position)) << position;
    }
    // A block put in front of a statement behind the last label moves what follows it.
    LabelScan moved;
    const std::size_t statement = text.find("$y");
    EXPECT_EQ(moved.lastBefore(text, statement + 1), lookBack(text, statement + 1));
    text.insert(statement, "{ head; ");
    const std::size_t after = text.find("$z");
    EXPECT_EQ(moved.lastBefore(text, after), lookBack(text, after));
    // A label that the text no longer holds where it was found is looked for again.
    LabelScan gone;
    const std::size_t second = text.find("B\r\n");
    EXPECT_EQ(gone.lastBefore(text, second + 2), second - 1);
    text.erase(0, 3);
    EXPECT_EQ(gone.lastBefore(text, second + 2), lookBack(text, second + 2));
}

TEST(UserCodeText, TheCommentScanAnswersAsTheLookBack) {
    const std::string code = "/* a */ x = $b; // c $d\r\ny /*/ e $f */ $g ///* h\n/ /* i\n$j */ k //\n$l";
    CommentScan rising;
    for (std::size_t position = 0; position <= code.size(); ++position) {
        EXPECT_EQ(rising.isOutside(code, position), isOutsideComment(code, position)) << position;
    }
    for (const std::size_t position : {std::size_t{40}, std::size_t{3}, code.size()}) {
        EXPECT_EQ(rising.isOutside(code, position), isOutsideComment(code, position)) << position;
    }
}
