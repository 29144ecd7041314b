// The tool tips of the sample's surfaces say what a field or an icon is: an element without an
// information text is told by its description or name, a module icon by its module, never by
// question marks. The view driver opens the surfaces in windows on a screen of its own and prints
// each view's tips.

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Tip {
    std::string view;
    std::string text;
};

std::vector<Tip> tipsOf(const std::string& printed) {
    std::vector<Tip> tips;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            tips.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
    }
    return tips;
}

} // namespace

TEST(SampleTips, NoTipOfTheSurfacesAndTheDebugViewIsQuestionMarksOrEmpty) {
    if (!std::filesystem::exists("/usr/bin/xvfb-run")) {
        GTEST_SKIP() << "no xvfb-run";
    }
    const TempFolder project;
    copySampleProject(project.path());
    const ProgramOutcome viewed = runProgram(
        "/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", std::string(TEST_BIN_DIR) + "/lumeno-view",
                              "--project", project.path().string(), "--open", "Root:104", "--open",
                              "Root.Tank:debug:0", "--do", "wait 300", "--print-tips"});
    ASSERT_EQ(viewed.exitCode, 0) << viewed.err;
    const std::vector<Tip> tips = tipsOf(viewed.out);
    ASSERT_FALSE(tips.empty()) << viewed.out;
    bool levelTold = false;
    for (const Tip& tip : tips) {
        EXPECT_EQ(tip.text.find("???"), std::string::npos) << tip.view << ": " << tip.text;
        EXPECT_FALSE(tip.text.empty() || tip.text == " ") << tip.view;
        // Tank.Level has no information text: its description tells it.
        levelTold = levelTold || tip.text.starts_with("F\xC3\xBCllstand");
    }
    EXPECT_TRUE(levelTold) << viewed.out;
}
