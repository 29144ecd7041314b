// --object-viewer draws a module definition of the sample as the diagram library's object viewer
// does, lists its boxes and lines, and answers hit tests at given points.

#include "platform/Bitmap.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The line of `out` that starts with `prefix`; empty when none does.
std::string lineStarting(const std::string& out, const std::string& prefix) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // The first match wins, so a caller has to give enough of the line to tell it from earlier
        // ones.
        if (line.starts_with(prefix)) {
            return line;
        }
    }
    return {};
}

// The edges stand in the order in which the listing prints them. An edge that is never read stays
// 0.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The rectangle printed in `line` after "rect=".
Rect rectOf(const std::string& line) {
    Rect rect;
    // The function returns a value, so it can only use EXPECT here: ASSERT needs a void function.
    const std::size_t at = line.find("rect=");
    EXPECT_NE(at, std::string::npos) << line;
    char comma = 0;
    // The 5 skips "rect=" itself, and `comma` swallows each separator. From "rect=4,10,90,24 Mode"
    // the edges become 4, 10, 90 and 24, and reading ends at the blank, so the rest of the line
    // does not matter.
    std::istringstream(line.substr(at + 5)) >> rect.left >> comma >> rect.top >> comma >> rect.right >> comma >>
        rect.bottom;
    return rect;
}

// Builds the argument of --hit, two numbers with a comma between them: 12 and 40 give "12,40".
std::string point(int x, int y) {
    return std::to_string(x) + ',' + std::to_string(y);
}

// The test needs two runs in this order. The first lists where boxes and lines lie, and the second
// takes its hit points from those rectangles, so no position inside the drawing is fixed here
// beyond the few that are checked.
TEST(LumenoDumpObjectViewer, TheObjectDiagramListsBoxesLinesAndUses) {
    const TempFolder project;
    copySample(project);
    const auto png = project / "pump.png";
    const Outcome dumped =
        runDump(project.path(), {"--object-viewer", "PumpDef", "--uses", "--png", png.string(), "--depth", "1"});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    // The module asked for is the box marked "-", with an empty name and its corner at 0,0.
    // Sub-modules carry their path instead, such as "Motor.".
    const std::string root = lineStarting(dumped.out, "BOX - ");
    EXPECT_TRUE(root.starts_with("BOX - id=PumpDef name= smType=0 rect=0,0,")) << dumped.out;
    const std::string motor = lineStarting(dumped.out, "BOX Motor. ");
    EXPECT_TRUE(motor.starts_with("BOX Motor. id=MotorDef name=Motor smType=0 rect=")) << dumped.out;
    // A gap of 30 separates the two boxes: with a root that ends at 200, the motor starts at 230.
    EXPECT_EQ(rectOf(motor).top, rectOf(root).bottom + 30);
    EXPECT_NE(lineStarting(dumped.out, "LINE 0 rect=4,"), "");
    EXPECT_TRUE(lineStarting(dumped.out, "LINE 0 rect=4,").ends_with(" Mode : PumpMode= 0")) << dumped.out;
    // The line breaks around the searched text make it match a whole line, not a part of a longer
    // one.
    EXPECT_NE(dumped.out.find("\nUSE Flush 9\n"), std::string::npos) << dumped.out;
    EXPECT_NE(dumped.out.find("\nREF Proc: Stop line=2 op=0 owner=PumpDef Flush\n"), std::string::npos) << dumped.out;
    EXPECT_TRUE(dumped.out.ends_with("\nDEPTH 1\n")) << dumped.out;

    // The picture holds the drawing: white around a black frame from the upper left corner.
    const platform::BitmapResult picture = platform::Bitmap::load(png);
    // The pixels below can only be read from a picture that was loaded, so a failure ends the test
    // here.
    ASSERT_TRUE(picture.ok()) << picture.error;
    EXPECT_GE(picture.bitmap.height(), rectOf(motor).bottom);
    EXPECT_EQ(platform::colorOf(picture.bitmap.pixel(0, 0)), platform::rgb(0, 0, 0));
    EXPECT_EQ(platform::colorOf(picture.bitmap.pixel(picture.bitmap.width() - 1, 0)), platform::rgb(255, 255, 255));

    // The sub-module's title and its first element line, hit where the listing put them.
    const std::size_t tempEnd = dumped.out.find(" Temp : TTemp= 20\n");
    ASSERT_NE(tempEnd, std::string::npos) << dumped.out;
    const Rect temp = rectOf(dumped.out.substr(dumped.out.rfind('\n', tempEnd) + 1));
    // Each --hit gets its own answer. The first point lies 2 inside the motor's corner, the second
    // exactly on the corner of the Temp line, which must count as a hit, and the third far outside
    // the drawing.
    const Outcome hits = runDump(project.path(), {"--object-viewer", "PumpDef", "--uses", "--png", png.string(),
                                                  "--hit", point(rectOf(motor).left + 2, rectOf(motor).top + 2),
                                                  "--hit", point(temp.left, temp.top), "--hit", "5000,5000"});
    ASSERT_EQ(hits.exitCode, 0) << hits.err;
    // The number tells what was hit: 1 for the title of a box, 2 for an element line, and 0 with
    // nothing after it for empty ground. Both hits name MotorDef as the definition they belong to.
    EXPECT_NE(hits.out.find("\nHIT 1 |PumpDef|Motor|MotorDef\n"), std::string::npos) << hits.out;
    EXPECT_NE(hits.out.find("\nHIT 2 |PumpDef|Temp : |MotorDef\n"), std::string::npos) << hits.out;
    EXPECT_NE(hits.out.find("\nHIT 0 \n"), std::string::npos) << hits.out;
}

TEST(LumenoDumpObjectViewer, TheClassDiagramPutsTheBaseAboveTheModule) {
    const TempFolder project;
    copySample(project);
    const auto png = project / "doser.png";
    const Outcome dumped = runDump(project.path(), {"--object-viewer", "DoserDef", "--class", "--png", png.string()});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    const Rect root = rectOf(lineStarting(dumped.out, "BOX - id=DoserDef"));
    const Rect base = rectOf(lineStarting(dumped.out, "BOX Inheritance. id=PumpDef name=Inheritance smType=0"));
    // The base touches the top of the picture and the module begins where the base ends, shifted
    // to its left. With a module whose right edge is 150, the base starts at 182.
    EXPECT_EQ(base.top, 0);
    EXPECT_EQ(base.left, root.right + 32);
    EXPECT_EQ(root.top, base.bottom);
}

// The viewer reads an enciphered model file as the import does: the definition is looked for in
// its text, not refused as a file that does not parse.
TEST(LumenoDumpObjectViewer, AnEncipheredModelIsReadAsTheImportReadsIt) {
    const TempFolder project;
    // The project is built by hand with two files instead of being copied from the sample, so that
    // its model is the enciphered one.
    project.write("statmach.txt", "###1 template\r\n");
    // Binary mode keeps the enciphered bytes as they are, without any conversion of line ends.
    std::ifstream in(std::string(FIXTURES_DIR) + "/import-cipher/modul.enc", std::ios::binary);
    project.write("modul.xml", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    const Outcome dumped =
        runDump(project.path(), {"--object-viewer", "Cooler", "--png", (project / "c.png").string()});
    EXPECT_EQ(dumped.exitCode, 1);
    // Exit code 1 alone would not tell a missing definition from a model that could not be read.
    // The text of the message does.
    EXPECT_NE(dumped.err.find("has no module definition \"Cooler\""), std::string::npos) << dumped.err;
}

// Two kinds of refusal are told apart: 1 for a proper request whose definition the model lacks, 2
// for switches that are missing or have a malformed value.
TEST(LumenoDumpObjectViewer, WrongRequestsAreRefused) {
    const TempFolder project;
    copySample(project);
    const std::string png = (project / "x.png").string();
    // `named` is a part of the message that must appear on standard error, so that the user learns
    // which value was refused.
    struct Case {
        std::vector<std::string> switches;
        int exitCode;
        std::string named;
    };
    const std::vector<Case> cases{
        {{"--object-viewer", "NoSuchDef", "--png", png}, 1, "\"NoSuchDef\""},
        {{"--object-viewer", "PumpDef"}, 2, "usage"},
        {{"--class", "--png", png}, 2, "usage"},
        {{"--object-viewer", "PumpDef", "--png", png, "--hit", "3x4"}, 2, "3x4"},
        {{"--object-viewer", "PumpDef", "--png", png, "--depth", "-1"}, 2, "-1"},
    };
    for (const Case& c : cases) {
        const Outcome dumped = runDump(project.path(), c.switches);
        EXPECT_EQ(dumped.exitCode, c.exitCode) << c.switches.front() << ' ' << dumped.err;
        EXPECT_NE(dumped.err.find(c.named), std::string::npos) << dumped.err;
        EXPECT_TRUE(dumped.out.empty()) << dumped.out;
    }
    // The cases that name a picture share this one path, so a single look after the loop covers
    // them all.
    EXPECT_FALSE(std::filesystem::exists(png));
}

} // namespace
