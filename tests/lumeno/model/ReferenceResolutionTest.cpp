// How a "$" reference of the model's code is resolved against the module tree: which module it
// means, whether it names an element, a method or a state machine, and the C text that stands for
// it, direct for a definition with one instance and through `_pMod` otherwise.

#include "lumeno/codegen/CommentText.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/UserCodeFixture.h"

namespace {

class ReferenceResolution : public UserCodeTree {};

std::string descriptor(const char* path, const char* element) {
    Modul* modul = runModel().root->findModulByPath(path);
    ModelElementTexts texts;
    return texts.descriptorAddress(*modul->findOwnElement(element), *modul);
}

TEST_F(ReferenceResolution, ModulPathsReachTheirModule) {
    const std::string level = data("Ctrl", "Level");
    const std::string speed = data("", "Speed");
    expectTranslations({
        // One instance: the element's own data; derived from, or two instances: the module structure.
        {"Ctrl", "a = $Level;", "a = (" + level + ");"},
        {"Base", "x = $Val;", "x = (*(_pMod->Val));"},
        {"Axis", "x = $Pos;", "x = (*(_pMod->Pos));"},
        {"Node", "x = $Val;", "x = (" + data("Node", "Val") + ");"},
        {"*SysIntern", "x = $Speed;", "x = (" + speed + ");"},
        // Outer steps.
        {"Sub", "x = $_\\Level;", "x = (" + level + ");"},
        {"Sub", "x = $_\\_\\Speed;", "x = (" + speed + ");"},
        {"Joint", "x = $_\\Pos;", "x = (*(((struct S_ModulAxis QL_MROM *)_pMod->_pMod.topmodul)->Pos));"},
        {"Sub", "x = $_\\_\\_\\Speed;", "x = S_\\_\\_\\Speed;", 1, "_\\"},
        // Sub-modules, the root and arrays.
        {"Ctrl", "x = $Sub.Val;", "x = (" + data("Ctrl.Sub", "Val") + ");"},
        {"Ctrl", "x = $Root.Speed;", "x = (" + speed + ");"},
        {"Axis", "x = $Root.Speed;", "x = (*(((struct S_ModulSystem QL_MROM *)&Root)->Speed));"},
        {"Ctrl", "x = $Root.Axis[1].Pos;", "x = (*(((struct S_ModulAxis*)getModulAxis(1))->Pos));"},
        {"Ctrl", "x = $Root.Axis[k].Pos;", "x = (*(((struct S_ModulAxis*)getModulAxis(k))->Pos));"},
        {"Ctrl", "x = $~Pos;", "x = (*(((struct S_ModulAxis*)getModulAxis(0))->Pos));"},
        {"Ctrl", "x = $Root.Ptr[1].Val;",
         "x = (*((short QL_MRAM *)((long)Pnt_Ptr[1].data+(long)(((CModulRemote QL_MROM "
         "*)Unbestimmte_Module[Pnt_Ptr[1].modIdx])->Val))));"},
        {"Ctrl", "x = $Root.Axis.Pos;", "x = SRoot.Axis.Pos;", 176, "Axis"},
        {"Ctrl", "x = $Root.Axis[5].Pos;", "x = SRoot.Axis[5].Pos;", 192, "Axis"},
        {"Axis", "x = $Root.Axis[1].Pos;", "x = SRoot.Axis[1].Pos;", 216, "Axis"},
        {"Ctrl", "x = $Root.Nope.Val;", "x = SRoot.Nope.Val;", 1, "Nope"},
        {"Ctrl", "x = $~Nowhere;", "x = S~Nowhere;", 3, "Nowhere"},
        // An independent module's element that no one uses is not there for other modules.
        {"Ctrl", "x = $Root.Node.Val;", "x = SRoot.Node.Val;", 191, "Val"},
        {"Ctrl", "x = $", "x = S", 203, ""},
    });
}

TEST_F(ReferenceResolution, PrefixesAndIndices) {
    const std::string level = data("Ctrl", "Level");
    const std::string address = descriptor("Ctrl", "Level");
    expectTranslations({
        {"Ctrl", "x = $*Level;", "x = " + address + ";"},
        {"Ctrl", "x = $>Level;", "x = ((short QL_MRAM *)(" + address + ")->act);"},
        {"Ctrl", "$#Level = 1;",
         "{ QL_DECL_KSML(DENum, def); QL_GET_KSML(DENum, ((CElement QL_MROM *)" + address +
             ")->def, def);(&QL_KSML(def)) = 1;}"},
        {"Ctrl", "x = $>#Level;", "x = S>#Level;", 179, "Elem Access"},
        {"Ctrl", "x = $#Level[1];", "x = S#Level[1];", 195, "Level"},
        {"Ctrl", "x = $Level[2];", "x = SLevel[2];", 118, "Level"},
        {"Ctrl", "x = $Arr[2;", "x = SArr[2;", 177, "Arr"},
        // The value token behind a copied index belongs to the array again, not to the index.
        {"Ctrl",
         "$Arr[$Idx] = \xA7"
         "AUTO;",
         "(" + data("Ctrl", "Arr") + "[(" + data("Ctrl", "Idx") + ")]) = MODES_AUTO;"},
    });
}

TEST_F(ReferenceResolution, StateMachinesAnswerTheirStateAndTestOne) {
    const std::string state = data("Ctrl", "Stat_Machine");
    expectTranslations({
        {"Ctrl", "x = $Machine^;", "x = (" + state + " & 0x7F);"},
        {"Ctrl", "x = $Machine^Running;", "x = (((" + state + " & 0x7F) == SM_CTRL_MACHINE_RUNNING) ? 1 : 0);"},
        {"Ctrl", "x = $Machine^Gone;", "x = SMachine^Gone;", 198, "Gone"},
        {"Ctrl", "x = $>Machine^Running;", "x = S>Machine^Running;", 197, "Statemachine"},
        {"Ctrl", "$Machine();", "CModulCtrl_executeStat_Machine();"},
    });
}

TEST_F(ReferenceResolution, MethodCallsTakeTheirModule) {
    expectTranslations({
        {"Ctrl", "$Start(x);", "CModulCtrl_Start(x);"},
        {"Ctrl", "$Start ();", "CModulCtrl_Start ();"},
        {"Axis", "$Move(1);", "CModulAxis_Move(_pMod, 1);"},
        {"Axis", "$Move( );", "CModulAxis_Move(_pMod );"},
        {"Ctrl", "$Root.Axis[1].Move(3);", "CModulAxis_Move(((struct S_ModulAxis*)getModulAxis(1)), 3);"},
        {"Ctrl", "p = $*Start;", "p = (&(CModulCtrl_Start));"},
        {"Ctrl", "$Cycle();", "SCycle();", 171, "Cycle"},
        {"Ctrl", "$Start;", "SStart;", 201, "Start"},
        {"Ctrl", "$#Start(x);", "S#Start(x);", 200, "Special access"},
        {"Ctrl", "$Root.Axis[1].Halt();", "SRoot.Axis[1].Halt();", 104, "Halt"},
    });
}

// The code of a sequence diagram has no source line of its own: its errors name the method.
TEST_F(ReferenceResolution, ErrorsInASequenceDiagramNameItsMethod) {
    auto* start = const_cast<Function*>(lookupModulDef("Ctrl")->findFunction("Start"));
    ASSERT_NE(start, nullptr);
    start->setKind(Function::sequenceDiagram);
    start->context = "SDL/MODULDEF/MODUL/ID Ctrl/SEQUENCEDIAGRAM";
    EXPECT_EQ(translate("Ctrl", "$Start;"), "SStart;");
    const std::string line = start->context + "\t" + errHandler().formatMessage(201, "Start");
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                            [&](const std::string& sent) { return sent.find(line) != std::string::npos; }));
}

TEST_F(ReferenceResolution, ANameThatIsNothingFailsUnlessThePreprocessorMayDropIt) {
    errHandler().setWarningLevel(1);
    expectTranslations({
        {"Ctrl", "$Nothing = 1;", "SNothing = 1;", 215, "Nothing"},
        {"Ctrl", "#if 0\r\n\t$Nothing = 1;\r\n#endif\r\n", "#if 0\r\n\t = 1;\r\n#endif\r\n"},
        {"Ctrl", "#if 0\r\n#endif\r\n$Nothing = 1;", "#if 0\r\n#endif\r\nSNothing = 1;", 215, "Nothing"},
    });
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(), [](const std::string& line) {
        return line.find("w: " + errHandler().formatMessage(215, "Nothing")) != std::string::npos;
    }));
}

// Code before every region label has no module to be resolved in.
TEST_F(ReferenceResolution, CodeOutsideARegionFails) {
    UserCodeTranslator translator;
    translator.setModel(&references);
    translator.addCode("x = $Level;\r\n// Label \x01NoSuchDef    \r\ny = $Level;");
    translator.translateSwitch();
    EXPECT_EQ(translator.code(), "x = SLevel;\r\n// Label \x01NoSuchDef    \r\ny = SLevel;");
    EXPECT_EQ(errors(), 2);
    EXPECT_TRUE(reported(203, ""));
}

// Only the label lines the writer writes are labels. A model text in the comment behind one may
// hold the euro sign, the label mark or a whole label line of another definition, and the model's
// code the label mark in a literal: the references behind them are still those of the definition
// the writer's label names, and the literal keeps its byte as an escape.
TEST_F(ReferenceResolution, OnlyTheWritersLabelLinesAreLabels) {
    const std::string info = "5 \x80 je Liter\r\n// Label \x01"
                             "Axis    \r\n\x01"
                             "Base */";
    CodeWriter writer(CodeWriter::Format{});
    writer.writeLabelLine("Ctrl");
    writer.writeModuleCode("// code of module \"" + commentLineText(info) + "\"\r\n");
    writer.writeModuleCode("static const char unit[] = \"\x80\x01\";\r\na = $Level;\r\n");
    UserCodeTranslator translator;
    translator.setModel(&references);
    translator.addCode(writer.moduleCode());
    translator.translateSwitch();
    EXPECT_EQ(errors(), 0);
    EXPECT_EQ(translator.code(), "// Label \x01"
                                 "Ctrl    \r\n// code of module \"5 \x80 je Liter // Label  Axis      Base * /\"\r\n"
                                 "static const char unit[] = \"\x80\\001\";\r\na = (" +
                                     data("Ctrl", "Level") + ");\r\n");
}

} // namespace

// A definition's code far longer than the runs it is translated in comes out as its statements
// would one by one, a "switch" and its "case"s across a run's length included, and an error deep
// in it names its own line.
TEST_F(ReferenceResolution, ALongBodyTranslatesAsItsStatementsOneByOne) {
    const std::string level = data("Ctrl", "Level");
    std::string code;
    std::string expected;
    constexpr int lines = 12000;
    constexpr int faultyLine = lines - 7;
    for (int i = 0; i < lines; ++i) {
        if (i == faultyLine) {
            code += "x = $Root.Nope.Val;\r\n";
            expected += "x = SRoot.Nope.Val;\r\n";
        } else if (i % 997 == 0) {
            code += "switch ($Level) {\r\n";
            expected += "switch ((" + level + ")) {\r\n";
        } else {
            code += "a = $Level;\r\n";
            expected += "a = (" + level + ");\r\n";
        }
    }
    ASSERT_GT(code.size(), 128U * 1024U);
    EXPECT_EQ(translate("Ctrl", code), expected);
    EXPECT_EQ(errors(), 1);
    // The label line is the first; the code's lines count from the second.
    const std::string place = "Zeile " + std::to_string(faultyLine + 2);
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                            [&](const std::string& line) { return line.find(place) != std::string::npos; }))
        << place;
}
