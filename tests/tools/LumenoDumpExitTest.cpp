#include "platform/Bitmap.h"
#include "support/TempFolder.h"
#include "tools/LumenoDumpRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Whether every line of the log ends with the log's line end: no entry runs into the next one.
bool everyLineEnded(const std::string& log) {
    for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1)) {
        if (at == 0 || log[at - 1] != '\r') {
            return false;
        }
    }
    return log.empty() || log.ends_with("\r\n");
}

// Every way the dump can fail ends it with a non-zero exit, its reason once on standard error and
// nothing on standard output, in the PNG file or in the chart folder: 1 for a project that cannot
// be read, a fatal error or a view that fails, 2 for a usage error and a --set value that its
// element does not take. A fatal error's message stands once in the log, and each entry of the log
// ends its line.
TEST(LumenoDumpExit, EveryFailureIsANonZeroExitWithItsReasonAndNothingWritten) {
    enum class Project { Sample, Absent, WithoutModelFile };
    struct Case {
        const char* name;
        Project project;
        const char* missingFile;           // in the copy of the sample; null: none
        std::vector<std::string> switches; // "out.png" and "charts" stand in the copy's folder
        int exitCode;
        const char* errorText; // once on standard error
        const char* logText;   // once in Common.log; null: not looked for
    };
    const char* const bitmap = "bmp/blue24.bmp";
    const Case cases[] = {
        {"an equation naming no element",
         Project::Sample,
         nullptr,
         {"--formula", "Pump.Flow + 1"},
         1,
         "Schwerer Fehler:\nModule Pump not found",
         "Schwerer Fehler: Module Pump not found"},
        {"a surface whose picture is missing",
         Project::Sample,
         bitmap,
         {"--render", "103", "--png", "out.png"},
         1,
         "missing Bitmap",
         "missing Bitmap \"bmp\\blue24.bmp\""},
        {"another surface of a run whose picture is missing",
         Project::Sample,
         bitmap,
         {"--render", "104", "--png", "out.png", "--tree"},
         1,
         "missing Bitmap",
         "missing Bitmap"},
        {"a quit request of the import, before any view",
         Project::Sample,
         bitmap,
         {"--charts", "charts", "--summary"},
         1,
         "missing Bitmap",
         "missing Bitmap"},
        {"a value that is no number",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "level=abc"},
         2,
         "lumeno-dump: the element \"level\" does not take \"abc\": not a number\n",
         nullptr},
        {"a number with more behind it",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "level=12x"},
         2,
         "lumeno-dump: the element \"level\" does not take \"12x\": not a number\n",
         nullptr},
        {"a value above the range",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "level=150"},
         2,
         "lumeno-dump: the element \"level\" does not take \"150\": outside its range 0.0 ... 100.0 %\n",
         nullptr},
        {"a value below the range",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "level=-0.5"},
         2,
         "does not take \"-0.5\": outside its range",
         nullptr},
        {"a value finer than the decimals",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "level=12.25"},
         2,
         "lumeno-dump: the element \"level\" does not take \"12.25\": finer than its resolution 0.1\n",
         nullptr},
        {"a text that is no selection",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "level=50", "--set", "pump=An"},
         2,
         "lumeno-dump: the element \"pump\" does not take \"An\": none of its selections Aus, Ein nor their "
         "numbers\n",
         nullptr},
        {"a number that is no selection",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "pump=2"},
         2,
         "does not take \"2\": none of its selections",
         nullptr},
        {"an element that nothing names",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "nothing=1"},
         1,
         "\"nothing\"",
         nullptr},
        {"an unknown surface",
         Project::Sample,
         nullptr,
         {"--render", "999", "--png", "out.png"},
         1,
         "lumeno-dump: the module Root has no SURFACE_VIS \"999\"\n",
         nullptr},
        {"no project folder",
         Project::Absent,
         nullptr,
         {"--render", "103", "--png", "out.png"},
         2,
         "lumeno-dump: no project folder",
         nullptr},
        {"no model file for a view",
         Project::WithoutModelFile,
         nullptr,
         {"--summary"},
         1,
         "lumeno-dump: no modul.xml in",
         nullptr},
        {"no model file for a picture",
         Project::WithoutModelFile,
         nullptr,
         {"--render", "103", "--png", "out.png"},
         1,
         "lumeno-dump: no modul.xml in",
         nullptr},
        {"an unknown switch",
         Project::Sample,
         nullptr,
         {"--summary", "--bogus"},
         2,
         "lumeno-dump: unknown option --bogus",
         nullptr},
        {"a picture without its file", Project::Sample, nullptr, {"--render", "103"}, 2, "usage: ", nullptr},
        {"a value without a picture",
         Project::Sample,
         nullptr,
         {"--summary", "--set", "level=50"},
         2,
         "usage: ",
         nullptr},
        {"a value without a name",
         Project::Sample,
         nullptr,
         {"--render", "104", "--png", "out.png", "--set", "50"},
         2,
         "usage: ",
         nullptr},
    };
    for (const Case& c : cases) {
        const TempFolder dir;
        if (c.project == Project::Sample) {
            copySample(dir);
        } else if (c.project == Project::WithoutModelFile) {
            dir.write("statmach.txt", "###1 template\r\n");
        }
        if (c.missingFile) {
            std::filesystem::remove(dir / c.missingFile);
        }
        std::vector<std::string> switches = c.switches;
        for (std::string& s : switches) {
            if (s == "out.png" || s == "charts") {
                s = (dir / s).string();
            }
        }
        const Outcome outcome = runDump(c.project == Project::Absent ? dir / "none" : dir.path(), switches);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(occurrences(outcome.err, c.errorText), 1u) << c.name << ": " << outcome.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.png")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir / "charts")) << c.name;
        if (c.logText) {
            const std::string log = dir.read("Common.log");
            EXPECT_EQ(occurrences(log, c.logText), 1u) << c.name << ": " << log;
            EXPECT_TRUE(everyLineEnded(log)) << c.name << ": " << log;
        }
    }
}

// A binary element takes its selection text as well as the selection's number: the pump's lamp
// turns green for "Ein" as for 1.
TEST(LumenoDumpExit, ABinaryElementTakesItsSelectionTextOrNumber) {
    const TempFolder sample;
    copySample(sample);
    for (const char* pump : {"pump=Ein", "pump=1"}) {
        const std::filesystem::path png = sample / "out.png";
        const Outcome outcome =
            runDump(sample.path(), {"--render", "104", "--set", "level=75", "--set", pump, "--png", png.string()});
        ASSERT_EQ(outcome.exitCode, 0) << pump << ": " << outcome.err;
        const platform::BitmapResult image = platform::Bitmap::load(png);
        ASSERT_TRUE(image.ok()) << image.error;
        EXPECT_EQ(platform::colorOf(image.bitmap.pixel(310, 110)), platform::rgb(0, 255, 0)) << pump;
    }
}

} // namespace
