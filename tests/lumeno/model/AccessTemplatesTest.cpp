// The statement around a reference decides how the element is read or written: IO elements through
// the run-time's functions, strings through copies, events and RTOS objects through their calls,
// and a written communication element passes its new value on for each of its events.

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/model/UserCodeFixture.h"

#include <memory>

namespace {

class AccessTemplates : public UserCodeTree {};

TEST_F(AccessTemplates, IoElementsAreReadAndWrittenThroughTheRunTime) {
    const std::string out = data("Ctrl", "Out");
    const std::string counter = data("Ctrl", "Cnt");
    const std::string input = data("Ctrl", "Din");
    expectTranslations({
        {"Ctrl", "++$Out;", "  {do_test(" + out + ");do_write(" + out + ", do_test(" + out + ") + 1);}"},
        {"Ctrl", "x;\r\n\t--$Out;",
         "x;\r\n\t  {do_test(" + out + ");do_write(" + out + ", do_test(" + out + ") - 1);}"},
        {"Ctrl", "$Out++;", "do_write(" + out + ", do_test(" + out + ") + 1);"},
        {"Ctrl", "$Cnt = 5;", "cnt_writeP(" + counter + ", 5);"},
        {"Ctrl", "$Cnt |= 4;", "cnt_writeP(" + counter + ", cnt_read(" + counter + ") | (4));"},
        {"Ctrl", "$Cnt <<= 1;", "cnt_writeP(" + counter + ", cnt_read(" + counter + ") << (1));"},
        {"Ctrl", "if ($Din == 1) x;", "if (di_test(" + input + ") == 1) x;"},
        {"Ctrl", "if ($Cnt <= 1) x;", "if (cnt_read(" + counter + ") <= 1) x;"},
        {"Ctrl", "$Din = 1;", "SDin = 1;", 184, "Din"},
        {"Ctrl", "$Din++;", "SDin++;", 184, "Din"},
    });
}

TEST_F(AccessTemplates, StringsAreCopied) {
    const std::string label = "(" + data("Ctrl", "Label") + ")";
    expectTranslations({
        {"Ctrl", "$Label = t;", "QL_strcpy(" + label + ", t);"},
        {"Ctrl", "$Label += t;", "QL_strcat(" + label + ", t);"},
        {"Ctrl", "strcpy($Label, t);", "strcpy(" + label + ", t);"},
        {"Ctrl", "x = $Label[2];", "x = (" + data("Ctrl", "Label") + "[2]);"},
        {"Ctrl", "$Label -= t;", "SLabel -= t;", 202, "Label"},
        {"Ctrl", "$Label++;", "SLabel++;", 202, "Label"},
    });
}

// A written reference whose statement has no end before the text ends changes nothing.
TEST_F(AccessTemplates, AWriteWithoutItsSemicolonChangesNothing) {
    expectTranslations({
        {"Ctrl", "$Cnt = 5", "SCnt = 5", 203, "Cnt"},
        {"Ctrl", "$Com = 5", "SCom = 5", 203, "Com"},
        {"Ctrl", "$Label = t", "SLabel = t", 203, "Label"},
    });
    EXPECT_EQ(translated.find('{'), std::string::npos);
}

TEST_F(AccessTemplates, EventsAndRtosObjectsTakeTheirCalls) {
    const std::string event = data("Ctrl", "Ev");
    const std::string selection = data("Ctrl", "Sel");
    const std::string sema = data("Ctrl", "Sema");
    expectTranslations({
        {"Ctrl", "$Ev<PUT,3>;", "QLEvtPutLong(&(" + event + "),3);"},
        {"Ctrl", "x = $Ev<GET>;", "x = QLEvtGetLong(&(" + event + "));"},
        {"Ctrl", "x = $Sel<TEST>;", "x = QLEvtStatByte(&(" + selection + "));"},
        {"Ctrl", "$Ev;", "SEv;", 187, "Ev"},
        {"Ctrl", "$Ev<WAIT>;", "SEv<WAIT>;", 187, "Ev"},
        {"Ctrl", "$Ev<PUT,1;}>;", "SEv<PUT,1;}>;", 187, "Ev"},
        {"Ctrl", "$Sema<WAIT>;", "QLSemaWait(" + sema + ");"},
        {"Ctrl", "$Sema<WAIT10>;", "QLSemaWaitT(" + sema + ", 10);"},
        {"Ctrl", "$Sema<PUT>;", "QLSemaPut(" + sema + ");"},
        {"Ctrl", "$Sema<WAITx>;", "SSema<WAITx>;", 186, "Sema"},
        {"Ctrl", "$Sema;", "SSema;", 186, "Sema"},
        {"Ctrl", "$Level<GET>;", "SLevel<GET>;", 185, "Level"},
    });
}

// Com has the events 1 and 3: a write is followed by one call per event, in ascending order, and
// the statement is enclosed in braces.
TEST_F(AccessTemplates, AWrittenCommunicationElementPassesItsValueOn) {
    const std::string com = "(" + data("Ctrl", "Com") + ")";
    const std::string call = "Short(0, -1, " + com + ");";
    expectTranslations({
        {"Ctrl", "$Com = 5;", "{" + com + " = 5; QLWrEvt1" + call + " QLWrEvt3" + call + "}"},
        {"Ctrl", "x = $Com;", "x = " + com + ";"},
    });
}

// The simulation's calls name the node of the writing module first.
TEST_F(AccessTemplates, TheSimulationsCallsNameTheWritingModulesNodeFirst) {
    CodeWriter simulation;
    simulation.setSimulationExport(true);
    sourceMap = &simulation;
    const std::string com = "(" + data("Ctrl", "Com") + ")";
    const std::string call = "Short(Ctrl._pMod.NodeID, 0, -1, " + com + ");";
    expectTranslations({{"Ctrl", "$Com = 5;", "{" + com + " = 5; QLWrEvt1" + call + " QLWrEvt3" + call + "}"}});
}

// Once the element-index export has numbered the element, the calls name it by that number.
TEST_F(AccessTemplates, AWrittenCommunicationElementIsNamedByItsElementIndex) {
    at("Ctrl")->findOwnElement("Com")->storeElIdx(7);
    const std::string com = "(" + data("Ctrl", "Com") + ")";
    const std::string call = "Short(0, 7, " + com + ");";
    expectTranslations({{"Ctrl", "$Com = 5;", "{" + com + " = 5; QLWrEvt1" + call + " QLWrEvt3" + call + "}"}});
}

// "@" is for SDO elements only: any other element is warned about and read as it is.
TEST_F(AccessTemplates, SdoAccessOnAnOrdinaryElementIsWarnedAbout) {
    errHandler().setWarningLevel(1);
    expectTranslations({{"Ctrl", "x = $@Level;", "x = (" + data("Ctrl", "Level") + ");"}});
    EXPECT_TRUE(std::any_of(lineSink->toolLines.begin(), lineSink->toolLines.end(), [](const std::string& line) {
        return line.find("w: " + errHandler().formatMessage(193, "Level")) != std::string::npos;
    }));
}

// An object that the bus reaches by SDO only is read through the run-time's SDO read and written
// locally, then sent, in braces; a write without its end changes nothing.
TEST_F(AccessTemplates, SdoOnlyElementsAreReadAndWrittenOverTheBus) {
    Element* level = at("Ctrl")->findOwnElement("Level");
    level->getAssign()->setCanOpenEntry(std::make_unique<CanOpenEntry>());
    ASSERT_TRUE(level->isCanOpenSdoOnly());
    const std::string read = translate("Ctrl", "x = $@Level;");
    EXPECT_TRUE(read.starts_with("x = (*(unsigned char QL_MRAM *)QLrdCANOPEN(")) << read;
    EXPECT_NE(read.find("Level_idxSDO, "), std::string::npos) << read;
    EXPECT_TRUE(read.ends_with(", 2));")) << read;
    const std::string write = translate("Ctrl", "\r\n$@Level = 5;");
    EXPECT_TRUE(write.starts_with("\r\n{(")) << write;
    EXPECT_NE(write.find(" = 5; QLwrCANOPEN("), std::string::npos) << write;
    EXPECT_NE(write.find("Level_subidxSDO, (void*)&"), std::string::npos) << write;
    EXPECT_TRUE(write.ends_with(", 2);}")) << write;
    EXPECT_EQ(errors(), 0);
    caseNumber = 2;
    expectTranslations({{"Ctrl", "$@Level = 5", "S@Level = 5", 203, "Level"}});
}

} // namespace
