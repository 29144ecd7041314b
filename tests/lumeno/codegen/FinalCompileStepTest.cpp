// The final step of a target: every file gets its parts in one fixed order, the text files are
// written only when both could be opened, and the step's edges (empty tables, no texts, no
// database rows, data segments off) leave files that still hold what the controller reads.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/IoTables.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace std::string_literals;
using targetfiles::filesIn;

namespace {

// Fills a CodeWriter, lets it finish a target and reads the written files back as text. openWriter
// supplies the writer, fill gives its sections recognisable content and inOrder checks that the
// expected parts follow each other. Two of the tests never call finishTargetFiles themselves: they
// read the files after the writer's scope has closed, so the inner blocks must stay. The last test
// calls it directly to see its result when a text file cannot be opened.
class FinalCompileStep : public targetfiles::TargetFilesTest {};

// Whether the parts stand in the text in this order, each behind the one before.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
    // Each search starts behind the previous hit, so a part listed twice must occur twice. In
    // "abab" the parts ab, ab are found at 0 and 2; a third ab fails with byte 4.
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        if (found == std::string::npos) {
            return ::testing::AssertionFailure() << "\"" << part << "\" not found behind byte " << at << " of\n"
                                                 << text;
        }
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

// A writer that got something for every section the final step writes.
void fill(CodeWriter& writer) {
    writer.addElementPtrTable("int modulePointers;\r\n");
    writer.addElementDefs("int moduleDefinitions;\r\n");
    writer.flushElementDefs();
    writer.addFuncPtrCode("int (*functionPointer)(void);\r\n");
    writer.addEldefCode("int eldef;\r\n");
    writer.addModuleData("int moduleData;\r\n");
    writer.addVisCode("int vis;\r\n");
    writer.addModulDefCode("int modulDef;\r\n");
    writer.addHmiCode("int hmi;\r\n");
    writer.addUndeterminedModule("Pump");
    // The last argument decides the side of the dividing comment in InitFlag: Sent with true
    // stands before it, Kept with false behind it.
    writer.addFlagInit("1", "Sent", true);
    writer.addFlagInit("2", "Kept", false);
    writer.addParamInit("3", "Level");
    writer.addProcInit("4", "Count");
    writer.addSystemInit("5", "Mode");
    writer.addKaliMember("Gain");
    // This one row is enough to make DatenbankElemente appear in source.c; a writer without rows
    // leaves the table out, as the edge cases check.
    writer.getEmbDatabaseList().addElement(1, "&Level", 7);
    IoTables& io = writer.ioTables();
    // The row text and its count are separate fields, so both are set here to agree on one row.
    io[IoTables::di].rows += "\t{1,2,3,4},\r\n";
    io[IoTables::di].count = 1;
    io.addSemaphoreCode("Door", "hDoor", 26, "DoorFlag");
}

TEST_F(FinalCompileStep, EveryFileTakesItsPartsInTheOrderOfTheStep) {
    {
        CodeWriter::Format format;
        format.hmiAttributes = true;
        const auto writer = openWriter(format);
        fill(*writer);
    }
    // The two section texts form one expected part, so nothing may come between the pointers and
    // the definitions. The other parts may have text between them.
    EXPECT_TRUE(inOrder(file("module.h"),
                        {"#ifndef _modul_h_", "Global definitions of the function definition segments",
                         "short doACNPROC(short fnr);", "Definitions of modules",
                         "int modulePointers;\r\nint moduleDefinitions;\r\n", "int (*functionPointer)(void);\r\n"}));
    // inOrder leaves text behind its last part unchecked, so the end of the file is compared
    // separately: the pack end and the guard must come last.
    EXPECT_TRUE(
        file("module.h").ends_with("int (*functionPointer)(void);\r\n\r\nQL_PACK_END\r\n#endif //_modul_h_\r\n"));
    // The hex escape ends at the asterisk, which is no hex digit, so it yields a single byte of
    // value 1.
    EXPECT_TRUE(inOrder(file("module.c"), {"// Label \x01*SysIntern    \r\n", "saveNonval", "RemanentArray",
                                           "QlSurEnBuf1", "QL_Global_wstr3", "restoreNonval", "InitSemaphore",
                                           "PermSemaphore", "doACNPROC", "//  End "}));
    // The bracket in each table name matters: tab_e_di[] cannot match inside tab_e_dip[]. The
    // parameter, process and system tables end in a checksum row of 0, while InitFlag ends after
    // its last flag.
    EXPECT_TRUE(inOrder(file("project.tio"),
                        {"#include <ctr_him.h>", "tab_e_dip[]", "tab_e_di[] = {\r\n\t{1,2,3,4},\r\n\t};", "tab_e_ai[]",
                         "tab_e_ao[]", "tab_e_dop[]", "tab_e_do[]", "tab_e_cnt[]", "tab_e_tim[]", "tab_e_gamma[]",
                         "InitFlag = {\r\n\t1,//Sent\r\n\t// From here on all flags that are not communicated\r\n"
                         "\t2,//Kept\r\n};\r\n\r\n",
                         "InitPar = {MEM_PAR_LEN,DEVICE_ID,VERS_PARAM,PAR_ALIGN_CORR,\r\n\t3,//Level\r\n"
                         "\t0//Checksum\r\n};\r\n\r\n",
                         "InitProc = {MEM_PROC_LEN,DEVICE_ID,VERS_PROC,PROC_ALIGN_CORR,\r\n\t4,//Count\r\n"
                         "\t0//Checksum\r\n};\r\n\r\n",
                         "InitSystem = {MEM_SYSTEMDATA_LEN,DEVICE_ID,VERS_SYSTEM,\r\n\t5,//Mode\r\n"
                         "\t0//Checksum\r\n};\r\n\r\n",
                         "QL_CONST short NumEcnt = QL_NumEcnt;"}));
    EXPECT_TRUE(
        inOrder(file("project.io"),
                {"#define __project_io__", "#define INV_MASK_DI1\t0x0", "#define INV_MASK_DO10\t0x0",
                 "// Quantity of timers\r\n#define NUMTIM\t0\r\n#define NUMTIMH\t0\r\n", "#define PERM_TASK_RATE",
                 "#define INTER_TASK_RATE", "\r\n// Digital port inputs\r\n", "\r\n// Timer\r\n", "Gain",
                 "\tshort\tchecksum;\r\n\t} EEP_Kali; // Changeable calibration values\r\n\r\n"
                 "extern EEP_Kali QL_MRAM kaliEd;\r\n",
                 "\r\n#ifndef NO_EMB_HMI\r\nint hmi;\r\n", "\r\n#endif\r\n", "#define MEM_PAR_LEN",
                 "extern unsigned char QL_MRAM QlSurEnBuf1[][MAXANZVIS_ARRAYLEN];",
                 "\r\nQL_PACK_END\r\n#endif //__project_io__\r\n\r\n#define QL_NumEcnt 0\r\n"}));
    EXPECT_TRUE(inOrder(file("source.h"),
                        {"#define _source_h_", "#define NUM_IO_BYTES\t", "#define NUM_FLAGCOM_BYTES\t", "} PARAM;",
                         "// All flags", "flags that are not communicated", "} FLAG;", "/* All procs */",
                         "procs that are not communicated", "} QL_PROC;", "/* All system data */", "} SYSTEM;"}));
    EXPECT_TRUE(file("source.h").ends_with("\r\n#endif /* _source_h_ */\r\n"));
    // The database and instance tables point at the element records: they follow them.
    EXPECT_TRUE(
        inOrder(file("source.c"),
                {"\r\n#ifndef NO_EMB_ATTR\r\n", "int eldef;\r\n", "DatenbankElemente[] = {\r\n",
                 "{(CElement QL_MROM*)NULL, -1}", "#ifdef USE_INSTANCE_ARRAY\r\n",
                 "Unbestimmte_Module[] = {\r\n\t(struct S_Modul QL_MROM *)&Pump", "Elemente_der_Unbestimmten_Module",
                 "\r\n#endif\r\n", "int moduleData;\r\n", "\r\n#ifndef NO_EMB_HMI\r\nint vis;\r\n\r\n#endif\r\n",
                 "elementtabelle[] = {\r\n\tNULL\r\n};", "modultabelle__getModul", "int modulDef;\r\n"}));
}

// The edges of the step, each in the file it shows in.
TEST_F(FinalCompileStep, TheEdgesLeaveFilesTheControllerStillReads) {
    struct Case {
        const char* what;
        std::function<void(CodeWriter::Format&)> format;
        std::function<void(CodeWriter&)> fill;
        const char* file;
        std::function<bool(const std::string&)> holds;
    };
    // Generic, so that it fits both std::function members, which take different argument types.
    const auto none = [](auto&) {};
    const auto contains = [](std::string part) {
        // The part is captured by value because the returned function outlives this call's
        // parameter.
        return [part](const std::string& text) { return text.find(part) != std::string::npos; };
    };
    const auto lacks = [](std::string part) {
        return [part](const std::string& text) { return text.find(part) == std::string::npos; };
    };
    const auto segmented = [](CodeWriter::Format& f) { f.dataSegmentSize = 4096; };
    // The s suffix in the ctr.txt case keeps the zero byte, giving a string of two bytes; a plain
    // literal would be compared as an empty text.
    const Case cases[] = {
        // First: the run's define list keeps what a writer with rows adds.
        {"no database rows: no database table", none, none, "source.c", lacks("DatenbankElemente")},
        {"no database rows: no count of them", none, none, "qlnum.h", lacks("QL_NUM_DB_ELEMS")},
        {"an IO table without rows gets one placeholder row", none, none, "project.tio",
         contains("tab_e_di[] = {\r\n\t{0,0,0,0}\r\n\t};\r\n")},
        {"a timer table gets the five-value placeholder", none, none, "project.tio",
         contains("tab_e_tim[] = {\r\n\t{0,0,0,0,0}\r\n\t};\r\n")},
        {"no gamma element: an empty row", none, none, "project.tio",
         contains("tab_e_gamma[] = {\r\n\t{}\r\n};\r\n#endif")},
        {"without a data segment size module.c has no markers", none, none, "module.c", lacks("#PRAGMA")},
        {"without a data segment size source.c has no markers", none, fill, "source.c", lacks("#PRAGMA")},
        {"with one the HMI memory is segmented", segmented, none, "module.c", contains("#PRAGMAUDATA")},
        {"with one the database rows are segmented", segmented, fill, "source.c", contains("#PRAGMAIDATA")},
        {"an empty element table still ends", none, none, "source.c",
         contains("elementtabelle[] = {\r\n\tNULL\r\n};\r\n")},
        {"nothing in ksml.bmp: one 'e' at alignment 2", none, none, "ksml.bmp",
         [](const std::string& text) { return text == "e"; }},
        {"no target texts: ctr.txt is 0 padded with 'e'", none, none, "ctr.txt",
         [](const std::string& text) { return text == "\0e"s; }},
        {"no hundredth timers: none counted", none, none, "project.io", contains("\r\n#define NUMTIMH\t0\r\n")},
    };
    for (const Case& c : cases) {
        CodeWriter::Format format;
        c.format(format);
        {
            // The inner block ends the writer before the file is read; reading inside it could
            // meet an unfinished file.
            const auto writer = openWriter(format);
            c.fill(*writer);
        }
        EXPECT_TRUE(c.holds(dir.read(c.file))) << c.what << "\n" << dir.read(c.file);
        // Clears the folder so that a later case cannot pass on files left by an earlier one.
        // filesIn has already returned a list of names, so removing entries does not disturb the
        // loop.
        for (const std::string& name : filesIn(dir.path())) {
            std::filesystem::remove(dir / name);
        }
    }
}

// Without both text files the step writes nothing: the target's files are not left half-written.
TEST_F(FinalCompileStep, WithoutATextFileNothingOfTheTargetIsWritten) {
    // A directory with the name of a text file keeps that file from being opened for writing.
    std::filesystem::create_directory(dir / "doku.txt");
    // Starts as true so that only the result of finishTargetFiles can satisfy the expectation
    // below.
    bool finished = true;
    {
        const auto writer = openWriter(CodeWriter::Format{});
        fill(*writer);
        // The failed opening is reported before the final step is asked for.
        EXPECT_TRUE(reportedUnwritten("doku.txt"));
        finished = writer->finishTargetFiles();
    }
    EXPECT_FALSE(finished);
    // The one entry left is the directory made above. The check comes after the writer is gone, so
    // its end must not write files either.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"doku.txt"});
}

} // namespace
