// What ctr-session reads and records over the serial link is what the controller sent, and nothing
// else: no parameter before a fetch brought them, no last value kept alive over a dead line, no
// stamp that was not the time of its record, no unsigned value turned into a marker. The
// controller is the simulated one on a pseudo-terminal with its fault rules; recordings are read
// back with ncdump.

#include "support/CtrsimProcess.h"
#include "support/TempFolder.h"
#include "tools/SerialLinkSession.h"
#include "tools/LumenoDumpRun.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The elements of the serial-link fixture as a recording holds them: the controller's value and
// the marker that stands for no value.
struct Recorded {
    std::string variable;
    std::string controllerValue;
    std::string marker;
};
// Ctrl.Mode (BYTE) and Ctrl.Offset (SHORT); cut to 16 bits, the long marker would be a 0.
const Recorded parameters[] = {{"g10", "3", "-1"}, {"g11", "-42", "-32768"}};
// Tank.Full (an input's byte, with the byte marker), Pump.Strokes (ULONG) and Ctrl.Gain (DOUBLE).
const Recorded measured[] = {{"g2", "1", "-1"}, {"g5", "123456", "-1"}, {"g8", "2.5", "9.22337203685478e+18"}};

// Every record's stamp is a real date and time, later than the one before.
void expectAdvancingStamps(const std::filesystem::path& file) {
    const std::vector<std::string> dates = valuesOf(file, "dateline");
    const std::vector<std::string> times = valuesOf(file, "timeline");
    ASSERT_EQ(dates.size(), times.size());
    ASSERT_FALSE(dates.empty()) << file;
    int64_t previous = -1;
    for (std::size_t i = 0; i < dates.size(); ++i) {
        const int64_t date = std::stoll(dates[i]);
        const int64_t time = std::stoll(times[i]);
        EXPECT_GE(date >> 16, 2000) << "record " << i << " of " << file;
        EXPECT_NE(date & 0xFF, 0) << "record " << i << " of " << file;
        const int64_t key = date << 32 | time;
        EXPECT_GT(key, previous) << "record " << i << " of " << file << " repeats or goes back";
        previous = key;
    }
}

struct Session {
    ctrsim::SerialController model{ctrsim::demoSerialState()};
    ctrsim::Controller controller{model.handler(), ctrsim::Framing::Serial};
    TempFolder project;
    TempFolder records;

    Session() { copySerialLinkProject(project); }

    Outcome run(std::vector<std::string> switches) {
        switches.insert(switches.begin(), {"--project", project.path().string(), "--device", controller.devicePath()});
        return runTool(sessionProgram, switches);
    }
    std::filesystem::path folder() const { return records / "R"; }
    Outcome record(std::vector<std::string> switches) {
        switches.insert(switches.begin(), {"--record-dir", folder().string(), "--store", "100", "--acq", "50"});
        return run(switches);
    }
};

} // namespace

TEST(LinkTruth, ParametersReadAsNoValueUntilAFetchBroughtThem) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        std::optional<ctrsim::Fault> fault;
        int exitCode;
        bool fetched;
    };
    const Case cases[] = {
        {"no fetch", {}, std::nullopt, 0, false},
        {"the fetch's answer has a wrong check byte",
         {"--fetch-params"},
         ctrsim::Fault{ctrsim::Fault::Kind::Garble, 153, 1000},
         1,
         false},
        {"the fetch's answer loses a byte",
         {"--fetch-params"},
         ctrsim::Fault{ctrsim::Fault::Kind::Drop, 153, 1000},
         1,
         false},
        {"a fetch", {"--fetch-params"}, std::nullopt, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        if (c.fault) {
            session.controller.addFault(*c.fault);
        }
        std::vector<std::string> switches = c.switches;
        switches.insert(switches.end(), {"--read", "--seconds", onlineSeconds});
        const Outcome outcome = session.run(switches);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        const std::vector<std::string> out = lines(outcome.out);
        ASSERT_EQ(out.size(), 12U) << outcome.out;
        EXPECT_EQ(out[8], c.fetched ? "9\tCtrl.Limit\t900" : "9\tCtrl.Limit\tnovalue");
        EXPECT_EQ(out[9], c.fetched ? "10\tCtrl.Mode\t3" : "10\tCtrl.Mode\tnovalue");
        EXPECT_EQ(out[10], c.fetched ? "11\tCtrl.Offset\t-42" : "11\tCtrl.Offset\tnovalue");
        // The measured values came with every poll.
        EXPECT_EQ(out[4], "5\tPump.Strokes\t123456");
        EXPECT_EQ(out[11], "online 1");
    }
}

TEST(LinkTruth, ParametersAreRecordedAsNoValueUntilAFetchBroughtThem) {
    for (const bool fetchFails : {true, false}) {
        SCOPED_TRACE(fetchFails ? "the fetch fails" : "the fetch succeeds");
        Session session;
        if (fetchFails) {
            // The recording fetches once the controller is online; every answer to it is lost.
            session.controller.addFault({ctrsim::Fault::Kind::Drop, 153, 1000});
        }
        const Outcome outcome = session.record({"--seconds", onlineSeconds});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::filesystem::path file = session.folder() / "temporary_p.nc";
        for (const Recorded& r : parameters) {
            SCOPED_TRACE(r.variable);
            const std::vector<std::string> values = valuesOf(file, r.variable);
            ASSERT_FALSE(values.empty());
            EXPECT_EQ(values.back(), fetchFails ? r.marker : r.controllerValue);
            for (const std::string& value : values) {
                EXPECT_TRUE(value == r.marker || value == r.controllerValue) << value;
            }
        }
        expectAdvancingStamps(file);
    }
}

TEST(LinkTruth, ADeadLinkGoesOfflineAndBackAndNoRecordMeanwhileHoldsAValue) {
    Session session;
    // About a second of good polls, then a good many whose answers all have a wrong check byte: few
    // enough that a loaded machine still gets through them, and good polls behind them, in the
    // session's time.
    session.controller.addFault({ctrsim::Fault::Kind::Garble, 18, 25, 1000, 30});
    const Outcome outcome = session.record({"--seconds", "10"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The loss is told once.
    EXPECT_EQ(occurrences(outcome.err, "message 10013"), 1U) << outcome.err;
    const std::filesystem::path file = session.folder() / "temporary_m.nc";
    for (const Recorded& r : measured) {
        SCOPED_TRACE(r.variable);
        const std::vector<std::string> values = valuesOf(file, r.variable);
        ASSERT_FALSE(values.empty());
        for (const std::string& value : values) {
            ASSERT_TRUE(value == r.marker || value == r.controllerValue) << value;
        }
        // Live, then no value while offline, then live again: once the values went, none came
        // back before the link did.
        const auto firstValue = std::find(values.begin(), values.end(), r.controllerValue);
        const auto offline = std::find(firstValue, values.end(), r.marker);
        ASSERT_NE(offline, values.end()) << "the link never went offline";
        const auto back = std::find(offline, values.end(), r.controllerValue);
        ASSERT_NE(back, values.end()) << "the link never came back";
        EXPECT_EQ(std::find(back, values.end(), r.marker), values.end()) << "offline once more";
        EXPECT_GE(back - offline, 3) << "too short an offline period for the failing polls";
    }
    expectAdvancingStamps(file);
}

TEST(LinkTruth, RecordsWithoutControllerCarryAdvancingStamps) {
    // A controller that never answers: the recording holds only markers, each record stamped with
    // the time it was taken.
    Session session;
    session.controller.setHandler([](const ctrsim::Request&) { return ctrsim::Bytes{}; });
    const Outcome outcome = session.record({"--seconds", "1.5"});
    EXPECT_EQ(outcome.exitCode, 1);
    const std::filesystem::path file = session.folder() / "temporary_m.nc";
    EXPECT_GE(valuesOf(file, "timeline").size(), 5U);
    for (const Recorded& r : measured) {
        for (const std::string& value : valuesOf(file, r.variable)) {
            EXPECT_EQ(value, r.marker) << r.variable;
        }
    }
    expectAdvancingStamps(file);
    expectAdvancingStamps(session.folder() / "temporary_p.nc");
}

TEST(LinkTruth, AnUnsignedLongFromTwoToThe31KeepsItsBitPattern) {
    Session session;
    session.model.change([](ctrsim::SerialControllerState& state) {
        const uint32_t strokes = 0xCDCF3AD6;
        for (int i = 0; i < 4; ++i) {
            state.status[8 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(strokes >> (8 * i));
        }
    });
    const Outcome outcome = session.record({"--seconds", onlineSeconds});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::vector<std::string> values = valuesOf(session.folder() / "temporary_m.nc", "g5");
    ASSERT_FALSE(values.empty());
    // NC_INT holds the 32 bits as a signed number; the no-value marker would be -1 or -2147483648.
    EXPECT_EQ(values.back(), std::to_string(static_cast<int32_t>(0xCDCF3AD6U)));
    for (const std::string& value : values) {
        EXPECT_TRUE(value == "-1" || value == values.back()) << value;
    }

    const Outcome read = session.run({"--read", "--seconds", onlineSeconds});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(lines(read.out)[4], "5\tPump.Strokes\t" + std::to_string(0xCDCF3AD6U));
}

TEST(LinkTruth, ASessionWhoseControllerNeverAnswersFailsNamingTheDevice) {
    const std::vector<std::vector<std::string>> modes = {
        {"--read"}, {"--record-dir", "R"}, {"--panel", "receive,wait:200"}, {"--tables"}, {}};
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode.empty() ? "no switch" : mode[0]);
        Session session;
        session.controller.setHandler([](const ctrsim::Request&) { return ctrsim::Bytes{}; });
        std::vector<std::string> switches = mode;
        if (mode.size() == 2 && mode[0] == "--record-dir") {
            switches[1] = session.folder().string();
        }
        switches.insert(switches.end(), {"--seconds", "0.5"});
        const Outcome silent = session.run(switches);
        EXPECT_EQ(silent.exitCode, 1) << silent.err;
        EXPECT_NE(silent.err.find("ctr-session: the controller on " + session.controller.devicePath()),
                  std::string::npos)
            << silent.err;

        // A device that is not there at all is named too.
        const std::string missing = (session.project / "ttyGone").string();
        std::vector<std::string> gone{"--project", session.project.path().string(), "--device", missing};
        gone.insert(gone.end(), switches.begin(), switches.end());
        const Outcome absent = runTool(sessionProgram, gone);
        EXPECT_EQ(absent.exitCode, 1) << absent.err;
        EXPECT_NE(absent.err.find(missing), std::string::npos) << absent.err;
    }
}

// A slow controller: its acknowledges 1.5 s late, past the program's wait for them, or its answers
// 0.8 s late, inside the program's wait. Pump.Strokes holds the controller's time of day in
// milliseconds when it took the request, so that each record tells how old its value is: never
// older than the record's period and the half second the program allows a poll.
TEST(LinkTruth, ALateAnswerIsRecordedOnlyWhileItIsYoungerThanTheRecordsPeriod) {
    // An acknowledge 1.5 s late lands in the next try's wait or in the pause after a failed one,
    // which drops it: how many polls succeed is the machine's timing, not the controller's. Either
    // way no value may be older than the record allows.
    enum class Held { Values, NoValues, Either };
    struct Case {
        const char* name;
        ctrsim::Fault::Kind kind;
        int lateMs;
        int periodMs;
        // Whether records must hold the controller's values, must hold none, or may do either.
        Held held;
        // Only one poll in this many is late.
        int every = 1;
        // The controller switches its image this often (a relay that toggles), and holds the time
        // of the switch; without, each request's own time.
        int switchMs = 0;
    };
    const Case cases[] = {
        {"acknowledges late", ctrsim::Fault::Kind::LateAcknowledge, 1500, 3000, Held::Either},
        {"answers late", ctrsim::Fault::Kind::LateAnswer, 800, 1000, Held::Values},
        {"answers later than a short period allows", ctrsim::Fault::Kind::LateAnswer, 800, 100, Held::NoValues},
        // The late answer reaches the link while it tries the next poll again: whichever try's
        // answer it takes, the image it holds is as old as the first try that may be answered.
        {"one poll in five answers 1.5 s late", ctrsim::Fault::Kind::LateAnswer, 1500, 1000, Held::Either, 5},
        {"one poll in five acknowledges 1.5 s late", ctrsim::Fault::Kind::LateAcknowledge, 1500, 1000, Held::Either,
         5},
        // A record every 100 ms: no value may be older than 0.6 s, however late the answers it
        // waits for come.
        {"one poll in five answers 1.5 s late, records every 100 ms", ctrsim::Fault::Kind::LateAnswer, 1500, 100,
         Held::Either, 5},
        // A relay's two images, switched every 1.7 s: each recorded value is of the image the
        // controller held 0.6 s before its record at the most.
        {"two images switched every 1.7 s, one poll in five answered 1.5 s late", ctrsim::Fault::Kind::LateAnswer,
         1500, 100, Held::Either, 5, 1700},
        {"two images switched every 1.7 s, one poll in five acknowledged 1.5 s late",
         ctrsim::Fault::Kind::LateAcknowledge, 1500, 100, Held::Either, 5, 1700},
        // A relay holds the late reply and passes the next try at once: the second try's own
        // answer comes first and the first try's, older, on its heels.
        {"every other poll answered 1.5 s late by a relay", ctrsim::Fault::Kind::LateRelayed, 1500, 100,
         Held::Either, 2},
        {"two images switched every 1.7 s, one poll in five answered 1.5 s late by a relay",
         ctrsim::Fault::Kind::LateRelayed, 1500, 100, Held::Either, 5, 1700},
    };
    const int64_t allowanceMs = 500;
    // The engine reads a record's values a moment after it stamped it.
    const int64_t slackMs = 150;
    // Each case has a controller and sessions of its own, so the cases run side by side and the
    // test takes as long as its longest case.
    auto check = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        auto slow = [&c](Session& session) {
            session.controller.setHandler([&c, &session,
                                           inner = session.model.handler()](const ctrsim::Request& request) {
                if ((request.cmd1 == 18 && request.cmd2 == 0) || request.cmd1 == 153) {
                    const platform::LocalTime local = platform::clock().localTime();
                    uint32_t now = static_cast<uint32_t>(
                        ((local.hour * 60 + local.minute) * 60 + local.second) * 1000 + local.millisecond);
                    if (c.switchMs > 0) {
                        now -= now % static_cast<uint32_t>(c.switchMs);
                    }
                    session.model.change([now](ctrsim::SerialControllerState& state) {
                        for (std::size_t i = 0; i < 4; ++i) {
                            state.status[8 + i] = static_cast<uint8_t>(now >> (8 * i));
                        }
                    });
                }
                return inner(request);
            });
            // The polls and the parameter fetches alike.
            for (const uint8_t command : {uint8_t{18}, uint8_t{153}}) {
                ctrsim::Fault fault{c.kind, command, 1000000, c.lateMs};
                fault.every = c.every;
                session.controller.addFault(fault);
            }
        };
        Session session;
        slow(session);
        const std::string period = std::to_string(c.periodMs);
        const Outcome outcome = session.run({"--record-dir", session.folder().string(), "--store", period, "--acq",
                                             "50", "--seconds", std::to_string(3 * c.periodMs / 1000 + 7)});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        const std::filesystem::path file = session.folder() / "temporary_m.nc";
        const std::vector<std::string> values = valuesOf(file, "g5");
        const std::vector<std::string> times = valuesOf(file, "timeline");
        ASSERT_EQ(values.size(), times.size());
        ASSERT_FALSE(values.empty());
        int taken = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] == "-1") {
                continue;
            }
            ++taken;
            const int64_t age = std::stoll(times[i]) - std::stoll(values[i]);
            EXPECT_GE(age, -slackMs) << "record " << i;
            // The image a value came from was the controller's until its next switch.
            EXPECT_LE(age - c.switchMs, c.periodMs + allowanceMs + slackMs) << "record " << i;
        }
        if (c.held != Held::Either) {
            EXPECT_EQ(taken > 0, c.held == Held::Values) << taken << " of " << values.size() << " records hold a value";
        }

        // --read holds its values to the same rule, with its own periods. Its controller is one of
        // its own: the recording's controller still works through the tries that session left
        // queued on its line, one late reply after the other, and would answer them to this one.
        Session reading;
        slow(reading);
        const Outcome read = reading.run({"--read", "--acq", "50", "--store", period, "--seconds", onlineSeconds});
        ASSERT_EQ(read.exitCode, 0) << read.err;
        const std::vector<std::string> out = lines(read.out);
        ASSERT_EQ(out.size(), 12U) << read.out;
        if (c.held == Held::NoValues) {
            EXPECT_EQ(out[4], "5\tPump.Strokes\tnovalue");
        }
        if (c.held == Held::Either && out[11] == "online 0") {
            EXPECT_EQ(out[4], "5\tPump.Strokes\tnovalue");
        } else {
            EXPECT_EQ(out[11], "online 1");
        }
    };
    std::vector<std::thread> runs;
    for (const Case& c : cases) {
        runs.emplace_back(check, std::cref(c));
    }
    for (std::thread& run : runs) {
        run.join();
    }
}

// The serial line carries the status image and the parameters, no process or system values: in
// the model of every assign form, whose controller holds its process and system values in images
// of their own, they read and record as no value, while the parameters at the same offsets read
// as the controller holds them. So do the elements without an address, which no link can read.
// Every type records its marker, the one a recording without controller holds: a forced float the
// float marker, a text dashes.
TEST(LinkTruth, ProcessAndSystemValuesReadAndRecordAsNoValueOverTheSerialLine) {
    const TempFolder folder;
    const std::filesystem::path project = folder / "project";
    const std::filesystem::path compiled = folder / "compiled";
    const Outcome made = runTool(TEST_BIN_DIR "/modelgen", {"--all-forms", "plain", "--out", project.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::filesystem::create_directory(compiled);
    const Outcome compile = runDump(project, {"--compile", compiled.string()});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    std::filesystem::copy_file(compiled / "struct.lst", project / "struct.lst",
                               std::filesystem::copy_options::overwrite_existing);

    // The system and process values share their offsets with parameters.
    CtrsimProcess controller({"--serial", "--project", project.string(), "--value", "Root.Forms.SYS_cf=7", "--value",
                              "Root.Forms.PROC_cf=9", "--value", "Root.Forms.PAR_cf=5"});
    ASSERT_FALSE(controller.device().empty()) << controller.errors();
    // The controller keeps each value in its own image.
    EXPECT_TRUE(controller.waitForLine("value Root.Forms.SYS_cf=7")) << controller.output();
    EXPECT_TRUE(controller.waitForLine("value Root.Forms.PAR_none=0")) << controller.output();

    const Outcome read = runTool(sessionProgram, {"--project", project.string(), "--device", controller.device(),
                                                  "--fetch-params", "--read", "--seconds", onlineSeconds});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    std::map<std::string, std::string> values;
    for (const std::string& line : lines(read.out)) {
        std::istringstream fields(line);
        std::string id, path, value;
        if (std::getline(fields, id, '\t') && std::getline(fields, path, '\t') && std::getline(fields, value)) {
            values[path] = value;
        }
    }
    EXPECT_EQ(values["Root.Forms.PAR_cf"], "5");
    EXPECT_EQ(values["Root.Forms.PAR_none"], "0");
    EXPECT_EQ(lines(read.out).back(), "online 1");

    // Every process and system value of the list and every element without an address but the
    // operator's events, read and recorded.
    struct Unread {
        std::string variable;
        std::string path;
        std::string type;
    };
    std::vector<Unread> unread;
    std::set<std::string> types;
    std::ifstream entries(project / "struct.lst");
    for (std::string line; std::getline(entries, line);) {
        std::istringstream fields(line);
        std::string id, type, size, memory, kind, path, scale, address;
        fields >> id >> type >> size >> memory >> kind >> path >> scale >> address;
        if (kind == "_SYSTEM" || kind == "PROCESS" || kind == "SIM" || (!path.empty() && address.empty() && kind != "EVT")) {
            unread.push_back({"g" + std::to_string(std::stoi(id)), path, type});
            types.insert(type);
        }
    }
    EXPECT_EQ(types, (std::set<std::string>{"BYTE", "CHAR", "SHORT", "USHORT", "LONG", "ULONG", "FLOAT", "DOUBLE",
                                            "STRING", "DATE", "TIME"}));
    for (const Unread& u : unread) {
        EXPECT_EQ(values[u.path], "novalue") << u.path;
    }

    // The markers are what a recording holds without a controller.
    auto record = [&](const std::string& name, const char* seconds) {
        const std::filesystem::path records = folder / name;
        runTool(sessionProgram, {"--project", project.string(), "--device", controller.device(), "--record-dir",
                                 records.string(), "--store", "100", "--acq", "50", "--seconds", seconds});
        return records;
    };
    ASSERT_TRUE(controller.pullCable());
    const std::filesystem::path silent = record("silent", "1");
    ASSERT_TRUE(controller.plugIn());
    const std::filesystem::path online = record("online", onlineSeconds.c_str());
    // The markers by type as ncdump prints them: a FLOAT kept as the controller's integer holds the
    // long marker in an int, a forced float the float marker.
    const std::map<std::string, std::set<std::string>> markersOf = {
        {"BYTE", {"-1"}},     {"CHAR", {"-128"}},          {"SHORT", {"-32768"}},
        {"USHORT", {"-1"}},   {"LONG", {"-2147483648"}},   {"ULONG", {"-1"}},
        {"DATE", {"-2147483648"}}, {"TIME", {"-2147483648"}}, {"DOUBLE", {"9.22337203685478e+18"}},
        {"FLOAT", {"-2147483648", "9.223372e+18"}}};
    int found = 0;
    for (const Unread& u : unread) {
        for (const char* file : {"temporary_m.nc", "temporary_p.nc"}) {
            const std::vector<std::string> markers = valuesOf(silent / file, u.variable);
            const std::vector<std::string> held = valuesOf(online / file, u.variable);
            if (markers.empty()) {
                continue;
            }
            ++found;
            const std::string& marker = markers.front();
            if (u.type == "STRING") {
                EXPECT_TRUE(marker.size() > 3 && marker.find_first_not_of('-', 1) == marker.size() - 1)
                    << u.path << " in " << file << ": " << marker;
            } else {
                EXPECT_EQ(markersOf.at(u.type).count(marker), 1U) << u.path << " in " << file << ": " << marker;
            }
            ASSERT_FALSE(held.empty()) << u.path << " in " << file;
            for (const std::string& value : held) {
                EXPECT_EQ(value, marker) << u.path << " in " << file;
            }
        }
    }
    EXPECT_GT(found, 50);
}
