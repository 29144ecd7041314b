/*
 * Runs the built lumeno-dump as a child process and pins what its views print, emit or draw. Each
 * test prepares a project in a TempFolder, usually a copy of the demo, passes the switches through
 * runDump and judges the Outcome: the exit code, standard error, and standard output from which
 * the lines for the modelling tool were already taken out. Pictures are judged by loading the
 * written PNG and reading single pixels. The tests share no state, but many expected texts come
 * from the same demo model, so a change to that model reaches several of them.
 */
#include "platform/Bitmap.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opened in binary mode, so that the CR LF line ends and single bytes of a fixture reach the
// project unchanged. A file that cannot be opened gives an empty string, which shows up only in
// the expectations of the test that uses it.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Climbs from the fixtures folder to samples/demo, so the two folders have to keep their places
// relative to each other. It serves the test that puts a project together from single files
// instead of taking the whole sample with copySample.
std::string sampleFile(const std::string& name) {
    std::ifstream in(std::string(FIXTURES_DIR) + "/../../samples/demo/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each case puts another kind of unusable modul.xml into an otherwise equal folder and runs
// --summary. Three things have to agree: exit code 1 with an empty standard output, the reason on
// standard error, and the same reason in Common.log.
TEST(LumenoDump, AProjectThatCannotBeImportedSaysWhyOnceOnItsOwnLineAndInTheLog) {
    struct Case {
        const char* name;
        // A function instead of a text, because some cases need a folder, a link or a FIFO under
        // the model's name, and one case leaves the model out.
        std::function<void(const TempFolder&)> makeModelFile;
        std::string error;   // standard error from its start; the folder stands for "%"
        bool errorWhole;     // else the error only begins so
        std::string logLine; // what Common.log in the project folder holds
    };
    // The import's fatal end, as every fatal error of the run shows.
    const std::string parsing = "Fehler 10028: Schwerer Fehler:\nAn error occured during xml parsing: ";
    // The case without a model is told by the program's own line and lacks the heading of a fatal
    // error; the others carry that heading. Where errorWhole is false, the expected text stops
    // before the column, which is therefore left open. The log lines end with CR LF where standard
    // error has a plain line feed.
    const Case cases[] = {
        {"no modul.xml", [](const TempFolder&) {}, "lumeno-dump: no modul.xml in \"%\"\n", true,
         "Datei \"modul.xml\" nicht gefunden!\r\n"},
        {"a broken modul.xml",
         [](const TempFolder& dir) { dir.write("modul.xml", fixture("import-broken/modul.xml")); },
         parsing + "Fatal Error at file \"modul.xml\", line 8, column ", false,
         "An error occured during xml parsing: Fatal Error at file \"modul.xml\", line 8, column "},
        {"a folder named modul.xml",
         [](const TempFolder& dir) { std::filesystem::create_directory(dir / "modul.xml"); },
         parsing + "cannot read file \"modul.xml\": Is a directory\n", true,
         "An error occured during xml parsing: cannot read file \"modul.xml\": Is a directory\r\n"},
        {"an empty modul.xml", [](const TempFolder& dir) { dir.write("modul.xml", ""); },
         parsing + "file \"modul.xml\" is empty\n", true,
         "An error occured during xml parsing: file \"modul.xml\" is empty\r\n"},
        // Neither is waited for: the one never ends, the other blocks until a writer comes.
        {"a link to the zero device named modul.xml",
         [](const TempFolder& dir) { std::filesystem::create_symlink("/dev/zero", dir / "modul.xml"); },
         parsing + "cannot read file \"modul.xml\": is a device, not a file\n", true,
         "An error occured during xml parsing: cannot read file \"modul.xml\": is a device, not a file\r\n"},
        {"a FIFO named modul.xml", [](const TempFolder& dir) { ::mkfifo((dir / "modul.xml").c_str(), 0600); },
         parsing + "cannot read file \"modul.xml\": is a named pipe, not a file\n", true,
         "An error occured during xml parsing: cannot read file \"modul.xml\": is a named pipe, not a file\r\n"},
        {"a modul.xml with an attribute of 200 MB",
         [](const TempFolder& dir) {
             // 200,000,000 characters are about three times the file limit of 67,108,864 bytes.
             // The expected message speaks of the file and not of the attribute, so the limit of
             // the file has to take effect before the one of the attribute.
             dir.write("modul.xml", "<MODEL TITLE=\"" + std::string(200'000'000, 'x') + "\"/>");
         },
         parsing + "cannot read file \"modul.xml\": larger than the limit of 67108864 bytes\n", true,
         "An error occured during xml parsing: cannot read file \"modul.xml\": larger than the limit of 67108864 "
         "bytes\r\n"},
        {"an attribute above its limit",
         [](const TempFolder& dir) {
             // Here 2,000,000 characters stay below the file limit but exceed the 1,048,576 that
             // an attribute may hold, so the parser's own message is reached. TITLE stands on the
             // third line of the text, which is the line that the error has to name.
             dir.write("modul.xml", "<?xml version=\"1.0\"?>\r\n<MODEL\r\nTITLE=\"" + std::string(2'000'000, 'x') + "\"/>");
         },
         parsing + "Fatal Error at file \"modul.xml\", line 3, column ", false,
         "   Message: attribute \"TITLE\" of <MODEL> holds 2000000 characters, more than the limit of 1048576"},
        {"an invalid UTF-8 byte on a later line",
         [](const TempFolder& dir) {
             dir.write("modul.xml", "<?xml version=\"1.0\"?>\r\n<MODEL>\r\n<!-- Stra\xDF" "e -->\r\n</MODEL>");
         },
         parsing + "Fatal Error at file \"modul.xml\", line 3, column 10\n   Message: invalid UTF-8 byte 0xDF\n", true,
         "   Message: invalid UTF-8 byte 0xDF"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that Common.log can hold only what this one run wrote and
        // no model file of an earlier case is left.
        const TempFolder dir;
        // Every case gets the same statmach.txt, so that the model file is the only difference
        // between them.
        dir.write("statmach.txt", "###1 template\r\n");
        c.makeModelFile(dir);
        const Outcome outcome = runDump(dir.path(), {"--summary"});
        EXPECT_EQ(outcome.exitCode, 1) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        std::string error = c.error;
        // The folder's name is known only at run time, so it takes the place of the percent sign
        // here. Only the first one is replaced; an expected text with a second percent sign would
        // keep it.
        if (const std::size_t folder = error.find('%'); folder != std::string::npos) {
            error.replace(folder, 1, dir.path().string());
        }
        if (c.errorWhole) {
            EXPECT_EQ(outcome.err, error) << c.name;
        } else {
            // A search with rfind from position 0 can match only at the very start, so this is a
            // test for the beginning of the text. The two counts that follow make sure that the
            // error is not told a second time further down.
            EXPECT_EQ(outcome.err.rfind(error, 0), 0u) << c.name << ": " << outcome.err;
            EXPECT_EQ(occurrences(outcome.err, "Fatal Error"), 1u) << c.name << ": " << outcome.err;
            EXPECT_EQ(occurrences(outcome.err, "An error occured"), 1u) << c.name << ": " << outcome.err;
            EXPECT_EQ(outcome.err.back(), '\n') << c.name;
        }
        // Searched for and not compared whole, so that other lines in the log do not matter.
        EXPECT_NE(dir.read("Common.log").find(c.logLine), std::string::npos)
            << c.name << ": " << dir.read("Common.log");
    }
}

TEST(LumenoDump, AModelFileWithoutReadPermissionEndsTheDumpWithTheReason) {
    // Permission bits do not hold root back, so the file would be read and the run would succeed;
    // the test has nothing to show then.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which reads a file whatever its permissions say";
    }
    const TempFolder dir;
    dir.write("statmach.txt", "###1 template\r\n");
    // The same model imports without an error in the next test. The failure here can therefore
    // come only from the permissions taken away below, not from the content of the file.
    dir.write("modul.xml", fixture("import-cipher/modul.xml"));
    std::filesystem::permissions(dir / "modul.xml", std::filesystem::perms::none);
    const Outcome outcome = runDump(dir.path(), {"--summary"});
    EXPECT_EQ(outcome.exitCode, 1);
    // The whole text is compared: the heading of a fatal error, then the system's own words for
    // the refused access. A second report of the same error would make the comparison fail.
    EXPECT_EQ(outcome.err, "Fehler 10028: Schwerer Fehler:\nAn error occured during xml parsing: cannot read file "
                           "\"modul.xml\": Permission denied\n");
}

// The counterpart of the failing imports: a model that can be read gives exit code 0 and an
// entirely empty standard error. The title is looked for in UTF-8, where the u umlaut takes the
// two bytes C3 BC.
TEST(LumenoDump, AGoodProjectPrintsItsSummaryAndNoError) {
    const TempFolder dir;
    dir.write("statmach.txt", "###1 template\r\n");
    dir.write("modul.xml", fixture("import-cipher/modul.xml"));
    const Outcome outcome = runDump(dir.path(), {"--summary"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(outcome.out.find("title:    K\xC3\xBChlung\n"), std::string::npos) << outcome.out;
}

// The energy lines close the devices view, in UTF-8; a profile whose group is missing shows "-"
// and its report goes to the modelling tool on standard output before the view.
TEST(LumenoDump, TheDevicesViewEndsWithTheEnergyGroupsAndProfiles) {
    // A project is described by its model and its settings. An empty configIni means more than a
    // missing settings file: the loop below then also writes an element list without elements,
    // which suits a model that has none.
    struct Case {
        const char* name;
        std::string model;
        std::string configIni;
        std::string tail;  // the end of standard output
        bool reportsLines; // model-check lines on standard output
    };
    const Case cases[] = {
        {"the sample project", sampleFile("modul.xml"), sampleFile("config.ini"),
         "EGROUP Foerderung\nEPROFILE Pumpenmotor group=Foerderung\n", false},
        {"a profile without its group",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MODEL><EPROFILEDEF><EGROUPS>"
         "<EGROUP DID=\"1\" Name=\"\xC3\x84\"/><EGROUP DID=\"2\" Name=\"A\"/></EGROUPS><EPROFILES>"
         "<EPROFILE DID=\"3\" Name=\"Z\" EGroup=\"A\"/><EPROFILE DID=\"4\" Name=\"M\" EGroup=\"B\"/>"
         "</EPROFILES></EPROFILEDEF></MODEL>",
         "", "EGROUP A\nEGROUP \xC3\x84\nEPROFILE M group=-\nEPROFILE Z group=A\n", true},
    };
    for (const Case& c : cases) {
        // The project is put together file by file, because the second case needs its own model
        // beside the sample's other files.
        const TempFolder dir;
        dir.write("statmach.txt", sampleFile("statmach.txt"));
        dir.write("struct.lst", sampleFile("struct.lst"));
        // The import loads the model's pictures whatever the view.
        std::filesystem::copy(std::filesystem::path(FIXTURES_DIR) / ".." / ".." / "samples" / "demo" / "bmp",
                              dir / "bmp");
        dir.write("modul.xml", c.model);
        // The element list of the sample project, or one without elements for a model that has none.
        dir.write("struct.lst", c.configIni.empty() ? std::string("--------\r\n") : sampleFile("struct.lst"));
        // Without settings for the case no config.ini is written at all, so the run also has to
        // manage without that file, and with an empty standard error.
        if (!c.configIni.empty()) {
            dir.write("config.ini", c.configIni);
        }
        const Outcome outcome = runDump(dir.path(), {"--devices"});
        EXPECT_EQ(outcome.exitCode, 0) << c.name;
        EXPECT_EQ(outcome.err, "") << c.name;
        // Only the end of the view is compared, since the devices listed before it differ between
        // the two models and are no matter of this test.
        EXPECT_TRUE(outcome.out.ends_with(c.tail)) << c.name << ": " << outcome.out;
        // Tested in both directions: the sample has to stay silent and the broken profile has to
        // report something. The report's wording is left open.
        EXPECT_EQ(!nothingReported(outcome), c.reportsLines) << c.name << ": " << outcome.out;
    }
}

// Pins two views of the same data types: --devices with their limits, alarms, defaults and texts,
// and --dev-def with the C defines made from their selections. The last word of each selection
// line, such as MANUAL, comes back as the end of a define's name.
TEST(LumenoDump, TheSampleShowsItsDataTypeTemplatesAndTheirDefines) {
    const TempFolder sample;
    copySample(sample);
    const Outcome devices = runDump(sample.path(), {"--devices"});
    EXPECT_EQ(devices.exitCode, 0);
    EXPECT_EQ(devices.err, "");
    // Compared whole, so the order of the types counts as well. The state machines of the pump add
    // selection types of their own, whose entry 0 is UNDEF ahead of the real states: three states
    // make NumSel=4. The energy total appears seven times, once for each of System, PumpDef,
    // MotorDef, DoserDef, StationDef, TankDef and ReserveDef, and its unit is kWh where the type
    // it is copied from has Wh.
    EXPECT_EQ(
        devices.out,
        "TLevel DNum Digits=5 Dez=1 Unit=% Low=0 High=100 Alarm1=10,90 Alarm2=0,100 Default=50 Step=0.5 FTYPE=-1\n"
        "TTemp DNum Digits=5 Dez=1 Unit=°C Low=-20 High=80 Alarm1=-10,70 Alarm2=-20,80 Default=20 Step=-1 FTYPE=-1\n"
        "TFlow DNum Digits=0 Dez=0 Unit=m³/h Low=0 High=250.75 Alarm1=5,240 Alarm2=0,250 Default=0 Step=-1 FTYPE=6\n"
        "TPressure DNum Digits=6 Dez=2 Unit=bar Low=-1 High=16 Alarm1=0,10 Alarm2=0,16 Default=1 Step=0.05 FTYPE=-1\n"
        "TCounter DNum Digits=4 Dez=0 Unit= Low=0 High=1000 Alarm1=0,1000 Alarm2=0,1000 Default=0 Step=-1 FTYPE=-1\n"
        "TSetpoint DNum Digits=5 Dez=2 Unit= Low=0 High=10 Alarm1=0,10 Alarm2=0,10 Default=1.25 Step=-1 FTYPE=-1\n"
        "PumpMode DBin NumSel=3 Default=Aus FTYPE=-1\n"
        "  0 Aus|Pumpe steht|OFF\n"
        "  1 Hand|Pumpe läuft von Hand|MANUAL\n"
        "  2 Auto|Pumpe folgt dem Füllstand|AUTO\n"
        "PumpFaults DBin NumSel=-4 Default= FTYPE=-1\n"
        "  0 Motorschutz|Motorschutzschalter ausgelöst|MOTOR\n"
        "  1 Trockenlauf|Kein Wasser am Zulauf|DRY_RUN\n"
        "  2 Übertemperatur|Wicklung zu heiß|OVER_TEMP\n"
        "  3 Leckage|Wasser im Motorraum|LEAK\n"
        "OnOff DBin NumSel=2 Default=Aus FTYPE=-1\n"
        "  0 Aus|Ruht|OFF\n"
        "  1 Ein|Spült|ON\n"
        "DEin DNum Digits=1 Dez=0 Unit= Low=0 High=1 Alarm1=0,1 Alarm2=0,1 Default=0 Step=-1 FTYPE=-1\n"
        "EN_FOERDER DNum Digits=9 Dez=0 Unit=Wh Low=0 High=1e+08 Alarm1=0,1e+08 Alarm2=0,1e+08 Default=0 Step=-1 FTYPE=-1\n"
        "TName DStr MaxChar=20 Default=Pumpe FTYPE=-1\n"
        "TNote DStr MaxChar=16 Default=- FTYPE=-1\n"
        "TStartTime DTim Type=1 Default=06:30:00 FTYPE=-1\n"
        "TServiceDate DDat Type=1 Default=01.03.2024 FTYPE=-1\n"
        "SM_PUMPDEF_RUN DBin NumSel=4 Default= FTYPE=-1\n"
        "  0 UNDEF|UNDEF|UNDEFINED____\n"
        "  1 Idle|Pumpe steht|IDLE\n"
        "  2 Pumping|Pumpe fördert|PUMPING\n"
        "  3 Fault_Alarm|Störung steht an|FAULT_ALARM\n"
        "SM_PUMPDEF_RUN_PUMPING DBin NumSel=3 Default= FTYPE=-1\n"
        "  0 UNDEF|UNDEF|UNDEFINED____\n"
        "  1 Slow|langsam; nach einer Pause wieder wie zuvor|SLOW\n"
        "  2 Fast|schnell|FAST\n"
        // The type of each definition's energy total: a copy per non-virtual definition.
        "Energy_Overall_EN_FOERDER DNum Digits=9 Dez=0 Unit=kWh Low=0 High=1e+08 Alarm1=0,1e+08 Alarm2=0,1e+08 Default=0 Step=-1 FTYPE=-1\n"
        "Energy_Overall_EN_FOERDER DNum Digits=9 Dez=0 Unit=kWh Low=0 High=1e+08 Alarm1=0,1e+08 Alarm2=0,1e+08 Default=0 Step=-1 FTYPE=-1\n"
        "Energy_Overall_EN_FOERDER DNum Digits=9 Dez=0 Unit=kWh Low=0 High=1e+08 Alarm1=0,1e+08 Alarm2=0,1e+08 Default=0 Step=-1 FTYPE=-1\n"
        "Energy_Overall_EN_FOERDER DNum Digits=9 Dez=0 Unit=kWh Low=0 High=1e+08 Alarm1=0,1e+08 Alarm2=0,1e+08 Default=0 Step=-1 FTYPE=-1\n"
        "Energy_Overall_EN_FOERDER DNum Digits=9 Dez=0 Unit=kWh Low=0 High=1e+08 Alarm1=0,1e+08 Alarm2=0,1e+08 Default=0 Step=-1 FTYPE=-1\n"
        "Energy_Overall_EN_FOERDER DNum Digits=9 Dez=0 Unit=kWh Low=0 High=1e+08 Alarm1=0,1e+08 Alarm2=0,1e+08 Default=0 Step=-1 FTYPE=-1\n"
        "Energy_Overall_EN_FOERDER DNum Digits=9 Dez=0 Unit=kWh Low=0 High=1e+08 Alarm1=0,1e+08 Alarm2=0,1e+08 Default=0 Step=-1 FTYPE=-1\n"
        "EGROUP Foerderung\n"
        "EPROFILE Pumpenmotor group=Foerderung\n");

    const Outcome defines = runDump(sample.path(), {"--dev-def"});
    EXPECT_EQ(defines.exitCode, 0);
    EXPECT_EQ(defines.err, "");
    // A plain selection numbers its entries 0, 1, 2, while PumpFaults, whose NumSel is negative,
    // gets one bit per entry: entries 0 to 3 become 0x1, 0x2, 0x4 and 0x8, so that several faults
    // can be set at once. The blank after a bit value and the CR LF are part of the expected text.
    EXPECT_EQ(defines.out, "#define PUMPMODE_OFF\t0\r\n"
                           "#define PUMPMODE_MANUAL\t1\r\n"
                           "#define PUMPMODE_AUTO\t2\r\n"
                           "#define PUMPFAULTS_MOTOR\t0x1 \r\n"
                           "#define PUMPFAULTS_DRY_RUN\t0x2 \r\n"
                           "#define PUMPFAULTS_OVER_TEMP\t0x4 \r\n"
                           "#define PUMPFAULTS_LEAK\t0x8 \r\n"
                           "#define ONOFF_OFF\t0\r\n"
                           "#define ONOFF_ON\t1\r\n"
                           "#define SM_PUMPDEF_RUN_UNDEFINED____\t0\r\n"
                           "#define SM_PUMPDEF_RUN_IDLE\t1\r\n"
                           "#define SM_PUMPDEF_RUN_PUMPING\t2\r\n"
                           "#define SM_PUMPDEF_RUN_FAULT_ALARM\t3\r\n"
                           "#define SM_PUMPDEF_RUN_PUMPING_UNDEFINED____\t0\r\n"
                           "#define SM_PUMPDEF_RUN_PUMPING_SLOW\t1\r\n"
                           "#define SM_PUMPDEF_RUN_PUMPING_FAST\t2\r\n");
}

// Pins the module definitions with their submodules, elements and surfaces. The number of
// instances follows from the tree: MotorDef has 3, because Pump, Pump2 and Doser each hold one
// motor, and PumpDef has 2, since the doser is built from a definition of its own.
TEST(LumenoDump, TheSampleShowsItsModuleDefinitionsCountedExpandedAndSized) {
    const TempFolder sample;
    copySample(sample);
    const Outcome defs = runDump(sample.path(), {"--defs"});
    EXPECT_EQ(defs.exitCode, 0);
    EXPECT_EQ(defs.err, "");
    // The C type follows from the data type together with the assign type: level and stepValue are
    // both TLevel, yet assign 1 gives a short of 2 bytes and assign 0 a long of 4. In the same way
    // OnOff is an unsigned char under assign 1 and a signed char under assign 6. DoserDef lists
    // its own Reserve and Dose first and then the elements it takes over from PumpDef; the energy
    // elements close the elements of each definition.
    EXPECT_EQ(defs.out, "MODUL System instances=1 single=0\n"
                        "  SUBMODUL Pump def=PumpDef size=2 index=0 smType=0\n"
                        "  SUBMODUL Pump2 def=PumpDef size=1 index=1 smType=0\n"
                        "  SUBMODUL Tank def=TankDef size=1 index=0 smType=0\n"
                        "  SUBMODUL Doser def=DoserDef size=1 index=0 smType=0\n"
                        "  SUBMODUL Station def=StationDef size=1 index=0 smType=0\n"
                        "  SUBMODUL Reserve def=ReserveDef size=2 index=0 smType=3\n"
                        "  ELEMENT StartTime type=TStartTime assign=31 bytes=4 signed=1 ctype=long\n"
                        "  ELEMENT ServiceDate type=TServiceDate assign=31 bytes=4 signed=1 ctype=long\n"
                        "  ELEMENT level type=TLevel assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT pump type=OnOff assign=1 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT mode type=TLevel assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT counter type=TCounter assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT setpoint type=TSetpoint assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT stepValue type=TLevel assign=0 bytes=4 signed=1 ctype=long\n"
                        "  ELEMENT stepText type=TNote assign=0 bytes=4 signed=1 ctype=QL_char\n"
                        "  ELEMENT coLimit type=TLevel assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT coLevel type=TLevel assign=24 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT coStart type=OnOff assign=6 bytes=1 signed=1 ctype=signed char\n"
                        "  ELEMENT Energy_Sum_Foerderung type=EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  ELEMENT Energy_Overall_Foerderung type=Energy_Overall_EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  SURFACE SURFACE_CTR 102\n"
                        "  SURFACE SURFACE_CTR 0\n"
                        "  SURFACE SURFACE_CTR 5000\n"
                        "  SURFACE SURFACE_CTR 109\n"
                        "  SURFACE SURFACE_CTR 105\n"
                        "  SURFACE SURFACE_CTR 108\n"
                        "  SURFACE SURFACE_CTR 107\n"
                        "  SURFACE SURFACE_CTR 112\n"
                        "  SURFACE SURFACE_CTR 111\n"
                        "  SURFACE SURFACE_VIS 113\n"
                        "  SURFACE SURFACE_VIS 110\n"
                        "  SURFACE SURFACE_VIS 106\n"
                        "  SURFACE SURFACE_VIS 104\n"
                        "  SURFACE SURFACE_VIS 103\n"
                        "  SURFACE SURFACE_VIS 101\n"
                        "  SURFACE SURFACE_PRINT 0\n"
                        "  SURFACE SURFACE_VIS Main\n"
                        "  SURFACE SURFACE_VIS 0\n"
                        "MODUL PumpDef instances=2 single=0\n"
                        "  SUBMODUL Motor def=MotorDef size=1 index=0 smType=0\n"
                        "  ELEMENT Mode type=PumpMode assign=1 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Faults type=PumpFaults assign=18 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Flow type=TFlow assign=3 bytes=4 signed=1 ctype=float\n"
                        "  ELEMENT Label type=TName assign=1 bytes=4 signed=1 ctype=QL_char\n"
                        "  ELEMENT Flush type=OnOff assign=1 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Note type=TNote assign=1 bytes=4 signed=1 ctype=QL_char\n"
                        "  ELEMENT Cycle_2 type=DEin assign=29 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Stat_Run type=SM_PUMPDEF_RUN assign=22 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT OldStat_Run type=SM_PUMPDEF_RUN assign=22 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Stat_Run_Pumping type=SM_PUMPDEF_RUN_PUMPING assign=22 bytes=1 signed=0 "
                        "ctype=unsigned char\n"
                        "  ELEMENT OldStat_Run_Pumping type=SM_PUMPDEF_RUN_PUMPING assign=22 bytes=1 signed=0 "
                        "ctype=unsigned char\n"
                        "  ELEMENT Energy_Sum_Foerderung type=EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  ELEMENT Energy_Overall_Foerderung type=Energy_Overall_EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  SURFACE SURFACE_ICON 0\n"
                        "  SURFACE SIGNAL Flow\n"
                        "  SURFACE SURFACE_VIS Pump\n"
                        "MODUL MotorDef instances=3 single=0\n"
                        "  ELEMENT Temp type=TTemp assign=8 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Drive type=TLevel assign=9 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Run type=PumpMode assign=19 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Speed type=PumpMode assign=1 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Load type=TFlow assign=3 bytes=4 signed=1 ctype=float\n"
                        "  ELEMENT Energy_Pumpenmotor_Run type=EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  ELEMENT Energy_Sum_Foerderung type=EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  ELEMENT Energy_Overall_Foerderung type=Energy_Overall_EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  SURFACE SIGNAL Drive\n"
                        "  SURFACE SIGICON 0\n"
                        "MODUL DoserDef instances=1 single=0\n"
                        "  SUBMODUL Motor def=MotorDef size=1 index=0 smType=0\n"
                        "  ELEMENT Reserve type=TLevel assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Dose type=TFlow assign=3 bytes=4 signed=1 ctype=float\n"
                        "  ELEMENT Mode type=PumpMode assign=1 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Faults type=PumpFaults assign=18 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Flow type=TFlow assign=3 bytes=4 signed=1 ctype=float\n"
                        "  ELEMENT Label type=TName assign=1 bytes=4 signed=1 ctype=QL_char\n"
                        "  ELEMENT Flush type=OnOff assign=1 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Note type=TNote assign=1 bytes=4 signed=1 ctype=QL_char\n"
                        "  ELEMENT Cycle_2 type=DEin assign=29 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Stat_Run type=SM_PUMPDEF_RUN assign=22 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT OldStat_Run type=SM_PUMPDEF_RUN assign=22 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Stat_Run_Pumping type=SM_PUMPDEF_RUN_PUMPING assign=22 bytes=1 signed=0 "
                        "ctype=unsigned char\n"
                        "  ELEMENT OldStat_Run_Pumping type=SM_PUMPDEF_RUN_PUMPING assign=22 bytes=1 signed=0 "
                        "ctype=unsigned char\n"
                        "  ELEMENT Energy_Sum_Foerderung type=EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  ELEMENT Energy_Overall_Foerderung type=Energy_Overall_EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  SURFACE SURFACE_ICON 0\n"
                        "  SURFACE SIGNAL Flow\n"
                        "  SURFACE SURFACE_VIS Pump\n"
                        "MODUL StationDef instances=1 single=0\n"
                        "  ELEMENT Setpoint type=TLevel assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Address type=TCounter assign=17 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Alarm type=OnOff assign=6 bytes=1 signed=1 ctype=signed char\n"
                        "  ELEMENT Horn type=OnOff assign=7 bytes=1 signed=1 ctype=signed char\n"
                        "  ELEMENT Ready type=OnOff assign=16 bytes=1 signed=0 ctype=unsigned char\n"
                        "  ELEMENT Runs type=TCounter assign=10 bytes=4 signed=1 ctype=long\n"
                        "  ELEMENT Delay type=TCounter assign=21 bytes=4 signed=1 ctype=long\n"
                        "  ELEMENT Door type=OnOff assign=6 bytes=1 signed=1 ctype=signed char\n"
                        "  ELEMENT Float type=OnOff assign=6 bytes=1 signed=1 ctype=signed char\n"
                        "  ELEMENT Valve type=OnOff assign=7 bytes=1 signed=1 ctype=signed char\n"
                        "  ELEMENT Inflow type=TLevel assign=8 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT MaxPumps type=TCounter assign=25 bytes=4 signed=1 ctype=long\n"
                        "  ELEMENT DefaultMode type=PumpMode assign=25 bytes=1 signed=1 ctype=signed char\n"
                        "  ELEMENT Site type=TName assign=1 bytes=4 signed=1 ctype=QL_char\n"
                        "  ELEMENT Opens type=TStartTime assign=1 bytes=4 signed=1 ctype=long\n"
                        "  ELEMENT Commissioned type=TServiceDate assign=1 bytes=4 signed=1 ctype=long\n"
                        "  ELEMENT Energy_Sum_Foerderung type=EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  ELEMENT Energy_Overall_Foerderung type=Energy_Overall_EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "MODUL TankDef instances=1 single=0\n"
                        "  ELEMENT Level type=TLevel assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Pressure type=TPressure assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Curve type=TLevel assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Energy_Sum_Foerderung type=EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  ELEMENT Energy_Overall_Foerderung type=Energy_Overall_EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  SURFACE SURFACE_ICON 0\n"
                        "  SURFACE SURFACE_VIS 0\n"
                        "MODUL ReserveDef instances=2 single=1\n"
                        "  ELEMENT Stock type=TLevel assign=1 bytes=2 signed=1 ctype=short\n"
                        "  ELEMENT Energy_Sum_Foerderung type=EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n"
                        "  ELEMENT Energy_Overall_Foerderung type=Energy_Overall_EN_FOERDER assign=3 bytes=4 signed=0 ctype=unsigned long\n");
}

// A float shows its value in exponent form; NOVALUE shows a dash at the right of the field; an
// array starts with the first value of its list; a scale of 0 ... 16 splits into 2 divisions of 8.
// A time element shows no value until the controller gives one; a multiselective element shows its
// bits; a string's quote and backslash become character codes in its initialiser.
TEST(LumenoDump, TheSampleShowsItsBinaryStringTimeAndDateElementsAsBuilt) {
    const TempFolder sample;
    copySample(sample);
    // The view lists the binary, string, time and date elements; the numeric ones have the
    // --numeric view to themselves.
    const Outcome values = runDump(sample.path(), {"--values"});
    EXPECT_EQ(values.exitCode, 0);
    EXPECT_EQ(values.err, "");
    // The columns are the element, its class, the value shown, the standard value and the C
    // initialiser. A time is packed by bytes: 06:30:00 is 6 * 16777216 + 30 * 65536 = 102629376. A
    // date has the year in the upper 16 bits and then month and day counted from 0: 15.04.2023 is
    // 2023 * 65536 + 3 * 256 + 14 = 132580110. Stat_Run starts with 129, for which its type has no
    // entry, and so shows a dash, while OldStat_Run starts with 0 and shows UNDEF.
    EXPECT_EQ(values.out,
              "System.StartTime\tETim\t--:--:--\t06:30:00\t{(long)102629376, }\n"
              "System.ServiceDate\tEDat\t01.03.2024\t01.03.2024\t{(long)132645376, }\n"
              "System.pump\tEBin\tAus\tAus\t{(unsigned char)0, }\n"
              "System.stepText\tEStr\t                \t-\t{(QL_char)'-', (QL_char)0}\n"
              "System.coStart\tEBin\tAus\tAus\t{(signed char)0, }\n"
              "PumpDef.Mode\tEBin\tAus\tAus\t{(unsigned char)0, }\n"
              "PumpDef.Faults\tEBin\t0000\t0000\t{(unsigned char)0, }\n"
              "PumpDef.Label\tEStr\t                    \tPumpe\t{(QL_char)'P', (QL_char)'u', (QL_char)'m', "
              "(QL_char)'p', (QL_char)'e', (QL_char)0}\n"
              "PumpDef.Flush\tEBin\tAus\tAus\t{(unsigned char)0, }\n"
              "PumpDef.Note\tEStr\t                \tVentil 'A'\\2\t{(QL_char)'V', (QL_char)'e', (QL_char)'n', "
              "(QL_char)'t', (QL_char)'i', (QL_char)'l', (QL_char)' ', (QL_char)39, (QL_char)'A', (QL_char)39, "
              "(QL_char)92, (QL_char)'2', (QL_char)0}\n"
              "PumpDef.Stat_Run\tEBin\t-\t-\t{(unsigned char)129, }\n"
              "PumpDef.OldStat_Run\tEBin\tUNDEF\tUNDEF\t{(unsigned char)0, }\n"
              "PumpDef.Stat_Run_Pumping\tEBin\t-\t-\t{(unsigned char)129, }\n"
              "PumpDef.OldStat_Run_Pumping\tEBin\tUNDEF\tUNDEF\t{(unsigned char)0, }\n"
              "MotorDef.Run\tEBin\tAus\tAus\t{(unsigned char)0, }\n"
              "MotorDef.Speed\tEBin\tAus\tAus\t{(unsigned char)0, }\n"
              "DoserDef.Mode\tEBin\tAus\tAus\t{(unsigned char)0, }\n"
              "DoserDef.Faults\tEBin\t0000\t0000\t{(unsigned char)0, }\n"
              "DoserDef.Label\tEStr\t                    \tPumpe\t{(QL_char)'P', (QL_char)'u', (QL_char)'m', "
              "(QL_char)'p', (QL_char)'e', (QL_char)0}\n"
              "DoserDef.Flush\tEBin\tAus\tAus\t{(unsigned char)0, }\n"
              "DoserDef.Note\tEStr\t                \tVentil 'A'\\2\t{(QL_char)'V', (QL_char)'e', (QL_char)'n', "
              "(QL_char)'t', (QL_char)'i', (QL_char)'l', (QL_char)' ', (QL_char)39, (QL_char)'A', (QL_char)39, "
              "(QL_char)92, (QL_char)'2', (QL_char)0}\n"
              "DoserDef.Stat_Run\tEBin\t-\t-\t{(unsigned char)129, }\n"
              "DoserDef.OldStat_Run\tEBin\tUNDEF\tUNDEF\t{(unsigned char)0, }\n"
              "DoserDef.Stat_Run_Pumping\tEBin\t-\t-\t{(unsigned char)129, }\n"
              "DoserDef.OldStat_Run_Pumping\tEBin\tUNDEF\tUNDEF\t{(unsigned char)0, }\n"
              "StationDef.Alarm\tEBin\tAus\tAus\t{(signed char)0, }\n"
              "StationDef.Horn\tEBin\tAus\tAus\t{(signed char)0, }\n"
              "StationDef.Ready\tEBin\tAus\tAus\t{(unsigned char)0, }\n"
              "StationDef.Door\tEBin\tAus\tAus\t{(signed char)0, }\n"
              "StationDef.Float\tEBin\tAus\tAus\t{(signed char)0, }\n"
              "StationDef.Valve\tEBin\tAus\tAus\t{(signed char)0, }\n"
              "StationDef.DefaultMode\tEBin\tAuto\tAuto\t{(signed char)2, }\n"
              "StationDef.Site\tEStr\t                    \tWerk1\t{(QL_char)'W', (QL_char)'e', (QL_char)'r', "
              "(QL_char)'k', (QL_char)'1', (QL_char)0}\n"
              "StationDef.Opens\tETim\t--:--:--\t07:00:00\t{(long)117440512, }\n"
              "StationDef.Commissioned\tEDat\t15.04.2023\t15.04.2023\t{(long)132580110, }\n");
}

// The tree in pre-order: the array's second instance is its own sibling, the derived definition's
// instance holds its own and its base's elements; references with an index and from "Root".
TEST(LumenoDump, TheSampleShowsItsModuleTreeAndFindsElementsInIt) {
    const TempFolder sample;
    copySample(sample);
    // One run prints the tree; the searches further down each start the program anew on the same
    // copy.
    const Outcome tree = runDump(sample.path(), {"--tree"});
    EXPECT_EQ(tree.exitCode, 0);
    EXPECT_EQ(tree.err, "");
    EXPECT_TRUE(nothingReported(tree));
    // The columns after the path, definition and C name are the size, the index, the kind of
    // submodule, the number of elements and the description. The element counts agree with the
    // --defs view: PumpDef lists 13 elements there, and both pumps show 13 here. The doser has 15,
    // its own two and the 13 of the pump.
    EXPECT_EQ(tree.out, "Root\tSystem\tRoot\t1\t0\t0\t14\tPumpenstation\n"
                        "Root.Pump\tPumpDef\tPump\t2\t0\t0\t13\tFörderpumpe\n"
                        "Root.Pump.Motor\tMotorDef\tPump_Motor\t1\t0\t0\t8\t\n"
                        "Root.Pump2\tPumpDef\tPump2\t1\t1\t0\t13\tFörderpumpe\n"
                        "Root.Pump2.Motor\tMotorDef\tPump2_Motor\t1\t0\t0\t8\t\n"
                        "Root.Tank\tTankDef\tTank\t1\t0\t0\t5\t\n"
                        "Root.Doser\tDoserDef\tDoser\t1\t0\t1\t15\tDosierpumpe\n"
                        "Root.Doser.Motor\tMotorDef\tDoser_Motor\t1\t0\t0\t8\t\n"
                        "Root.Station\tStationDef\tStation\t1\t0\t0\t18\tStation\n"
                        "Root.Reserve\tReserveDef\tReserve\t2\t0\t3\t3\tReservebeh\xC3\xA4lter\n");

    struct Case {
        const char* reference;
        const char* found;
    };
    // An index picks an instance of the array, counted from 0: Pump[1] is the second pump, which
    // stands in the tree as Pump2. With the tilde an element is found by its name alone, without
    // the module that holds it. A reference that leads nowhere prints none.
    const Case cases[] = {
        {"Pump[1].Mode", "Root.Pump2.Mode\n"},
        {"Pump[0].Flow", "Root.Pump.Flow\n"},
        {"Doser.Motor.Temp", "Root.Doser.Motor.Temp\n"},
        {"Tank.Level", "Root.Tank.Level\n"},
        {"~Pressure", "Root.Tank.Pressure\n"},
        {"~Nothing", "none\n"},
        {"Nothing.Level", "none\n"},
    };
    for (const Case& c : cases) {
        const Outcome found = runDump(sample.path(), {"--find", c.reference});
        // A search without a result is no failure of the program: the exit code is 0 for the cases
        // that print none as well, so a caller has to look at the output.
        EXPECT_EQ(found.exitCode, 0) << c.reference;
        EXPECT_EQ(found.out, c.found) << c.reference;
    }
}

// The settings table changed one array sibling's description and made the doser a second
// controller target with its own PTL; later siblings get the lower offsets.
TEST(LumenoDump, TheSampleShowsItsElementsAndControllerTargetsAfterTheTreePasses) {
    const TempFolder sample;
    copySample(sample);
    const Outcome elements = runDump(sample.path(), {"--elements"});
    EXPECT_EQ(elements.exitCode, 0);
    EXPECT_EQ(elements.err, "");
    EXPECT_TRUE(nothingReported(elements));
    // Keyed by the path before the first tab, so a path printed twice would count once and the
    // number of entries at the end would be too small. That number is the sum of the element
    // counts in the --tree view: 14+13+8+13+8+5+15+8+18+3 = 105.
    std::map<std::string, std::string> lines;
    std::istringstream in(elements.out);
    for (std::string line; std::getline(in, line);) {
        lines[line.substr(0, line.find('\t'))] = line;
    }
    // The two pumps share one definition, but the second has a description of its own, and its
    // offset 105 lies below the 146 of the first.
    EXPECT_EQ(lines["Root.Pump.Mode"], "Root.Pump.Mode\tassign=1\tdesc=Betriebsart\tstd=0\tprot=1\tas=1\toffset=146");
    EXPECT_EQ(lines["Root.Pump2.Mode"],
              "Root.Pump2.Mode\tassign=1\tdesc=Betriebsart der zweiten Pumpe\tstd=0\tprot=1\tas=1\toffset=105");
    // The standard value 20 belongs to this one instance: the --numeric view shows the
    // definition's Reserve with 10.0. What the tree passes change must therefore stay with the
    // instance and not reach back to the definition.
    EXPECT_EQ(lines["Root.Doser.Reserve"],
              "Root.Doser.Reserve\tassign=1\tdesc=Reserve im Beh\xC3\xA4lter\tstd=20\tprot=1\tas=1\toffset=46");
    // The element has no standard value. What shows here is its no-value marker, the smallest
    // short -32768 read with two decimals.
    EXPECT_EQ(lines["Root.Tank.Pressure"],
              "Root.Tank.Pressure\tassign=1\tdesc=Druck am Boden\tstd=-327.68\tprot=0\tas=\toffset=96");
    EXPECT_EQ(lines["Root.level"], "Root.level\tassign=1\tdesc=Pegel\tstd=25\tprot=0\tas=\toffset=188");
    EXPECT_EQ(lines["Root.setpoint"], "Root.setpoint\tassign=1\tdesc=Sollwert\tstd=1.25\tprot=0\tas=\toffset=202");
    // 72 elements of the model, 12 of the pumps' state machines and 21 energy elements: sum and
    // total per module, the consumption of each motor.
    EXPECT_EQ(lines.size(), 105u);

    // The first column names the module at which a controller's part of the tree begins. The root
    // is number 1 and the doser number 2, so there are exactly two targets.
    const Outcome targets = runDump(sample.path(), {"--targets"});
    EXPECT_EQ(targets.exitCode, 0);
    EXPECT_EQ(targets.err, "");
    EXPECT_EQ(targets.out, "Root\t1\t\t1\t\nRoot.Doser\t2\t\t2\tPERM\n");
}

// The sample's text definitions in two controller languages, with a character code, reach the
// store and from there the target and documentation tables, written whole.
TEST(LumenoDump, TheSampleShowsItsTextsAndWritesTheirTables) {
    const TempFolder sample;
    copySample(sample);
    // This view prints UTF-8, in which the a umlaut is the two bytes C3 A4. The table files
    // further down hold the same letter as the single byte E4, so a mix-up of the two forms would
    // show in one of the two checks.
    const Outcome texts = runDump(sample.path(), {"--texts"});
    EXPECT_EQ(texts.exitCode, 0);
    EXPECT_EQ(texts.err, "");
    EXPECT_TRUE(nothingReported(texts));
    EXPECT_EQ(texts.out, "section System\n"
                         "SYS_RUN = 1:Pumpe l\xC3\xA4uft 2:Pump running\n"
                         "section Pumpen\n"
                         "PUMP_RUN = 1:Pumpe l\xC3\xA4uft 2:Pump running\n"
                         "PUMP_STOP = 1:Pumpe steht 2:Pump stopped\n");

    // A second folder takes the tables, so that they are not mixed with the files of the project.
    const TempFolder out;
    const Outcome tables = runDump(sample.path(), {"--text-tables", out.path().string()});
    EXPECT_EQ(tables.exitCode, 0);
    EXPECT_EQ(tables.err, "");
    EXPECT_EQ(tables.out, "ctr 2 3 42\nctr 1 3 36\ndoc 2 3 42\ndoc 1 3 36\n");
    const std::string ctr = out.read("ctr.txt");
    // An assertion and not an expectation, since the next check takes the first four bytes of the
    // file. Its expected string is built with an explicit length, because two of the four bytes
    // are zero and the first of them would otherwise end the text.
    ASSERT_EQ(ctr.size(), 106u);
    // Two tables, offsets of four bytes, then the German texts in the model's 8-bit form.
    EXPECT_EQ(ctr.substr(0, 4), std::string("\x02\x00\x04\x00", 4));
    EXPECT_NE(ctr.find("Pumpe l\xE4uft\n"), std::string::npos);
    // Only the size of the documentation table is checked, which is the same as that of the
    // controller's table.
    EXPECT_EQ(out.read("doku.txt").size(), 106u);
}

// Surfaces come newest first; a signal diagram is white on black unless the model says otherwise;
// Sizeable="1" makes a window of fixed size.
TEST(LumenoDump, TheSampleShowsItsTemplateSurfaces) {
    const TempFolder sample;
    copySample(sample);
    const Outcome surfaces = runDump(sample.path(), {"--surface-defs"});
    EXPECT_EQ(surfaces.exitCode, 0);
    EXPECT_EQ(surfaces.err, "");
    // Attributes that the model leaves out are printed as unset and not as 0, so that a missing
    // value stays apart from a given zero. The last column is the number of objects on the surface
    // and has to agree with the --surfaces view: SURFACE_CTR 102 has 10 here and ten kinds there.
    // DoserDef repeats the three surfaces of PumpDef, from which it is derived.
    EXPECT_EQ(surfaces.out, "System\tSURFACE_CTR\t102\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t10\n"
                            "System\tSURFACE_CTR\t0\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t1\n"
                            "System\tSURFACE_CTR\t5000\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t1\n"
                            "System\tSURFACE_CTR\t109\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t7\n"
                            "System\tSURFACE_CTR\t105\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t2\n"
                            "System\tSURFACE_CTR\t108\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t4\n"
                            "System\tSURFACE_CTR\t107\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t9\n"
                            "System\tSURFACE_CTR\t112\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t2\n"
                            "System\tSURFACE_CTR\t111\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t1\n"
                            "System\tSURFACE_VIS\t113\tunset\tunset\tunset\tunset\t0xFFFFFF\tunset\tPERM\t010\t2\n"
                            "System\tSURFACE_VIS\t110\tunset\tunset\tunset\tunset\t0xFFFFFF\tunset\tPERM\t010\t3\n"
                            "System\tSURFACE_VIS\t106\tunset\tunset\tunset\tunset\t0xFFFFFF\tunset\tPERM\t010\t5\n"
                            "System\tSURFACE_VIS\t104\tunset\tunset\tunset\tunset\t0xFFFFFF\tunset\tPERM\t010\t7\n"
                            "System\tSURFACE_VIS\t103\tunset\tunset\tunset\tunset\t0xC0C0C0\tunset\tPERM\t010\t2\n"
                            "System\tSURFACE_VIS\t101\tunset\tunset\tunset\tunset\t0xFFFFFF\tunset\tPERM\t010\t12\n"
                            "System\tSURFACE_PRINT\t0\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t1\n"
                            "System\tSURFACE_VIS\tMain\t20\t-10\t640\t-480\t0xE0E0E0\tunset\tPERM\t010\t2\n"
                            "System\tSURFACE_VIS\t0\tunset\tunset\t400\t-300\tunset\tunset\tPERM\t010\t7\n"
                            "PumpDef\tSURFACE_ICON\t0\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t1\n"
                            "PumpDef\tSIGNAL\tFlow\tunset\tunset\tunset\tunset\t0xFFFFFF\t0x000000\tPERM\t010\t2\n"
                            "PumpDef\tSURFACE_VIS\tPump\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t100\t3\n"
                            "MotorDef\tSIGNAL\tDrive\tunset\tunset\tunset\tunset\t0xFFFFFF\t0x000000\tPERM\t010\t1\n"
                            "MotorDef\tSIGICON\t0\tunset\tunset\tunset\tunset\t0xFFFFFF\t0x000000\tPERM\t010\t1\n"
                            "DoserDef\tSURFACE_ICON\t0\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t1\n"
                            "DoserDef\tSIGNAL\tFlow\tunset\tunset\tunset\tunset\t0xFFFFFF\t0x000000\tPERM\t010\t2\n"
                            "DoserDef\tSURFACE_VIS\tPump\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t100\t3\n"
                            "TankDef\tSURFACE_ICON\t0\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t2\n"
                            "TankDef\tSURFACE_VIS\t0\tunset\tunset\tunset\tunset\tunset\tunset\tPERM\t010\t1\n");
}

// Every definition of the sample gets its energy sum and total without a message; the motor's
// consumption feeds its sum, and the motor's sum the pump's.
TEST(LumenoDump, TheSampleShowsTheEnergyElementsOfEveryDefinition) {
    const TempFolder sample;
    copySample(sample);
    const Outcome energy = runDump(sample.path(), {"--energy"});
    EXPECT_EQ(energy.exitCode, 0);
    EXPECT_EQ(energy.err, "");
    EXPECT_TRUE(nothingReported(energy)) << energy.out;
    // The end of the line that is the same for each definition's total: a copy of the total's type
    // in kWh, and an equation that adds the current sum to the previous total. It is kept apart
    // because both the block and the loop below need it.
    const std::string total = "\tkind=3\tgroup=Foerderung\tID=Energy_Overall_EN_FOERDER"
                              "\tas=Energy_Overall_Foerderung[1]+((Energy_Sum_Foerderung/1000*100)/3600)\n";
    // Searched for as one block, so that the order is checked too: PumpDef's sum and total, then
    // the consumption and the sum of MotorDef. The kinds 1, 2 and 3 mark consumption, sum and
    // total. The chain reads upwards: Run*1500 is the motor's consumption, the motor's sum takes
    // it over, and the pump's sum takes the motor's.
    EXPECT_NE(energy.out.find("PumpDef\tEnergy_Sum_Foerderung\tkind=2\tgroup=Foerderung\tID=EN_FOERDER"
                              "\tas=Motor.Energy_Sum_Foerderung\n"
                              "PumpDef\tEnergy_Overall_Foerderung" +
                              total +
                              "MotorDef\tEnergy_Pumpenmotor_Run\tkind=1\tgroup=Foerderung\tID=EN_FOERDER\tas=Run*1500\n"
                              "MotorDef\tEnergy_Sum_Foerderung\tkind=2\tgroup=Foerderung\tID=EN_FOERDER"
                              "\tas=Energy_Pumpenmotor_Run\n"),
              std::string::npos)
        << energy.out;
    for (const char* definition : {"System", "PumpDef", "MotorDef", "DoserDef", "StationDef", "TankDef"}) {
        EXPECT_NE(energy.out.find(std::string(definition) + "\tEnergy_Overall_Foerderung" + total), std::string::npos)
            << definition;
    }
    // The list of types closes the view. The sample has a single energy group, so its type is the
    // last line.
    EXPECT_TRUE(energy.out.ends_with("TYPE\tEnergy_Overall_EN_FOERDER\tunit=kWh\n")) << energy.out;
}

TEST(LumenoDump, TheSampleShowsItsNumericElementsAsBuilt) {
    const TempFolder sample;
    copySample(sample);
    const Outcome numeric = runDump(sample.path(), {"--numeric"});
    EXPECT_EQ(numeric.exitCode, 0);
    EXPECT_EQ(numeric.err, "");
    // The columns are the element, its value as text, its range, a number and the value that
    // stands for none. That last one follows from the C type and the decimals: a short gives
    // -32768, with one decimal -3276.8 and with two -327.68; an unsigned long gives 4294967295 and
    // an unsigned char 255. The texts are padded to the digits of the type, so a TLevel with 5
    // digits and one decimal shows 25 with a blank in front. The blank before the unit stays even
    // when there is no unit, as at System.counter.
    EXPECT_EQ(numeric.out, "System.level\t 25.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "System.mode\t  0.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "System.counter\t   0 \t   0 ... 1000 \t5\t-32768\n"
                           "System.setpoint\t 1.25 \t 0.00 ... 10.00 \t5\t-327.68\n"
                           "System.stepValue\t  0.0 %\t  0.0 ... 100.0 %\t5\t-214748364.8\n"
                           "System.coLimit\t 80.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "System.coLevel\t  0.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "System.Energy_Sum_Foerderung\t        0 Wh\t        0 ... 100000000 Wh\t2\t4294967295\n"
                           "System.Energy_Overall_Foerderung\t        0 kWh\t        0 ... 100000000 kWh\t2\t4294967295\n"
                           "PumpDef.Flow\t0.000000e+00 m³/h\t0.000000e+00 ... 2.507500e+02 m³/h\t5\t9223372036854775808\n"
                           "PumpDef.Cycle_2\t0 \t0 ... 1 \t1\t255\n"
                           "PumpDef.Energy_Sum_Foerderung\t        0 Wh\t        0 ... 100000000 Wh\t2\t4294967295\n"
                           "PumpDef.Energy_Overall_Foerderung\t        0 kWh\t        0 ... 100000000 kWh\t2\t4294967295\n"
                           "MotorDef.Temp\t 20.0 °C\t-20.0 ...  80.0 °C\t5\t-3276.8\n"
                           "MotorDef.Drive\t  0.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "MotorDef.Load\t0.000000e+00 m³/h\t0.000000e+00 ... 2.507500e+02 m³/h\t5\t9223372036854775808\n"
                           "MotorDef.Energy_Pumpenmotor_Run\t        0 Wh\t        0 ... 100000000 Wh\t2\t4294967295\n"
                           "MotorDef.Energy_Sum_Foerderung\t        0 Wh\t        0 ... 100000000 Wh\t2\t4294967295\n"
                           "MotorDef.Energy_Overall_Foerderung\t        0 kWh\t        0 ... 100000000 kWh\t2\t4294967295\n"
                           "DoserDef.Reserve\t 10.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "DoserDef.Dose\t0.000000e+00 m³/h\t0.000000e+00 ... 2.507500e+02 m³/h\t5\t9223372036854775808\n"
                           "DoserDef.Flow\t0.000000e+00 m³/h\t0.000000e+00 ... 2.507500e+02 m³/h\t5\t9223372036854775808\n"
                           "DoserDef.Cycle_2\t0 \t0 ... 1 \t1\t255\n"
                           "DoserDef.Energy_Sum_Foerderung\t        0 Wh\t        0 ... 100000000 Wh\t2\t4294967295\n"
                           "DoserDef.Energy_Overall_Foerderung\t        0 kWh\t        0 ... 100000000 kWh\t2\t4294967295\n"
                           "StationDef.Setpoint\t 40.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "StationDef.Address\t   1 \t   0 ... 1000 \t5\t-32768\n"
                           "StationDef.Runs\t   0 \t   0 ... 1000 \t5\t-2147483648\n"
                           "StationDef.Delay\t   0 \t   0 ... 1000 \t5\t-2147483648\n"
                           "StationDef.Inflow\t  0.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "StationDef.MaxPumps\t   2 \t   0 ... 1000 \t5\t-2147483648\n"
                           "StationDef.Energy_Sum_Foerderung\t        0 Wh\t        0 ... 100000000 Wh\t2\t4294967295\n"
                           "StationDef.Energy_Overall_Foerderung\t        0 kWh\t        0 ... 100000000 kWh\t2\t4294967295\n"
                           "TankDef.Level\t 50.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "TankDef.Pressure\t     - bar\t -1.00 ...  16.00 bar\t2\t-327.68\n"
                           "TankDef.Curve\t 10.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "TankDef.Energy_Sum_Foerderung\t        0 Wh\t        0 ... 100000000 Wh\t2\t4294967295\n"
                           "TankDef.Energy_Overall_Foerderung\t        0 kWh\t        0 ... 100000000 kWh\t2\t4294967295\n"
                           "ReserveDef.Stock\t  0.0 %\t  0.0 ... 100.0 %\t5\t-3276.8\n"
                           "ReserveDef.Energy_Sum_Foerderung\t        0 Wh\t        0 ... 100000000 Wh\t2\t4294967295\n"
                           "ReserveDef.Energy_Overall_Foerderung\t        0 kWh\t        0 ... 100000000 kWh\t2\t4294967295\n");
}

} // namespace

TEST(LumenoDump, AssignsShowsWhatEachAssignTypeBecomes) {
    const TempFolder sample;
    copySample(sample);
    const Outcome assigns = runDump(sample.path(), {"--assigns"});
    EXPECT_EQ(assigns.exitCode, 0);
    EXPECT_EQ(assigns.err, "");
    // Collected as a list and not by key, because the position of a line is part of what is
    // checked.
    std::vector<std::string> lines;
    std::istringstream in(assigns.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // Has to stop the test when it fails, since the lines are read by fixed positions up to 33
    // below.
    ASSERT_EQ(lines.size(), 34u);
    // The first line is a type that the table does not know. For the other lines checked here the
    // position is the assign type plus one: lines[18] holds type 17 and lines[33] type 32. Unknown
    // types, such as 4 and 32, are printed with dashes and the text for an unknown assign and do
    // not end the run.
    EXPECT_EQ(lines[0], "-105\t0\t0\t----\t-\t----\t\tunbekanntes Assign");
    EXPECT_EQ(lines[2], "1\t1\t1\tPAR\tParam\t(*PARORG)\t_PA_\tPar");
    EXPECT_EQ(lines[5], "4\t0\t0\t----\t-\t----\t\tunbekanntes Assign");
    EXPECT_EQ(lines[18], "17\t17\t1\t_SYSTEM\tSystem\t(*SYSTEMORG)\t_SY_\tSys");
    EXPECT_EQ(lines[27], "26\t26\t1\t_FLAG\tFlag\t_FLAG\t_FL_\tFlags");
    EXPECT_EQ(lines[33], "32\t0\t0\t----\t-\t----\t\tunbekanntes Assign");
}

// An equation is worked off from left to right, without multiplication going first: 2+3*4 is
// (2+3)*4 = 20, not 14. Results have six decimals.
TEST(LumenoDump, FormulaPrintsTheValueOfAnEquationWithoutPrecedence) {
    struct Case {
        const char* text;
        const char* out;
        // The line expected for the modelling tool, or a null pointer when the equation has to
        // pass without any report.
        const char* report;
    };
    const Case cases[] = {
        {"2+3*4", "20.000000\n", nullptr},
        {"2*pi", "6.283185\n", nullptr},
        {"10-2", "10.000000\n", nullptr},
        // Reported as the equation is built, and the value goes on.
        {"pow(2)", "0.000000\n", "[COMMON]\t \tpow cannot be evaluated in equation (pow(2))"},
    };
    const TempFolder sample;
    copySample(sample);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome outcome = runDump(sample.path(), {"--formula", c.text});
        // Holds for the equation that cannot be evaluated as well: the trouble goes to the
        // modelling tool as a line, while the run itself succeeds and standard error stays empty.
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, c.out);
        // The pointer is tested first, because a std::string must not be made from a null pointer.
        // The comparison is with whole lines, so the context between the tabs counts too.
        const bool reported = c.report && std::find(outcome.toolLines.begin(), outcome.toolLines.end(),
                                                    std::string(c.report)) != outcome.toolLines.end();
        EXPECT_EQ(reported, c.report != nullptr);
        // Together with the line above this also covers the cases without a report: they may not
        // send any line at all, not only lack the expected one.
        EXPECT_EQ(nothingReported(outcome), c.report == nullptr);
    }
}

TEST(LumenoDump, TheSampleShowsItsPicturesAndTheObjectsOfItsSurfaces) {
    const TempFolder sample;
    copySample(sample);
    // Both switches go into one run. The pictures are printed first and the surfaces after them,
    // and neither view may disturb the other.
    const Outcome outcome = runDump(sample.path(), {"--pictures", "--surfaces"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // Each line names a picture or a surface and then the kinds of its objects as numbers, in
    // their order. The --action-objects view uses the same numbers: 23 17 17 17 27 35 38 at
    // CTR:109 come back there one by one. An object that is added to the demo changes this list
    // and the last column of --surface-defs.
    EXPECT_EQ(outcome.out, "Ventil (0, 0): 2\n"
                           "Schema (0, 0): 1 2 3 6 5 4 34\n"
                           "Leer (0, 0): 2\n"
                           "Rot (0, 0): 2\n"
                           "Gruen (0, 0): 2\n"
                           "Blau (0, 0): 7\n"
                           "Halb (0, 0): 7\n"
                           "Anzeige (0, 0): 7\n"
                           "System/CTR:102: 1 2 3 5 4 4 34 4 32 33\n"
                           "System/CTR:0: 5\n"
                           "System/CTR:5000: 5\n"
                           "System/CTR:109: 23 17 17 17 27 35 38\n"
                           "System/CTR:105: 11 11\n"
                           "System/CTR:108: 28 29 29 30\n"
                           "System/CTR:107: 18 11 5 15 11 20 15 19 26\n"
                           "System/CTR:112: 17 17\n"
                           "System/CTR:111: 14\n"
                           "System/VIS:113: 13 13\n"
                           "System/VIS:110: 12 14 22\n"
                           "System/VIS:106: 15 2 15 2 15\n"
                           "System/VIS:104: 11 11 11 11 11 11 11\n"
                           "System/VIS:103: 4 4\n"
                           "System/VIS:101: 23 2 3 1 5 4 2 34 17 17 35 38\n"
                           "System/PRINT:0: 5\n"
                           "System/VIS:Main: 5 4\n"
                           "System/VIS:0: 17 11 2 3 4 4 12\n"
                           "PumpDef/ICON:0: 4\n"
                           "PumpDef/SIGNAL:Flow: 25 24\n"
                           "PumpDef/VIS:Pump: 3 5 11\n"
                           "MotorDef/SIGNAL:Drive: 1\n"
                           "MotorDef/SIGICON:0: 2\n"
                           "DoserDef/ICON:0: 4\n"
                           "DoserDef/SIGNAL:Flow: 25 24\n"
                           "DoserDef/VIS:Pump: 3 5 11\n"
                           "TankDef/ICON:0: 2 32\n"
                           "TankDef/VIS:0: 2\n");
}

// The sample's drawing surface "101": a red rectangle, a blue disc, a green line, a magenta text,
// a placed yellow picture and a black frame flood-filled cyan, on white.
TEST(LumenoDump, TheSampleRendersItsDrawingSurface) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    // The picture goes into a folder of its own, so that nothing but the run's own files gets into
    // the project copy.
    const std::filesystem::path png = out.path() / "s.png";
    // A name without a module, as here, means a surface of the root.
    const Outcome outcome = runDump(sample.path(), {"--render", "101", "--png", png.string(), "--size", "400x200"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    const platform::BitmapResult image = platform::Bitmap::load(png);
    ASSERT_TRUE(image.ok()) << image.error;
    // The size is asserted before any pixel is read, because the probes below lie up to x = 340
    // and have to be inside the picture.
    ASSERT_EQ(image.bitmap.width(), 400);
    ASSERT_EQ(image.bitmap.height(), 200);
    struct Probe {
        int x;
        int y;
        platform::Color colour;
    };
    // One pixel well inside each shape, away from its edges, plus two points of the white ground.
    // The last two shapes test the fill: the frame at 320 is still black and its inside at 340 is
    // cyan.
    const Probe probes[] = {
        {5, 5, platform::rgb(255, 255, 255)},  {50, 60, platform::rgb(255, 0, 0)},
        {150, 60, platform::rgb(0, 0, 255)},   {100, 120, platform::rgb(0, 127, 0)},
        {270, 70, platform::rgb(255, 255, 0)}, {320, 60, platform::rgb(0, 0, 0)},
        {340, 60, platform::rgb(0, 255, 255)}, {100, 100, platform::rgb(255, 255, 255)},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(platform::colorOf(image.bitmap.pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
    }
    // The shapes of the letters depend on the font, so no single pixel can be named. The pure
    // magenta pixels in a field of 70 by 35 are counted instead; more than 50 of the 2450 show
    // that a text was drawn there.
    int magenta = 0;
    for (int y = 140; y < 175; ++y) {
        for (int x = 20; x < 90; ++x) {
            magenta += platform::colorOf(image.bitmap.pixel(x, y)) == platform::rgb(255, 0, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(magenta, 50);

    // The picture of the first run still lies at this path, so its existence says nothing here.
    // The failure is read from the exit code and from the name of the surface in the error.
    const Outcome missing = runDump(sample.path(), {"--render", "999", "--png", png.string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("\"999\""), std::string::npos) << missing.err;
}

// A picture size is two whole numbers that a bitmap may have; anything else is a usage error,
// not a number read past its end or a bitmap the drawing layer refuses later.
TEST(LumenoDump, ASizeThatNoBitmapCanHaveIsAUsageError) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const std::filesystem::path png = out.path() / "s.png";
    // The refused sizes go from numbers too large for 32 bits over signs, blanks and missing or
    // additional parts to the limits themselves: 32768 is one more than a side may have, and 8193
    // x 4096 = 33558528 is above 33554432 pixels although both sides are allowed. The last two
    // show that the smallest size and the longest side pass.
    const struct {
        const char* size;
        int exitCode;
    } cases[] = {
        {"1x99999999999", 2},
        {"99999999999x1", 2},
        {"0x5", 2},
        {"-1x5", 2},
        {"+5x5", 2},
        {"5x", 2},
        {"x5", 2},
        {"5x5x", 2},
        {"5 x5", 2},
        {"32768x1", 2},
        {"8193x4096", 2},
        {"5", 2},
        {"1x1", 0},
        {"32767x2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const Outcome outcome = runDump(sample.path(), {"--render", "101", "--png", png.string(), "--size", c.size});
        // A usage error ends with 2, unlike the 1 with which a run fails on an unknown surface or
        // a broken model, so the two can be told apart.
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        // A picture may exist exactly when the size was accepted. This needs the removal at the
        // end of the loop; without it a picture from an accepted size would still be there for a
        // refused one after it.
        EXPECT_EQ(std::filesystem::exists(png), c.exitCode == 0);
        if (c.exitCode == 2) {
            EXPECT_EQ(outcome.err, "lumeno-dump: --size " + std::string(c.size) +
                                       ": a size is WxH, each side from 1 to 32767 and at most 33554432 pixels\n");
        }
        std::filesystem::remove(png);
    }
}

// A headless render reads the project and writes nothing into it but its log: no window states,
// and no file opened for writing that is only read, so that a read-only project renders as well.
TEST(LumenoDump, ARenderLeavesAReadOnlyProjectAsItWas) {
    const TempFolder sample;
    copySample(sample);
    // The window states a run of the program left behind: no window open.
    sample.write("Windowstates.txt", std::string(4, '\0') + "," + std::string(43, '\0'));
    const TempFolder out;
    const std::filesystem::path png = out.path() / "s.png";
    // Path, content and time of the last change of every file before the run. The time is kept
    // too, because a file written again with the same bytes would not show in its content.
    std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sample.path())) {
        if (entry.is_regular_file()) {
            // The folder's read takes a name relative to the folder, while the iterator gives full
            // paths, hence the conversion.
            before[entry.path().string()] = {sample.read(entry.path().lexically_relative(sample.path()).string()),
                                             entry.last_write_time()};
        }
    }
    // The write bits of owner, group and others, taken together so that none of the three ways
    // stays open.
    constexpr auto allWrite = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                              std::filesystem::perms::others_write;
    // Adds or removes only the write bits of the folder and of everything in it. Read and search
    // bits are left alone, so the program can still walk through the project, and a change of
    // permissions does not touch the time of the last change that is compared below.
    const auto setWritable = [&](bool writable) {
        const auto change = writable ? std::filesystem::perm_options::add : std::filesystem::perm_options::remove;
        std::filesystem::permissions(sample.path(), allWrite, change);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(sample.path())) {
            std::filesystem::permissions(entry.path(), allWrite, change);
        }
    };
    // Comes after the last file that the test itself writes into the project; from here on its
    // content stays as recorded until the folder is made writable again.
    setWritable(false);
    // Which files of the project folder were written, made or renamed into it; as root the folder
    // stays writable, so this tells whatever the permissions.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The descriptor does not block, so that the reading below ends when there are no more events
    // instead of waiting for the next one.
    ASSERT_GE(watch, 0);
    // The watch has to be set before the program starts, or its first accesses would be missed.
    // IN_CLOSE_WRITE also tells of a file that was opened for writing and closed without a change.
    // A watch covers the folder itself and not its subfolders; changes to the files in those are
    // found by the comparison with the recorded state.
    ASSERT_GE(inotify_add_watch(watch, sample.path().c_str(), IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE), 0);

    const Outcome outcome = runDump(sample.path(), {"--render", "101", "--png", png.string(), "--size", "200x100"});

    std::vector<std::string> written;
    // Aligned for the event structure, because the bytes are read through a pointer to it.
    alignas(inotify_event) char events[16384];
    // Each read returns as many whole events as fit into the buffer. With no event left it returns
    // -1, which ends the loop.
    for (ssize_t n = read(watch, events, sizeof events); n > 0; n = read(watch, events, sizeof events)) {
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // An event without a name counts as an empty string. It is not the log's name and
            // therefore still makes the test fail.
            const std::string name = event->len > 0 ? event->name : "";
            if (name != "Common.log") {
                written.push_back(name);
            }
            // The events have different lengths: the name follows the structure, and len covers
            // the name with its padding, so only this sum leads to the next event.
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watch);
    // Write permission is given back before the folder is cleaned up, since a user other than root
    // cannot delete entries from a folder that is not writable.
    setWritable(true);
    // The run has to succeed although an ordinary user cannot make or write the log in the folder
    // either.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(std::filesystem::exists(png));
    // Neither a file reported as not found nor a word about the window states may appear: a file
    // that could be opened for reading only has to do, and the window states are not to be written
    // back.
    EXPECT_EQ(outcome.err.find("nicht gefunden"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("Windowstates"), std::string::npos) << outcome.err;
    EXPECT_EQ(written, std::vector<std::string>{});
    // Goes over the files that existed before. New files are no matter of this loop; those made
    // directly in the project folder are found by the watch. The log is left out because the run
    // may write to it.
    for (const auto& [path, file] : before) {
        if (std::filesystem::path(path).filename() == "Common.log") {
            continue;
        }
        EXPECT_EQ(sample.read(std::filesystem::path(path).lexically_relative(sample.path()).string()), file.first)
            << path;
        EXPECT_EQ(std::filesystem::last_write_time(path), file.second) << path;
    }
}

// The controller surface "102" holds one object of every kind a controller surface draws: each
// writes its C line from the chain's end, and its record.
TEST(LumenoDump, TheSampleEmitsEveryKindOfItsControllerSurface) {
    const TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--emit", "102"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // Each object points to the one before it and the first one to NULL, so the chain is entered
    // at its last object, Root_7. The number in KSML_BIN_DATA is the place of the object's record
    // and counts units of two bytes: the rectangle's record starts at 58 and the line's at 66,
    // which are 16 bytes.
    const std::string lines =
        "QL_CONST CVisSetPos QL_MROM Root_0 = {{VTYPE_SETPOS, (CVisObj QL_MROM*)NULL}, KSML_BIN_DATA(DVisSetPos, 0)};\n"
        "QL_CONST CVisSize QL_MROM Root_1 = {{VTYPE_SIZE, (CVisObj QL_MROM*)NULL},KSML_BIN_DATA(DVisSize, 14)};\n"
        "QL_CONST CVisSize QL_MROM Root_2 = {{VTYPE_SIZE, (CVisObj QL_MROM*)&Root_1},KSML_BIN_DATA(DVisSize, 32)};\n"
        "QL_CONST CVisSize QL_MROM Root_3 = {{VTYPE_SIZE, (CVisObj QL_MROM*)&Root_2},KSML_BIN_DATA(DVisSize, 37)};\n"
        "QL_CONST CVisText QL_MROM Root_4 = {{VTYPE_TEXT, (CVisObj QL_MROM*)&Root_3},KSML_BIN_DATA(DVisText, 42)};\n"
        "QL_CONST CVisCirc QL_MROM Root_5 = {{VTYPE_CIRC, (CVisObj QL_MROM*)&Root_4}, KSML_BIN_DATA(DVisCirc, 50)};\n"
        "QL_CONST CVisRect QL_MROM Root_6 = {{VTYPE_RECT, (CVisObj QL_MROM*)&Root_5}, KSML_BIN_DATA(DVisRect, 58)};\n"
        "QL_CONST CVisLine QL_MROM Root_7 = {{VTYPE_LINE, (CVisObj QL_MROM*)&Root_6}, KSML_BIN_DATA(DVisLine, 66)};\n"
        "first: &Root_7\n";
    // The generated C text has carriage returns; without them the expected text can be written
    // with plain line feeds.
    std::string out = outcome.out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_TRUE(out.starts_with(lines)) << out;
    // The set-up; the controller picture's bitmap and picture; the valve picture's rectangle and
    // picture, written once for both placements; the placements, the text, the circle, the
    // rectangle and the line.
    EXPECT_NE(out.find("block 0: 000002809cff\n"), std::string::npos) << out;
    // Block 3 follows block 0 with its 6 bytes, that is 3 units of two bytes, so the numbers of
    // the blocks show the lengths of the records before them.
    EXPECT_NE(out.find("block 3: 000007000000000000000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("block 27: 00000900130000000000\n"), std::string::npos) << out;
    // The record starts with the place of the object before it, low byte first: 3a00 is 58, where
    // the rectangle Root_6 has its record. A record that changes its length therefore moves the
    // links of the objects behind it.
    EXPECT_NE(out.find("block 66: 3a0001000000ecfffe00ecff01000000\n"), std::string::npos) << out;
    // The controller picture's 16 x 16 bitmap in ksml.bmp: its head (one bit per pixel, in bands),
    // then two bands of eight black and eight white columns.
    const std::string band = std::string(16, '0') + std::string(16, 'f');
    // One band has 16 columns of 8 rows, one byte per column: eight bytes 00 and eight bytes ff,
    // written as 16 digits each. The head before the bands starts with 1000 1000, which is 16 by
    // 16 with the low byte first.
    EXPECT_NE(out.find("picture 0: 100010000101" + band + band + "\n"), std::string::npos) << out;
    // Nine lines are the eight objects and the line with the first one. The other thirteen are
    // twelve blocks and one picture. The count makes sure that the valve picture, which is placed
    // twice, does not get its records twice.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 9 + 13);
}

// The demo's picture surface "103" shows a blue 24-bit bitmap and a 1-bit one whose white half is
// transparent, on grey.
TEST(LumenoDump, TheSampleRendersItsBitmapPictures) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const std::filesystem::path png = out.path() / "p.png";
    const Outcome outcome = runDump(sample.path(), {"--render", "103", "--png", png.string(), "--size", "160x80"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    const platform::BitmapResult image = platform::Bitmap::load(png);
    ASSERT_TRUE(image.ok()) << image.error;
    const platform::Color grey = platform::rgb(0xC0, 0xC0, 0xC0);
    struct Probe {
        int x;
        int y;
        platform::Color colour;
    };
    // The points at 85 and 105 lie in the two halves of the 1-bit bitmap: the black half is drawn,
    // while the white one lets the grey ground through. The grey is the background colour that
    // --surface-defs shows for surface 103.
    const Probe probes[] = {
        {5, 5, grey},
        {35, 35, platform::rgb(0, 0, 255)},
        {85, 35, platform::rgb(0, 0, 0)},
        {105, 35, grey},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(platform::colorOf(image.bitmap.pixel(p.x, p.y)), p.colour) << p.x << "," << p.y;
    }
}

// The built-in display definitions in their order, then the model's.
TEST(LumenoDump, TheSampleListsItsDisplayDefinitionsAfterTheBuiltInOnes) {
    const TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--visdefs"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // Kept in the order of the output, as the built-in definitions have to come first.
    std::vector<std::string> lines;
    std::istringstream in(outcome.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    // 40 built-in definitions take the positions 0 to 39 and the 4 of the model follow from 40 on.
    // The built-in ones are tested at a few positions only; one that is inserted or left out
    // before such a position moves it and is noticed there.
    ASSERT_EQ(lines.size(), 44u) << outcome.out;
    EXPECT_EQ(lines[0], "VNText1\t2\t11");
    EXPECT_EQ(lines[25], "VNTextWinFonts\t2\t11");
    // A definition without a number of its own shows a dash in the second column.
    EXPECT_EQ(lines[26], "VNRotation01\t3\t11");
    EXPECT_EQ(lines[31], "VMNSpider1\t-\t13");
    EXPECT_EQ(lines[39], "VNRadioBut01\t0\t11");
    EXPECT_EQ(lines[40], "Lampe\t4\t11");
    EXPECT_EQ(lines[41], "Pegel\t36\t11");
    EXPECT_EQ(lines[42], "Zeiger\t37\t11");
    EXPECT_EQ(lines[43], "PumpLamp\t4\t11");
}

// The demo's element fields, bound to their elements in the module tree; the PC's own values have
// none.
TEST(LumenoDump, TheSampleBindsItsElementFields) {
    const TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--fields"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // The columns are the surface, the reference as the model writes it, the display definition
    // and the name of the element found. Pump[1].Mode is resolved through the array index, as in
    // the --find view. The pump's surface appears once for each module that has it, including the
    // doser, whose definition inherits it, and Flush is looked up in that module each time.
    EXPECT_EQ(outcome.out, "Root/105\tTank.Level\tVNText8\tLevel\n"
                           "Root/105\tPump[1].Mode\tVNText8\tMode\n"
                           "Root/107\tlevel\tVNText8\tlevel\n"
                           "Root/107\tpump\tVNText8\tpump\n"
                           "Root/104\tTank.Level\tVNText1\tLevel\n"
                           "Root/104\tTank.Level\tVNBar1\tLevel\n"
                           "Root/104\tPump[1].Mode\tLampe\tMode\n"
                           "Root/104\tTank.Level\tVNText1\tLevel\n"
                           "Root/104\tPC_SYSTIME\tVNText1\t-\n"
                           "Root/104\tlevel\tVNBar1\tlevel\n"
                           "Root/104\tpump\tPumpLamp\tpump\n"
                           "Root/0\tcounter\tVNText1\tcounter\n"
                           "Root.Pump/Pump\tFlush\tPumpLamp\tFlush\n"
                           "Root.Pump2/Pump\tFlush\tPumpLamp\tFlush\n"
                           "Root.Doser/Pump\tFlush\tPumpLamp\tFlush\n");
}

// The action objects of both kinds of surface with their keys and chains; the global keys of the
// run: the surface "5000" and the AKEYGLOBAL key, the one read last first.
TEST(LumenoDump, TheSampleListsItsActionObjectsAndGlobalKeys) {
    const TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--action-objects"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // Only objects that can carry an action are listed: surface 108 has the kinds 28 29 29 30 but
    // shows its two of kind 29. The columns are the surface, the kind, the name of the action, the
    // key and the chain. The lines marked global come last and name the definition System and not
    // the path Root, which the surfaces before them have.
    EXPECT_EQ(outcome.out, "Root/109\t23\t-\t0\t2\n"
                           "Root/109\t17\tAICON\t13\t11\n"
                           "Root/109\t17\tAKEY\t317\t15\n"
                           "Root/109\t17\tAKEYGLOBAL\t318\t18\n"
                           "Root/109\t27\t-\t319\t-\n"
                           "Root/109\t35\t-\t0\t19\n"
                           "Root/109\t38\t-\t0\t17\n"
                           "Root/108\t29\t-\t0\t2\n"
                           "Root/108\t29\t-\t0\t-\n"
                           "Root/107\t20\t-\t0\t15\n"
                           "Root/107\t26\t-\t0\t5\n"
                           "Root/112\t17\tAKEY\t320\t13 7 12 14\n"
                           "Root/112\t17\tAKEY\t321\t9 3 4 10\n"
                           "Root/101\t23\t-\t0\t8\n"
                           "Root/101\t17\tAICON\t315\t2\n"
                           "Root/101\t17\tAKEY\t316\t5 21\n"
                           "Root/101\t35\t-\t0\t5\n"
                           "Root/101\t38\t-\t0\t6\n"
                           "Root/0\t17\tAICON\t322\t6\n"
                           "global\tSystem/5000\t-\t1\n"
                           "global\tSystem/109\t17\t1\n");
}

// The controller surface "109" writes one line of its kind per action object, and the AICON's
// picture once.
TEST(LumenoDump, TheSampleEmitsItsControllerActionObjects) {
    const TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--emit", "109"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // The last entry counts all generated constants. As 1 + 3 + 1 + 1 + 1 is 7, no line of a
    // further kind can hide in the output. The blank at the end of each text keeps a name from
    // matching a longer one that begins the same way.
    const std::vector<std::pair<std::string, std::size_t>> lines{
        {"QL_CONST CVisActionEnter ", 1}, {"QL_CONST CVisActionIcon ", 3}, {"QL_CONST CVisTouchKey ", 1},
        {"QL_CONST CVisActionExit ", 1},  {"QL_CONST CVisActionPerm ", 1}, {"QL_CONST ", 7},
    };
    for (const auto& [line, count] : lines) {
        EXPECT_EQ(occurrences(outcome.out, line), count) << line << "\n" << outcome.out;
    }
    // The objects are numbered from 0, so the chain of seven is entered at Root_6.
    EXPECT_NE(outcome.out.find("first: &Root_6\n"), std::string::npos) << outcome.out;
}

// The controller surface "105" writes one CVisElem line per field, with the value case, the value
// slot and the proportional-font slot, and the fields' records.
TEST(LumenoDump, TheSampleEmitsItsControllerElementFields) {
    const TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--emit", "105"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    std::string out = outcome.out;
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    // Compared whole, with the layout of the generated lines. The two fields are Tank.Level and
    // Pump[1].Mode of the --fields view. The first record has 12 bytes, which are six units, so
    // the second field refers to place 6; each field stands in its own slots.
    EXPECT_EQ(out,
              "QL_CONST CVisElem QL_MROM Root_0 = {{VTYPE_ENUM, (CVisObj QL_MROM*)NULL},KSML_BIN_DATA(DVisElem, "
              "0), 0 , 0\n"
              "#ifdef QL_PROPFONT\n"
              "\t\t\t\t\t\t, 0\n"
              "#endif // QL_PROPFONT\n"
              "\t\t\t\t};\n"
              "QL_CONST CVisElem QL_MROM Root_1 = {{VTYPE_ENUM, (CVisObj QL_MROM*)&Root_0},KSML_BIN_DATA(DVisElem, "
              "6), 1 , 2\n"
              "#ifdef QL_PROPFONT\n"
              "\t\t\t\t\t\t, 4\n"
              "#endif // QL_PROPFONT\n"
              "\t\t\t\t};\n"
              "first: &Root_1\n"
              "block 0: 0000edff080000000000fdfe\n"
              "block 6: 00000000080001000000fdfe\n");
}

// The demo's level bar and pump lamp follow the values that --set gives their elements.
TEST(LumenoDump, TheSampleDrawsItsFieldsWithTheValuesSet) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    // The two values and the colours they have to give: the middle of the level bar and the lamp
    // of the pump.
    struct Case {
        const char* level;
        const char* pump;
        platform::Color barMiddle;
        platform::Color lamp;
    };
    // The probed point of the bar lies between the levels 25 and 75, so it is still ground at the
    // one and filled at the other. The lamp is red for 0 and green for 1. Both colours have to
    // change between the cases, so a value that is ignored cannot pass twice.
    const Case cases[] = {
        {"level=25", "pump=0", platform::rgb(255, 255, 255), platform::rgb(255, 0, 0)},
        {"level=75", "pump=1", platform::rgb(0, 0, 255), platform::rgb(0, 255, 0)},
    };
    for (const Case& c : cases) {
        // The name of the file contains the level, so that no case can read the picture of the one
        // before.
        const std::filesystem::path png = out.path() / (std::string(c.level) + ".png");
        // The switch --set is given twice in one run and each has to reach its own element.
        const Outcome outcome = runDump(sample.path(), {"--render", "104", "--set", c.level, "--set", c.pump, "--png",
                                                        png.string(), "--size", "400x200"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
        const platform::BitmapResult image = platform::Bitmap::load(png);
        ASSERT_TRUE(image.ok()) << image.error;
        EXPECT_EQ(platform::colorOf(image.bitmap.pixel(120, 90)), c.barMiddle) << c.level;
        EXPECT_EQ(platform::colorOf(image.bitmap.pixel(310, 110)), c.lamp) << c.pump;
    }
    // An element that the root does not have ends the run and is named in the error, so that a
    // misspelt name is not passed over in silence.
    const Outcome unknown =
        runDump(sample.path(), {"--render", "104", "--set", "nothing=1", "--png", (out.path() / "x.png").string()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("\"nothing\""), std::string::npos) << unknown.err;
}

// Surface "106" shows its red rectangle while the element "mode" is 1 and the blue one otherwise.
TEST(LumenoDump, TheSampleDrawsTheBranchThatItsConditionChooses) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    struct Case {
        const char* mode;
        platform::Color shown;
    };
    // The same point is read in both cases; the two rectangles share this place, and only the
    // condition decides which colour it has.
    const Case cases[] = {{"mode=1", platform::rgb(255, 0, 0)}, {"mode=0", platform::rgb(0, 0, 255)}};
    for (const Case& c : cases) {
        const std::filesystem::path png = out.path() / (std::string(c.mode) + ".png");
        const Outcome outcome =
            runDump(sample.path(), {"--render", "106", "--set", c.mode, "--png", png.string(), "--size", "120x80"});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
        const platform::BitmapResult image = platform::Bitmap::load(png);
        ASSERT_TRUE(image.ok()) << image.error;
        EXPECT_EQ(platform::colorOf(image.bitmap.pixel(50, 40)), c.shown) << c.mode;
    }
}

// The menu of "107" with its entries, condition and action condition, the action keys of "112" and
// the folder of "108" with its cards, as the controller's tables name them.
TEST(LumenoDump, TheSampleEmitsItsMenuAndFolder) {
    const TempFolder sample;
    copySample(sample);
    struct Case {
        const char* surface;
        std::vector<std::pair<std::string, std::size_t>> lines;
    };
    // The texts end with a blank where a longer name begins alike: CVisFolder with its blank does
    // not count CVisFolderEnd. The two CVisElem lines of surface 107 are its fields level and
    // pump, which the --fields view lists as well.
    const Case cases[] = {
        {"107",
         {{"QL_CONST CVisMenuBegin ", 1},
          {"QL_CONST CVisMenuEnd ", 1},
          {"QL_CONST CVisElem ", 2},
          {"QL_CONST CVisText ", 1},
          {"QL_CONST CVisAMenu ", 1},
          {"QL_CONST CVisCond ", 2},
          {"'}', 1, 10 ,", 1},
          {"QL_CONST CVisActionCondition ", 1},
          {"'>', 1, 900 ,", 1}}},
        // OPEN's record links the CLOSE before it and names the surface 105 (0x69).
        {"112", {{"QL_CONST CVisActionIcon ", 2}, {": 0200030000006900\n", 1}}},
        {"108",
         {{"CVisFolder ", 1},
          {"CVisCard ", 2},
          {"(struct S_Modul QL_MROM *)&Root, 105}", 1},
          {"QL_CONST CVisFolderEnd ", 1}}},
    };
    // The program is started once for each surface, and every count is taken from the output of
    // that one run.
    for (const Case& c : cases) {
        const Outcome outcome = runDump(sample.path(), {"--emit", c.surface});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
        for (const auto& [line, count] : c.lines) {
            // An exact number is expected and not only the presence, so an object written twice is
            // noticed too.
            EXPECT_EQ(occurrences(outcome.out, line), count) << c.surface << ": " << line << "\n" << outcome.out;
        }
    }
}

// Surface "110" shows the tank's icon surface through a module icon and its visualisation surface
// through a full view, each moved to its offset.
TEST(LumenoDump, TheSampleDrawsAModuleIconAndAFullView) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const std::filesystem::path png = out.path() / "110.png";
    const Outcome outcome = runDump(sample.path(), {"--render", "110", "--png", png.string(), "--size", "300x120"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    const platform::BitmapResult image = platform::Bitmap::load(png);
    ASSERT_TRUE(image.ok()) << image.error;
    // The first two points belong to the icon surface: its black frame and the white inside it,
    // which is the ground showing through. The third is the cyan block of the visualisation
    // surface, and the last lies to the left of both, where nothing may be drawn.
    EXPECT_EQ(platform::colorOf(image.bitmap.pixel(20, 40)), platform::rgb(0, 0, 0));
    EXPECT_EQ(platform::colorOf(image.bitmap.pixel(35, 40)), platform::rgb(255, 255, 255));
    EXPECT_EQ(platform::colorOf(image.bitmap.pixel(115, 40)), platform::rgb(0, 255, 255));
    EXPECT_EQ(platform::colorOf(image.bitmap.pixel(5, 40)), platform::rgb(255, 255, 255));
}

// The pump's signal-flow surface "Flow" becomes executeSignalFlow: the motor's signal icon (with its
// banner, the motor's definition having methods), then the connection that feeds the pump's mode into
// the motor's speed. The pump's own methods are no signal functions.
TEST(LumenoDump, TheSampleWritesItsSignalFunction) {
    const TempFolder sample;
    copySample(sample);
    const Outcome outcome = runDump(sample.path(), {"--signals", "PumpDef"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // The function has neither parameters nor a result; the elements are named in its text with a
    // leading dollar sign.
    EXPECT_TRUE(outcome.out.starts_with("void executeSignalFlow(void)\n")) << outcome.out;
    EXPECT_EQ(occurrences(outcome.out, "SIGICON/DID 490/@@@"), 2u) << outcome.out;
    EXPECT_EQ(occurrences(outcome.out, "\t * Signalicon: Motor\n\t * Motor\n"), 1u) << outcome.out;
    // Looks for a method of the pump itself, which may not be written into this output.
    EXPECT_EQ(occurrences(outcome.out, "void Start(void)"), 0u) << outcome.out;
    EXPECT_EQ(occurrences(outcome.out, "\t * from Mode to Motor.Speed\n"), 1u) << outcome.out;
    // The text runs up to the closing brace, so the connection has to be the last thing in the
    // function, after the signal icon. The value goes from the pump's Mode to the Speed of its
    // motor.
    EXPECT_EQ(occurrences(outcome.out, "SIGCONNECTION/DID 491/@@@\t$Motor.Speed = $Mode;\n}\n"), 1u) << outcome.out;

    // An unknown definition fails with its name in the error and does not give an empty function.
    const Outcome unknown = runDump(sample.path(), {"--signals", "Nothing"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("\"Nothing\""), std::string::npos) << unknown.err;
}

// Surface "113" shows a trend chart and a spider chart of the root's elements; the spider's web is
// filled grey between its spokes.
TEST(LumenoDump, TheSampleDrawsItsCharts) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const std::filesystem::path png = out.path() / "113.png";
    // The charts get their values for level and mode through --set, since no controller answers in
    // this run.
    const Outcome outcome = runDump(sample.path(), {"--render", "113", "--set", "level=60", "--set", "mode=1", "--png",
                                                    png.string(), "--size", "700x300"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    const platform::BitmapResult image = platform::Bitmap::load(png);
    ASSERT_TRUE(image.ok()) << image.error;
    // The first point lies in the filled web of the spider chart. The second lies outside it and
    // has to stay white, so that a fill which runs over its border is noticed.
    EXPECT_EQ(platform::colorOf(image.bitmap.pixel(500, 130)), platform::rgb(0x7F, 0x7F, 0x7F));
    EXPECT_EQ(platform::colorOf(image.bitmap.pixel(380, 150)), platform::rgb(255, 255, 255));
}

// Writes the charts into the given folder as chart1.png and chart2.png. What they contain is told
// by the printed lines, and the trend's picture is searched for its curves as well.
TEST(LumenoDump, ChartsAreDrawnInPlaybackOfAGeneratedRecording) {
    const TempFolder sample;
    copySample(sample);
    const TempFolder out;
    const Outcome outcome = runDump(sample.path(), {"--charts", out.path().string()});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(nothingReported(outcome)) << outcome.out;
    // The view is fitted to the minute of records and centred on the playback's last record, so the
    // trend shows the newer half of them; the spider shows current values only.
    EXPECT_EQ(outcome.out, "chart1.png VMNHisto1 elements=2 points=301 bk=FFFFFF\n"
                           "chart2.png VMNSpider1 elements=3 points=0 bk=FFFFFF\n");

    const platform::BitmapResult trend = platform::Bitmap::load(out.path() / "chart1.png");
    ASSERT_TRUE(trend.ok()) << trend.error;
    // Each element draws its own curve in a colour of its own.
    std::map<uint32_t, int> curvePixels;
    for (int32_t y = 0; y < trend.bitmap.height(); ++y) {
        for (int32_t x = 0; x < trend.bitmap.width(); ++x) {
            // Only the lower 24 bits hold the colour; the upper byte is masked out so that it
            // cannot split one colour into several entries.
            const uint32_t rgb = trend.bitmap.pixel(x, y) & 0xFFFFFF;
            const uint32_t r = rgb >> 16;
            const uint32_t g = (rgb >> 8) & 0xFF;
            const uint32_t b = rgb & 0xFF;
            // Equal parts of red, green and blue make a grey, and black and white are among these.
            // They are passed over, so that the ground and other colourless parts do not count as
            // curves.
            if (r != g || g != b) {
                ++curvePixels[rgb];
            }
        }
    }
    // Counts the colours with at least 50 pixels. A curve across the chart reaches that number,
    // while a few scattered pixels of a mixed colour do not.
    const auto drawn =
        std::count_if(curvePixels.begin(), curvePixels.end(), [](const auto& colour) { return colour.second >= 50; });
    // The trend has two elements, so at least two colours are needed; curves drawn in one and the
    // same colour would give only one.
    EXPECT_GE(drawn, 2);
    // For the spider chart it is enough that its picture can be loaded; its drawing is tested with
    // surface 113.
    EXPECT_TRUE(platform::Bitmap::load(out.path() / "chart2.png").ok());
}
