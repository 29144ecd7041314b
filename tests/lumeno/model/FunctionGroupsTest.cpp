/*
 * Checks the functions that belong to a module definition, from reading their attributes to the
 * declarations written out for all definitions. A FunctionList owns a chain of Function objects
 * and may itself be followed by further lists, so a lookup can run on from one group into the
 * next. Code given to a list is split at a marker: the part before it becomes declarations and the
 * part behind it stays as the group's code. Ownership moves through unique_ptr when functions and
 * lists are added or unlinked.
 */
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Held as a std::string so that the cases can join it to literals with +.
const std::string marker(endOfDefinitionMarker);

// Gives the names in chain order and stays within this one group.
std::vector<std::string> namesOf(const FunctionList& group) {
    std::vector<std::string> names;
    for (const Function* f = group.getFirstFunction(); f; f = f->getNext()) {
        names.push_back(f->name);
    }
    return names;
}

// Makes a function that is in no chain yet; passing it to addFunction hands over its ownership.
std::unique_ptr<Function> function(const std::string& name, const std::string& typ = "PERM", int16_t kind = 3) {
    auto made = std::make_unique<Function>();
    made->name = name;
    made->typ = typ;
    made->setKind(kind);
    return made;
}

TEST(FunctionGroups, AttributesKeepWhatTheyAreGivenButAnEmptyArgumentList) {
    struct Case {
        const char* args;
        const char* stored;
    };
    // Parentheses with nothing but blanks or tabs between them become "(void)". The empty text has
    // no parentheses and stays empty.
    const Case cases[] = {
        {"()", "(void)"},     {"( )", "(void)"}, {"(  \t )", "(void)"}, {"(int a, int b)", "(int a, int b)"},
        {"(void)", "(void)"}, {"", ""},
    };
    for (const Case& c : cases) {
        Function f;
        EXPECT_EQ(f.setAttribute("ARGS", c.args), 0);
        EXPECT_EQ(f.args, c.stored) << c.args;
    }
    Function f;
    EXPECT_EQ(f.typ, "PERM") << "a function without TYP runs in the permanent task";
    f.setAttribute("NAME", "Start");
    f.setAttribute("RET", "short");
    f.setAttribute("DESC", "Startet");
    f.setAttribute("TYP", "LOCAL");
    f.setAttribute("DID", "7");
    // Joined with bars, one comparison also shows a value that ended up in the wrong field.
    EXPECT_EQ(f.name + "|" + f.ret + "|" + f.desc + "|" + f.typ, "Start|short|Startet|LOCAL");
}

TEST(FunctionGroups, IndentedCodeGetsCrLfAndTabsOnEveryLineButAfterTheLast) {
    Function f;
    f.setIndent(2);
    // The break after "b;" ends the text and does not start another line, so no tabs follow it.
    f.appendCodeIndented("a;\nb;\n");
    EXPECT_EQ(f.getCode(), "\t\ta;\r\n\t\tb;\r\n");
    Function plain;
    // A line that already ends in CR LF must not get a second CR.
    plain.appendCodeIndented("x\r\ny\n");
    EXPECT_EQ(plain.getCode(), "x\r\ny\r\n");
}

// For tests that need the run's line sink or its list of definitions; the plain TEST cases build
// their objects on their own.
class FunctionGroupsRun : public RunTest {};

// Only the comment mark that the marker stands behind goes with it; a marker behind anything else
// takes nothing of its line and is reported with the line, where the code stands.
TEST_F(FunctionGroupsRun, GroupCodeSplitsDeclarationsAtTheFirstMarker) {
    struct Case {
        const char* name;
        std::string code;
        std::string declarations;
        std::string groupCode;
        std::string warning; // empty: none
    };
    // The line number is fixed in this text, so a case that expects the warning has to put its
    // marker on the second line.
    const std::string noMark = "\tw: line 2 of the code: " + marker + " stands behind no comment mark (\"// \"): ";
    // In the first case the comment mark and the marker go, which leaves "int a;" with its break
    // as declarations, followed by two CR LF. The code begins with the break behind the marker.
    // Line breaks in the code become CR LF, while those within the declarations stay as they were
    // given. Without a marker the whole text is code and the declarations are empty.
    const Case cases[] = {
        {"line comment before the marker", "int a;\n// " + marker + "\nint f(void);\n", "int a;\n\r\n\r\n",
         "\r\nint f(void);\r\n", ""},
        {"line comment without a blank", "int a;\r\n//" + marker + "\r\nint f(void);\r\n", "int a;\r\n\r\n\r\n",
         "\r\nint f(void);\r\n", ""},
        {"indented line comment", "int a;\n\t//\t" + marker + "\nx", "int a;\n\t\r\n\r\n", "\r\nx", ""},
        {"block comment around the marker", "int a;\n/* " + marker + " */\nx", "int a;\n\r\n\r\n", "\r\nx", ""},
        {"code behind the comment", "int a; // " + marker + "\nx", "int a; \r\n\r\n", "\r\nx", ""},
        {"no marker", "int a;\n", "", "int a;\r\n", ""},
        {"second marker stays in the code", "a;// " + marker + "b" + marker, "a;\r\n\r\n", "b" + marker, ""},
        {"marker alone on its line", "int a;\n" + marker + "\nx", "int a;\n\r\n\r\n", "\r\nx",
         noMark + "\"" + marker + "\""},
        {"marker behind code", "int a;\nint b; " + marker + "\nx", "int a;\nint b; \r\n\r\n", "\r\nx",
         noMark + "\"int b; " + marker + "\""},
        {"block comment left open", "int a;\n/* " + marker + "\nx */", "int a;\n/* \r\n\r\n", "\r\nx */",
         noMark + "\"/* " + marker + "\""},
    };
    for (const Case& c : cases) {
        // The sink outlives a single case, and the warnings are compared as a complete list.
        lineSink->clear();
        const CaseRun caseRun(lineSink);
        FunctionList group;
        // The second argument is the place of the code, and the warning repeats it unchanged, tab
        // included.
        group.addCode(c.code, "src\tSDL/FUNCTION/DID 4/");
        EXPECT_EQ(group.getDeclarations(), c.declarations) << c.name;
        EXPECT_EQ(group.getCode(), c.groupCode) << c.name;
        if (c.warning.empty()) {
            EXPECT_TRUE(lineSink->toolLines.empty()) << c.name << ": " << testing::PrintToString(lineSink->toolLines);
        } else {
            EXPECT_EQ(lineSink->toolLines,
                      std::vector<std::string>{"[COMMON.WARN]\tsrc\tSDL/FUNCTION/DID 4/" + c.warning + "\r\n"})
                << c.name;
        }
    }
}

TEST(FunctionGroups, ModuleParameterGoesFirstIntoTheArguments) {
    const std::string p = "QL_CONST struct S_ModulPump QL_MROM *_pMod";
    struct Case {
        const char* args;
        std::string result;
    };
    // "(void)" is replaced, while other arguments are kept behind the new one. "(void *data)" only
    // begins like the empty list and keeps its argument. M_D_SCR_KV is joined with a blank and no
    // comma. "(PumpData d)", which contains the module's name, and texts without a closed pair of
    // parentheses are left alone.
    const Case cases[] = {
        {"(void)", "(" + p + ")"},
        {"(short a)", "(" + p + ",short a)"},
        {"(void *data)", "(" + p + ",void *data)"},
        {"(M_D_SCR_KV k)", "(" + p + " M_D_SCR_KV k)"},
        {"(PumpData d)", "(PumpData d)"},
        {"void", "void"},
        {"(void", "(void"},
    };
    for (const Case& c : cases) {
        Function f;
        f.args = c.args;
        f.addModulParameter("Pump");
        EXPECT_EQ(f.args, c.result) << c.args;
        // Calling it again must not add the parameter twice.
        f.addModulParameter("Pump");
        EXPECT_EQ(f.args, c.result) << "a second call: " << c.args;
    }
    Function unnamed;
    unnamed.args = "(void)";
    // Without a module name there is no struct to point to, so the arguments stay as they are.
    unnamed.addModulParameter("");
    EXPECT_EQ(unnamed.args, "(void)");
}

TEST(FunctionGroups, CNameCarriesTheTypOfATaskOnly) {
    struct Case {
        const char* typ;
        const char* cName;
    };
    // The name is put together from CModul, the module, the function and, for PERM and INIT only,
    // the typ. Start in Pump with PERM gives CModulPump_Start_PERM.
    const Case cases[] = {{"PERM", "CModulPump_Start_PERM"}, {"INIT", "CModulPump_Start_INIT"},
                          {"LOCAL", "CModulPump_Start"},     {"lokal", "CModulPump_Start"},
                          {"Public", "CModulPump_Start"},    {"signal", "CModulPump_Start"},
                          {"", "CModulPump_Start"}};
    for (const Case& c : cases) {
        EXPECT_EQ(function("Start", c.typ)->makeCName("Pump"), c.cName) << c.typ;
    }
}

TEST(FunctionGroups, CopyTakesTextsAndMarksButNeitherCNameNorChainNorDepth) {
    Function f;
    f.name = "Start";
    f.typ = "LOCAL";
    f.ret = "void";
    f.args = "(void)";
    f.desc = "d";
    f.headerComment = "/* */";
    f.context = "ctx";
    f.cName = "CModulPump_Start";
    f.setKind(Function::cFunction);
    f.setIndent(1);
    f.appendCodeRaw("{}");
    f.addLocalVariable("int t;");
    f.inherited = true;
    f.needsFunctionPointer = true;
    f.translated = true;
    f.derivationDepth = 2;
    // A successor is set on purpose, since otherwise the null check on the copy's chain would
    // prove nothing.
    f.setNext(std::make_unique<Function>());
    const std::unique_ptr<Function> copied = f.copy();
    EXPECT_EQ(copied->name + copied->typ + copied->ret + copied->args + copied->desc + copied->headerComment +
                  copied->context + copied->getCode(),
              "StartLOCALvoid(void)d/* */ctx{}");
    EXPECT_EQ(copied->getKind(), Function::cFunction);
    EXPECT_EQ(copied->getIndent(), 1);
    // The queued local variable travels with the copy.
    EXPECT_EQ(copied->queuedCount(), 1u);
    EXPECT_TRUE(copied->inherited && copied->needsFunctionPointer && copied->translated);
    EXPECT_EQ(copied->cName, "");
    EXPECT_EQ(copied->getNext(), nullptr);
    EXPECT_EQ(copied->derivationDepth, 0);
}

TEST(FunctionGroups, LookupsWalkTheGroupThenTheFollowingGroups) {
    FunctionList first;
    first.lang = "C";
    first.addFunction(function("a", "PERM"));
    first.addFunction(function("b", "LOCAL", 1));
    auto second = std::make_unique<FunctionList>();
    second->lang = "ST";
    second->addFunction(function("c", "INIT"));
    second->addFunction(function("a", "PERM", 1));
    // Taken before the move, after which second is empty.
    FunctionList* st = second.get();
    first.setNext(std::move(second));

    EXPECT_EQ(first.findFunction("c")->typ, "INIT");
    EXPECT_EQ(first.findFunction("z"), nullptr);
    EXPECT_EQ(first.findFunctionByTyp("INIT", false)->name, "c");
    // With true the search passes over the PERM function a and returns b, whose typ is LOCAL.
    EXPECT_EQ(first.findFunctionByTyp("PERM", true)->name, "b");
    EXPECT_EQ(first.findByLang("ST"), st);
    EXPECT_EQ(first.findByLang("X"), nullptr);
    // The counts by kind span both groups: a and c have kind 3, b and the second a have kind 1.
    EXPECT_EQ(first.countFunctions(3), 2);
    EXPECT_EQ(first.countFunctions(1), 2);
    EXPECT_EQ(first.findByName("b")->name, "a") << "the function before it";
    EXPECT_EQ(first.findByName("a"), nullptr) << "the group's first has none before it";
    // The function comes back to the caller, cut off from its successor; b stays chained in the
    // group.
    const std::unique_ptr<Function> taken = first.unlink(first.findFunction("a"));
    EXPECT_EQ(namesOf(first), std::vector<std::string>{"b"});
    EXPECT_EQ(taken->getNext(), nullptr);
}

TEST(FunctionGroups, GroupCopyKeepsLanguageContextAndMarkWithABlankCode) {
    FunctionList source;
    source.lang = "ST";
    source.context = "ctx";
    source.codeTaken = true;
    // Code and a function are given to the source so that the copy can be seen to leave both
    // behind.
    source.addCode("x := 1;");
    source.addFunction(function("a"));
    const FunctionList copied(source);
    EXPECT_EQ(copied.lang, "ST");
    EXPECT_EQ(copied.context, "ctx");
    EXPECT_TRUE(copied.codeTaken);
    EXPECT_EQ(copied.getCode(), " ");
    EXPECT_EQ(copied.getFirstFunction(), nullptr);
    EXPECT_EQ(copied.getNext(), nullptr);
}

TEST_F(FunctionGroupsRun, BannerNamesTheDefinitionAndItsInfo) {
    ModulDef* def = newModulDef("Pump", "Pumpe");
    Function f;
    f.setHeaderComment(*def);
    // The opening line is a slash and 56 stars, the closing one a blank, 56 stars and a slash.
    const std::string stars(56, '*');
    EXPECT_EQ(f.headerComment,
              "\r\n\r\n\r\n/" + stars + "\r\n * Function / Method: Pump\r\n * \r\n * Pumpe\r\n " + stars + "/");
}

TEST_F(FunctionGroupsRun, DeclarationsOfEveryGroupAndDefinitionInOrder) {
    ModulDef* pump = newModulDef("Pump", "");
    ModulDef* tank = newModulDef("Tank", "");
    // Two groups go to Pump and one to Tank, so the order within a definition and the order
    // between definitions both show in the result.
    for (const auto& [def, text] : {std::pair{pump, "p1;"}, std::pair{pump, "p2;"}, std::pair{tank, "t1;"}}) {
        auto group = std::make_unique<FunctionList>();
        group->addCode(std::string(text) + "// " + marker);
        def->addFunctionList(std::move(group));
    }
    // Adding the list also sets its link back to the definition.
    EXPECT_EQ(pump->getFirstFunctionList()->owner, pump);
    std::string file;
    modulDefList()->writeFunctionDeclarations(file);
    EXPECT_EQ(file, "p1;\r\n\r\np2;\r\n\r\nt1;\r\n\r\n");
}

} // namespace
