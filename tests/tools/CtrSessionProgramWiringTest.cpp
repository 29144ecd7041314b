// ctr-session as the program runs its controller side, on a project whose model gives its
// parameter version (3), its device id (7) and a forced float: values and parameter files follow
// the model without any switch standing in for it.

#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SerialLinkSession.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/ProjectImage.h"
#include "tools/ctrsim/SerialController.h"

#include "fundel/Fundel.h"
#include "platform/ByteOrder.h"
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Byte position of the gain value within the parameter block. The tests use the same layout for
// the simulated controller's block and for the set.par file: device id in bytes 2 and 3, version
// in bytes 4 and 5, the four-byte float in bytes 8 to 11, all little-endian.
constexpr std::size_t gainOffset = 8;

void copyWiringProject(const TempFolder& folder) {
    const std::filesystem::path fixture = std::filesystem::path(FIXTURES_DIR) / "program-wiring";
    for (const char* name : {"modul.xml", "struct.lst", "statmach.txt", "config.ini"}) {
        std::filesystem::copy_file(fixture / name, folder / name);
    }
}

// The fixture's controller, whose parameter head carries the model's device id and version.
ctrsim::SerialControllerState wiringController(const TempFolder& project) {
    // The list is read as the tools read it, with the basic functions of a run of their own.
    const FundelRun fundel;
    std::string error;
    std::vector<std::string> warnings;
    const std::optional<ctrsim::ProjectImage> image = ctrsim::ProjectImage::load(project.path(), error, warnings);
    // A non-fatal check, because GoogleTest's ASSERT macros need a function returning void; the
    // loader's error text goes into the failure output.
    EXPECT_TRUE(image) << error;
    ctrsim::SerialControllerState state = image ? image->state(0, 1) : ctrsim::SerialControllerState{};
    platform::storeLittleEndian<int16_t>(state.parameters.data() + 2, 7);
    platform::storeLittleEndian<int16_t>(state.parameters.data() + 4, 3);
    return state;
}

} // namespace

TEST(ProgramWiring, TheSessionWritesReadsSavesAndLoadsAForcedFloat) {
    const TempFolder project;
    copyWiringProject(project);
    // Declared before the controller that takes its handler, so it is also destroyed after it. It
    // keeps the parameter block across the separate program runs below.
    ctrsim::SerialController model(wiringController(project));
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    const std::vector<std::string> base{
        "--project", project.path().string(), "--device", controller.devicePath(), "--seconds", onlineSeconds};
    // Each call is a fresh run of the program against the same controller. The base arguments are
    // copied, so one run's steps do not leak into the next; only the controller's state and
    // saved.xml carry over.
    auto session = [&](std::vector<std::string> steps) {
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        return runTool(sessionProgram, arguments);
    };

    const Outcome written = session({"--write", "1=1.5", "--read"});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    EXPECT_NE(written.out.find("1\tgain\t1.5\n"), std::string::npos) << written.out;
    // Looks past the printed text at the controller's own bytes: 1.5F has the bits 0x3FC00000, so
    // bytes 8 to 11 must read 00 00 C0 3F.
    EXPECT_EQ(platform::loadLittleEndian<uint32_t>(model.state().parameters.data() + gainOffset),
              platform::floatBits(1.5F));

    const std::filesystem::path saved = project / "saved.xml";
    const Outcome save = session({"--fetch-params", "--save-params", saved.string()});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const std::string xml = project.read("saved.xml");
    EXPECT_NE(xml.find("GERAET_ID=\"7\" PARAM_LEN=\"32\" PARAM_VER=\"3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("Name=\"gain\" Wert=\"1.5000\""), std::string::npos) << xml;

    // Moves the controller away from the saved 1.5. Without this step the load below would pass
    // even if it wrote nothing.
    const Outcome changed = session({"--write", "1=9", "--read"});
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_NE(changed.out.find("1\tgain\t9\n"), std::string::npos) << changed.out;

    // The file's head is the model's: no question and no refusal, and the float comes back.
    const Outcome loaded = session({"--fetch-params", "--load-params", saved.string(), "--read"});
    ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_NE(loaded.out.find("1\tgain\t1.5\n"), std::string::npos) << loaded.out;
    EXPECT_EQ(loaded.err.find("question"), std::string::npos) << loaded.err;
    EXPECT_EQ(loaded.err.find("message"), std::string::npos) << loaded.err;
}

TEST(ProgramWiring, TheSessionRefusesAParFileOfAnotherVersionNamingIt) {
    struct Case {
        int16_t deviceId;
        int16_t version;
        const char* message;
    };
    // The accepted case has no message; the others differ from the model's 7/3 in one field each,
    // so that each message is tied to its own cause.
    const std::vector<Case> cases{{7, 3, nullptr}, {7, 4, "message 10031"}, {9, 3, "message 10035"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.deviceId) + "/" + std::to_string(c.version));
        // Project and controller are new in each case, so a 2.5 loaded by the accepted case cannot
        // show up in a refused one.
        const TempFolder project;
        copyWiringProject(project);
        std::string file(32, '\0');
        auto* at = reinterpret_cast<uint8_t*>(file.data());
        // The first field holds the block's length, equal to the 32 bytes of the file. Bytes not
        // set here stay zero.
        platform::storeLittleEndian<int16_t>(at, 32);
        platform::storeLittleEndian<int16_t>(at + 2, c.deviceId);
        platform::storeLittleEndian<int16_t>(at + 4, c.version);
        platform::storeLittleEndian(at + gainOffset, platform::floatBits(2.5F));
        project.write("set.par", file);
        ctrsim::SerialController model(wiringController(project));
        ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
        const std::string path = (project / "set.par").string();
        const Outcome outcome =
            runTool(sessionProgram, {"--project", project.path().string(), "--device", controller.devicePath(),
                                     "--fetch-params", "--load-params", path, "--read", "--seconds", onlineSeconds});
        // A refused file still ends the session with exit code 0, so the refusal shows only in the
        // error output and in the gain.
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        // The file carries 2.5: it must arrive when the head matches, while a refused file must
        // leave the controller's 0 in place.
        EXPECT_NE(outcome.out.find(c.message ? "1\tgain\t0\n" : "1\tgain\t2.5\n"), std::string::npos) << outcome.out;
        if (c.message) {
            const std::size_t line = outcome.err.find(c.message);
            ASSERT_NE(line, std::string::npos) << outcome.err;
            // The search starts at the message, so a path printed only before it does not count as
            // naming the refused file.
            EXPECT_NE(outcome.err.find(path, line), std::string::npos) << outcome.err;
        }
    }
}
