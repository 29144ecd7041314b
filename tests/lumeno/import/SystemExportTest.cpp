// The system pass of a target's export: the IO image's layout, dev_def.h, memio.dok, the global key
// table and the global elements, and the end of the pass when a file cannot be written.

#include "lumeno/import/SystemExport.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "fundel/Fundel.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(SystemExportLayout, DigitalAreasTakeABitEachAndAnalogValuesStartEven) {
    struct Case {
        int32_t outputs;
        int32_t inputs;
        IoLayout expected;
    };
    const Case cases[] = {
        {10, 3, {1, 3, 4}},
        {8, 9, {1, 2, 4}},
        {0, 0, {1, 1, 2}},
        {16, 8, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        const IoLayout layout = layoutIoImage(1, c.outputs, c.inputs);
        EXPECT_EQ(layout.digitalOutputs, c.expected.digitalOutputs) << c.outputs << "/" << c.inputs;
        EXPECT_EQ(layout.digitalInputs, c.expected.digitalInputs) << c.outputs << "/" << c.inputs;
        EXPECT_EQ(layout.analog, c.expected.analog) << c.outputs << "/" << c.inputs;
    }
    // The next target of the simulation export starts above the next thousand.
    EXPECT_EQ(nextSimulationTargetStart(2345), 3001);
    EXPECT_EQ(nextSimulationTargetStart(4), 1001);
}

class SystemExportTest : public targetfiles::TargetFilesTest {
protected:
    void SetUp() override {
        TargetFilesTest::SetUp();
        runModel().root = std::make_unique<Modul>("Root", nullptr);
        runModel().system = std::make_unique<PlugInSystem>(u"Anlage");
        systemTitle() = u"Anlage";
        systemSettings().setVersionText("1.2");
    }
    Modul& root() { return *runModel().root; }
};

TEST_F(SystemExportTest, ThePassWritesTheDeviceHeaderTheMemoryMapAndTheGlobalTables) {
    auto writer = openWriter({});
    SystemExport pass(*writer);
    ASSERT_TRUE(pass.exportSystem(root()));

    EXPECT_EQ(file("dev_def.h"), targetfiles::banner);
    const std::string columns = "\tElement\tIndex\tOffset\tLength/Bit\tDescription\tUnit/Selections\tFormat\r\n";
    // The five sections in their order, each under the column head.
    const std::string memio = dir.read("memio.dok");
    EXPECT_TRUE(memio.starts_with("Projekt: Anlage Version: 1.2\r\n\r\nIOs:" + columns)) << memio;
    std::size_t at = 0;
    for (const char* section : {"IOs:", "Flags:", "Parameter:", "Processdaten:", "Systemparameter:"}) {
        const std::size_t found = memio.find("\r\n\r\n" + std::string(section) + columns, at);
        ASSERT_NE(found, std::string::npos) << section << "\n" << memio;
        at = found + 1;
    }
    // Without key actions the table has its one empty row; without global elements the pointer is NULL.
    EXPECT_NE(writer->visCode().find("// AKeyGlobal\r\nQL_CONST CAKeyGlobal QL_MROM AKeyGlobal_tab[] = {\r\n"
                                     "{NULL, 0, 0, NULL},\r\n};\r\n// End of AKeyGlobal\r\n"),
              std::string::npos)
        << writer->visCode();
    EXPECT_NE(
        writer->sections().eldef.find("// Global elements\r\nQL_CONST CElement QL_MROM* globalElems = NULL;\r\n\r\n"),
        std::string::npos);
    // The IO image is laid out for the assigns' rows.
    EXPECT_EQ(writer->ioTables().doByte, 1);
    EXPECT_EQ(writer->ioTables().ioByteOffset, 2);
    // The preserve tables go into the project folder.
    for (const char* name : {"preservePar.c", "preserveSys.c", "preserveProc.c"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / name)) << name;
    }
    EXPECT_NE(dir.read("Common.log").find("Common: Factory: CreateSystem: Ctr-Export "), std::string::npos);
}

// A device header that cannot be written ends the pass: no memory map and no key table follow.
TEST_F(SystemExportTest, AnUnwritableDeviceHeaderEndsThePass) {
    auto writer = openWriter({});
    std::filesystem::create_directory(dir / "dev_def.h");
    SystemExport pass(*writer);
    EXPECT_FALSE(pass.exportSystem(root()));
    EXPECT_TRUE(reportedUnwritten("dev_def.h"));
    EXPECT_FALSE(std::filesystem::exists(dir / "memio.dok"));
    EXPECT_EQ(writer->visCode().find("AKeyGlobal_tab"), std::string::npos);
}

TEST_F(SystemExportTest, AnUnwritableMemoryMapEndsThePassAfterThePreserveTables) {
    auto writer = openWriter({});
    std::filesystem::create_directory(dir / "memio.dok");
    SystemExport pass(*writer);
    EXPECT_FALSE(pass.exportSystem(root()));
    EXPECT_TRUE(reportedUnwritten("memio.dok"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "preservePar.c"));
    EXPECT_EQ(writer->visCode().find("AKeyGlobal_tab"), std::string::npos);
}

// In the simulation export the modules left for last follow the memory map one by one, each with its
// digital outputs from above the next thousand, its inputs and analog values after them; outside
// the simulation export none is taken.
TEST_F(SystemExportTest, TheSimulationExportGivesEachModuleLeftForLastAnIoImageOfItsOwn) {
    assignState().doutCount = 10;
    assignState().dinCount = 3;
    Modul* first = root().appendChild(std::make_unique<Modul>("First", &root()));
    Modul* second = root().appendChild(std::make_unique<Modul>("Second", &root()));

    struct Seen {
        Modul* modul;
        int32_t doByte;
        int32_t doBit;
        int32_t diByte;
        int32_t analog;
        bool memioWritten;
    };
    for (const bool simulation : {false, true}) {
        SCOPED_TRACE(simulation);
        auto writer = openWriter({});
        writer->setSimulationExport(simulation);
        std::vector<Modul*> left{first, second};
        std::vector<Seen> seen;
        bool moduleTablesWritten = false;
        SystemExport pass(*writer);
        pass.writeModuleTables = [&](Modul&) {
            moduleTablesWritten = true;
            // The target's analog values end at byte 2345.
            writer->ioTables().ioByteOffset = 2345;
        };
        pass.nextSimulationTarget = [&left]() -> Modul* {
            if (left.empty()) {
                return nullptr;
            }
            Modul* next = left.front();
            left.erase(left.begin());
            return next;
        };
        pass.writeSimulationTarget = [&](Modul& target) {
            IoTables& io = writer->ioTables();
            seen.push_back({&target, io.doByte, io.doBit, io.diByte, io.ioByteOffset,
                            std::filesystem::is_regular_file(dir / "memio.dok")});
            io.doBit = 5;
            io.ioByteOffset += 10;
        };
        ASSERT_TRUE(pass.exportSystem(root()));
        EXPECT_TRUE(moduleTablesWritten);
        if (!simulation) {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(left.size(), 2u);
            continue;
        }
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].modul, first);
        EXPECT_EQ(seen[0].doByte, 3001);
        EXPECT_EQ(seen[0].diByte, 3003);
        EXPECT_EQ(seen[0].analog, 3004);
        EXPECT_EQ(seen[1].modul, second);
        EXPECT_EQ(seen[1].doByte, 4001);
        EXPECT_EQ(seen[1].diByte, 4003);
        EXPECT_EQ(seen[1].analog, 4004);
        EXPECT_TRUE(seen[0].memioWritten);
        // Each starts its digital bits afresh.
        EXPECT_EQ(seen[1].doBit, 0);
    }
}

// A target below the root that is not independent points its module system to the root's
// "GloSysInfo": the pass writes that module's element tables before the target's data and its data
// after the memory map, and module.h declares the pointer. The root and an independent target have
// a module system of their own.
TEST_F(SystemExportTest, ATargetBelowTheRootPointsItsModuleSystemToTheSystemInformation) {
    Modul* unit = root().appendChild(std::make_unique<Modul>("Unit", &root()));
    unit->smType = 2;
    Modul* alone = root().appendChild(std::make_unique<Modul>("Alone", &root()));
    alone->smType = 1;
    Modul* sysInfo = root().appendChild(std::make_unique<Modul>("GloSysInfo", &root()));
    sysInfo->smType = 13;
    struct Case {
        Modul* target;
        bool pointsToSysInfo;
    };
    for (const Case& c : {Case{unit, true}, Case{alone, false}, Case{&root(), false}}) {
        SCOPED_TRACE(c.target->getName());
        auto writer = openWriter({});
        std::vector<std::string> steps;
        SystemExport pass(*writer);
        pass.writeModuleTables = [&](Modul&) { steps.push_back("module tables"); };
        pass.writeSystemInfoTables = [&](Modul& written) {
            EXPECT_EQ(&written, sysInfo);
            steps.push_back("system information tables");
        };
        pass.writeSystemInfoData = [&](Modul& written) {
            EXPECT_EQ(&written, sysInfo);
            EXPECT_TRUE(std::filesystem::is_regular_file(dir / "memio.dok"));
            steps.push_back("system information data");
        };
        ASSERT_TRUE(pass.exportSystem(*c.target));
        const std::string moduleH(FDgetFileText(writer->file(CodeWriter::moduleHFile)));
        if (c.pointsToSysInfo) {
            EXPECT_EQ(steps, (std::vector<std::string>{"system information tables", "module tables",
                                                       "system information data"}));
            EXPECT_NE(moduleH.find("struct S_ModulSystem\r\n{\r\nCModul _pMod;\r\n\r\n"
                                   "\tstruct S_ModulSysInfo *p" +
                                   sysInfo->getCName() + ";\r\n};\r\n"),
                      std::string::npos)
                << moduleH;
        } else {
            EXPECT_EQ(steps, std::vector<std::string>{"module tables"});
            EXPECT_EQ(moduleH.find("S_ModulSysInfo"), std::string::npos) << moduleH;
        }
    }
}

// The system elements' values come from the PC: none writes a constant for the controller, and the
// table of global elements points to none, as a valid C initialiser.
TEST_F(SystemExportTest, TheSystemElementsWriteNoConstantsAndTheTablePointsToNone) {
    auto writer = openWriter({});
    writer->lastElementRecord = "&_Pump_Mode";
    SystemExport pass(*writer);
    ASSERT_TRUE(pass.exportSystem(root()));
    const std::string eldef = writer->sections().eldef;
    const std::size_t global = eldef.find("// Global elements\r\n");
    ASSERT_NE(global, std::string::npos) << eldef;
    EXPECT_EQ(eldef.substr(global), "// Global elements\r\nQL_CONST CElement QL_MROM* globalElems = NULL;\r\n\r\n");
    // The chain of the global elements starts afresh.
    EXPECT_EQ(writer->lastElementRecord, "NULL");
    for (Element* element : runModel().system->globalElements()) {
        std::string name = "NULL";
        element->writeCConst(writer.get(), name, 0, 1);
        EXPECT_EQ(name, "NULL");
    }
}

} // namespace
