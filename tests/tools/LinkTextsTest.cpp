// A text written to a controller whose texts are 16-bit characters (UC=1) or UTF-8 (UC=2) reaches it
// whole, from an action and from the text dialog: the simulated controller's parameter image holds
// every character in that encoding and zeros to the element's end.

#include "support/CtrsimProcess.h"
#include "support/TempFolder.h"
#include "support/WaitWithin.h"
#include "tools/LumenoDumpRun.h"
#include "tools/SerialLinkSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sample with its controller's texts in the encoding of `uc`, and the element list its
// compilation makes of it.
void makeProject(const TempFolder& project, int uc) {
    copySample(project);
    editModel(project, "UC=0", "UC=" + std::to_string(uc));
    const TempFolder compiled;
    const Outcome compile = runDump(project.path(), {"--compile", compiled.path().string()});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    std::filesystem::copy_file(compiled / "struct.lst", project / "struct.lst",
                               std::filesystem::copy_options::overwrite_existing);
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

} // namespace

TEST(LinkTexts, ATextReachesAUnicodeControllerWholeFromAnActionAndFromTheDialog) {
    // "Käse 5€ Ωμ". A COPY takes it from the root's local text, typed there first: longer than half
    // that element's MaxChar of 16, it holds no padding blanks that the COPY would take along.
    const std::string text = "K\xC3\xA4se 5\xE2\x82\xAC \xCE\xA9\xCE\xBC";
    // A PUT's value is a text of the model's code page, which has no Greek letters.
    const std::string codePageText = "K\xC3\xA4se 5\xE2\x82\xAC";
    const std::vector<uint8_t> utf16 = {'K', 0, 0xE4, 0, 's', 0, 'e', 0, ' ',  0,    '5', 0,
                                        0xAC, 0x20, ' ', 0, 0xA9, 0x03, 0xBC, 0x03};
    const std::vector<uint8_t> utf8 = {'K', 0xC3, 0xA4, 's', 'e', ' ', '5', 0xE2, 0x82, 0xAC, ' ', 0xCE, 0xA9, 0xCE, 0xBC};
    const std::vector<uint8_t> codePage16 = {'K', 0, 0xE4, 0, 's', 0, 'e', 0, ' ', 0, '5', 0, 0xAC, 0x20};
    const std::vector<uint8_t> codePage8 = {'K', 0xC3, 0xA4, 's', 'e', ' ', '5', 0xE2, 0x82, 0xAC};
    struct Case {
        const char* what;
        int uc;
        std::vector<std::string> steps;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"COPY, 16-bit", 1, {"--edit", "stepText=" + text, "--action", "COPY;Src=stepText;Dst=Pump.Label"}, utf16},
        {"dialog, 16-bit", 1, {"--edit", "Pump.Label=" + text}, utf16},
        {"PUT, 16-bit", 1, {"--action", "PUT;ID=Pump.Label;Wert=" + codePageText}, codePage16},
        {"COPY, UTF-8", 2, {"--edit", "stepText=" + text, "--action", "COPY;Src=stepText;Dst=Pump.Label"}, utf8},
        {"dialog, UTF-8", 2, {"--edit", "Pump.Label=" + text}, utf8},
        {"PUT, UTF-8", 2, {"--action", "PUT;ID=Pump.Label;Wert=" + codePageText}, codePage8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder project;
        ASSERT_NO_FATAL_FAILURE(makeProject(project, c.uc));
        const ListPlace label = placeInList(project / "struct.lst", "Root.Pump.Label");
        // 20 characters and their end.
        ASSERT_EQ(label.size, c.uc == 1 ? 42U : 21U);
        std::vector<uint8_t> expected = c.expected;
        expected.resize(label.size, 0);

        CtrsimProcess controller({"--serial", "--project", project.path().string(), "--value", "Root.Pump.Label=Ostpumpe"});
        ASSERT_FALSE(controller.device().empty()) << controller.errors();
        std::vector<std::string> switches{"--project", project.path().string(), "--device", controller.device(),
                                          "--seconds", onlineSeconds};
        switches.insert(switches.end(), c.steps.begin(), c.steps.end());
        const Outcome session = runTool(sessionProgram, switches);
        EXPECT_EQ(session.exitCode, 0) << session.err;

        // The controller's whole image once the parameter set reached it.
        const std::string want = hexOf(expected);
        const auto holdsText = [&] {
            const std::vector<std::string> images = controller.linesStartingWith("parameter image ");
            return !images.empty() && images.back().substr(2 * label.offset, want.size()) == want;
        };
        EXPECT_TRUE(holdsWithin(peerAnswersSeconds, holdsText, std::chrono::milliseconds(10)))
            << "the controller holds "
            << controller.linesStartingWith("parameter image ").back().substr(2 * label.offset, want.size());
    }
}
