// ctr-session recording the two controllers of `ctrsim --bus` over the connection library through
// the system set-up: every record after the controllers' first answer holds what --read shows of
// them, whether or not the project itself names the connection library.

#include "support/CtrsimProcess.h"
#include "support/RecordedValues.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SerialLinkSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

// "<id>\t<path>\t<value>" lines of --read, by path.
std::map<std::string, std::string> readValues(const std::string& out) {
    std::map<std::string, std::string> values;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        const std::size_t path = line.find('\t');
        // With no first tab, the npos is passed on instead of searched from, because npos + 1
        // wraps to 0. Lines with fewer than two tabs, such as "online 1", are thus skipped. In
        // "9\tCtrl.Limit\t900" the tabs are at 1 and 12, which gives the 10 characters from 2 as
        // path and "900" as value.
        const std::size_t value = path == std::string::npos ? path : line.find('\t', path + 1);
        if (value != std::string::npos) {
            // A path printed twice keeps its last value.
            values[line.substr(path + 1, value - path - 1)] = line.substr(value + 1);
        }
    }
    return values;
}

} // namespace

TEST(LibraryRecording, EveryRecordAfterTheFirstAnswerHoldsWhatTheControllersHold) {
    const CtrsimProcess ctrsim({"--bus"});
    ASSERT_FALSE(ctrsim.device().empty()) << ctrsim.errors();
    const TempFolder config;
    // The device path is known only once ctrsim runs, so the set-up is written here. The session
    // below gets no --device and depends on this entry.
    config.write("vorlane/cclSerial.ini",
                 "[General]\r\nPort=1\r\nDelayPerByte=50\r\n[Devices]\r\nCOM1=" + ctrsim.device() + "\r\n");
    // Declared after config, so it is destroyed before the folder it points to.
    const ScopedVariable configHome("XDG_CONFIG_HOME", config.path().c_str());
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "bus";
    // The leading blank belongs to the match, so erasing it takes the whole attribute with its
    // separator.
    const std::string namesLibrary = " Desk=\"CD=1\"";
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "the project names the library" : "the project names no library");
        // Each pass edits a fresh copy, so the second pass's change touches neither the fixture
        // nor the first pass.
        const TempFolder project;
        for (const char* name : {"modul.xml", "struct.lst", "statmach.txt"}) {
            std::filesystem::copy_file(fixture / name, project / name);
        }
        std::string model = project.read("modul.xml");
        // Proves that the first pass really names the library, and keeps the erase below from
        // throwing on npos.
        ASSERT_NE(model.find(namesLibrary), std::string::npos);
        if (!named) {
            project.write("modul.xml", model.erase(model.find(namesLibrary), namesLibrary.size()));
        }
        const TempFolder saved;
        // 5000 ms at a --store of 200 ms make about 25 records, of which the check below demands
        // 20.
        const Outcome outcome =
            runTool(sessionProgram,
                    {"--project", project.path().string(), "--library", "--fetch-params", "--read", "--record", "--acq",
                     "100", "--store", "200", "--seconds", "5", "--save", (saved / "run.qlf").string()});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_NE(outcome.out.find("online 1\n"), std::string::npos) << outcome.out;
        // Not const, because the lookups use operator[]: a path that was not printed yields an
        // empty string and fails its comparison.
        std::map<std::string, std::string> read = readValues(outcome.out);

        const Outcome measured = runTool("/usr/bin/ncdump", {(saved / "run_m.nc").string()});
        ASSERT_EQ(measured.exitCode, 0) << measured.err;
        // 5 s at 200 ms; a loaded machine may lose a few periods and the first answer takes its time.
        EXPECT_GE(ncdumpValues(measured.out, "timeline").size(), 20U);
        for (const BusRecordedElement& element : busRecordedElements) {
            SCOPED_TRACE(element.path);
            EXPECT_EQ(read[element.path], element.held);
            // An empty result means that the column passed; other text shows up in the failure
            // message.
            EXPECT_EQ(markersThenValue(ncdumpValues(measured.out, element.variable), element.marker, element.held, 15),
                      "");
        }
        // The parameter record after the fetch holds the parameter as the controller does.
        const Outcome parameters = runTool("/usr/bin/ncdump", {(saved / "run_p.nc").string()});
        ASSERT_EQ(parameters.exitCode, 0) << parameters.err;
        EXPECT_EQ(read[busRecordedParameter.path], busRecordedParameter.held);
        const std::vector<std::string> offsets = ncdumpValues(parameters.out, busRecordedParameter.variable);
        // back() on an empty vector would be undefined, so this has to stop the test first.
        ASSERT_FALSE(offsets.empty()) << parameters.out;
        // Only the last record is compared, since earlier ones may predate the fetch.
        EXPECT_EQ(offsets.back(), busRecordedParameter.held);
    }
}

// The model is copied unchanged and so still names the library; only --device differs from the
// set-up above.
TEST(LibraryRecording, WithADeviceTheSetUpTakesTheSerialLinkThoughTheProjectNamesTheLibrary) {
    const TempFolder project;
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "bus";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt"}) {
        std::filesystem::copy_file(fixture / name, project / name);
    }
    const CtrsimProcess ctrsim({"--serial", "--project", project.path().string(), "--value", "Tank.Count=4711"});
    ASSERT_FALSE(ctrsim.device().empty()) << ctrsim.errors();
    const TempFolder config;
    // The folder stays empty, so no serial set-up of the machine's user can supply a port.
    const ScopedVariable configHome("XDG_CONFIG_HOME", config.path().c_str());
    const Outcome outcome = runTool(sessionProgram, {"--project", project.path().string(), "--device", ctrsim.device(),
                                                     "--record", "--read", "--seconds", onlineSeconds});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(readValues(outcome.out)["Tank.Count"], "4711") << outcome.out;
    // Searched in the raw output, because readValues drops this line without tabs.
    EXPECT_NE(outcome.out.find("online 1\n"), std::string::npos) << outcome.out;
}
