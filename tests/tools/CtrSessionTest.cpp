// ctr-session run as the program it is: its arguments, and the value interface's tables over the
// structure list of the fixture project.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Starts ctr-session as a separate process and judges it by its exit code, standard output and
// standard error. One test compares the complete table listing of a fixture project; the other
// goes through bad arguments and incomplete projects and looks for the reason given. Both work on
// temporary folders, so no run depends on what another left behind.
const std::string sessionProgram = TEST_BIN_DIR "/ctr-session";

// The fixture project in a folder of its own, so that the run's log stays out of the source tree.
void copyStructListProject(const TempFolder& folder) {
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "structlst";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt"}) {
        // copy_file throws if the target already exists, so the folder must not hold these files
        // yet.
        std::filesystem::copy_file(fixture / name, folder / name);
    }
}

TEST(CtrSession, TablesOfBothControllersOverTheDummyConnection) {
    const TempFolder project;
    copyStructListProject(project);
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--tables"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // Order and repeats count: 26 appears twice in the io, recorded and burst lists. Element 30 is
    // listed as a message and not among the values, and the row of 32 ends in an empty field.
    EXPECT_EQ(outcome.out, "value\t17\t2\tSHORT\tPAR\t2\t120\n"
                           "value\t18\t3\tFLOAT\tPROCESS\t4\t4,0.1\n"
                           "value\t20\t1\tUSHORT\tFLAG\t2\t7\n"
                           "value\t21\t4\tLONG\t_SYSTEM\t4\t9\n"
                           "value\t22\t2\tSTRING\tPAR\t11\t130\n"
                           "value\t23\t0\tULONG\tAI\t4\t0,1.0;B1B3\n"
                           "value\t24\t0\tCHAR\tDI\t1\t1/2\n"
                           "value\t25\t0\tBYTE\tDO\t1\t12/0\n"
                           "value\t26\t0\tLONG\tAO\t4\t28\n"
                           "value\t27\t0\tULONG\tCNT\t4\t16\n"
                           "value\t28\t0\tTIME\tTI\t4\t20\n"
                           "value\t29\t5\tDOUBLE\tSIM\t8\t140\n"
                           "value\t31\t0\tFLOAT\tAI\t4\tB\n"
                           "value\t32\t2\tLONG\tPAR\t4\t\n"
                           "message\t30\tSHORT\tMSG\t2\t24\n"
                           "list\tio\t23\t24\t25\t26\t27\t28\t31\t26\n"
                           "list\trecorded\t18\t20\t23\t24\t25\t26\t27\t28\t31\t26\n"
                           "list\tanalog\t23\t31\n"
                           "list\tburst\t18\t20\t23\t24\t25\t26\t27\t28\t31\t26\n"
                           "connection\tDUMMY\t0\n");
    EXPECT_TRUE(outcome.toolLines.empty());
    // The element beyond the parameter bytes of the list's head has no place, as a message of its own.
    EXPECT_EQ(occurrences(outcome.err, "struct.lst, Zeile 34: Element Pump.Limit"), 1U) << outcome.err;
}

TEST(CtrSession, BadArgumentsAndMissingFilesEndWithAReason) {
    // Each of the two folders lacks just one of the files, so each failure can have only one
    // cause.
    const TempFolder withoutList;
    withoutList.write("modul.xml", "<?xml version=\"1.0\"?>\n<MODEL/>\n");
    const TempFolder withoutModel;
    withoutModel.write("struct.lst", "1 CtrID\r\n--------\r\n");
    // This path is never created; it stands for a project folder that does not exist.
    const std::string missing = (withoutList / "missing").string();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string reason;
    };
    // Exit code 2 is for a bad command line, including a project folder that does not exist; 1 is
    // for an existing folder that lacks a needed file. The reason for --project without a value
    // spans two lines, so the usage must follow the message directly.
    const std::vector<Case> cases{
        {{}, 2, "usage: ctr-session"},
        {{"--tables"}, 2, "usage: ctr-session"},
        {{"--project"}, 2, "ctr-session: --project needs a value\nusage: ctr-session"},
        {{"--project", withoutList.path().string(), "--table"}, 2, "ctr-session: unknown option --table"},
        {{"--project", missing}, 2, "ctr-session: no project folder \"" + missing + "\""},
        {{"--project", withoutList.path().string(), "--tables"}, 1, "ctr-session: no struct.lst in"},
        {{"--project", withoutModel.path().string(), "--tables"}, 1, "ctr-session: no modul.xml in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Outcome outcome = runTool(sessionProgram, c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        // The reason may stand anywhere in the error text, which leaves room for the folder path
        // after "in".
        EXPECT_NE(outcome.err.find(c.reason), std::string::npos) << outcome.err;
        // A failed run must print nothing to standard output, so a reader of the tables never gets
        // part of one.
        EXPECT_EQ(outcome.out, "");
    }
}

} // namespace
