#pragma once

#include "fundel/Fundel.h"
#include "interfaces/CLang.h"
#include "lumeno/api/PlugInRun.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessageBox.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "support/RecordingLineSink.h"
#include "support/SentMessages.h"
#include "support/TempFolder.h"
#include "support/TestView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The basic functions' state of a test, pointing at the test's project folder: nothing of another
// test's folder, log, log buffer or last message is seen, and nothing of this one stays. Its end
// writes the log buffer into the folder, so it must end before the folder goes.
class TestProjectFolder {
public:
    explicit TestProjectFolder(const std::filesystem::path& folder) { FDsetProjectFolder(folder); }
    TestProjectFolder(const TestProjectFolder&) = delete;
    TestProjectFolder& operator=(const TestProjectFolder&) = delete;

private:
    // Made before the project folder is set: the folder belongs to this state.
    FundelRun fundel_;
};

// A test with a fresh project folder and a fresh run of the plug-in: settings, error handler,
// modes, language objects, messages and model all start from their defaults, and the run ends
// with the test. The error handler's lines are recorded, and shown only when the test failed.
class RunTest : public ::testing::Test {
protected:
    RunTest() { errHandler().setLineSink(lineSink); }
    ~RunTest() override {
        if (HasFailure()) {
            lineSink->show();
        }
    }

    // Whether a line for the modelling tool holds message `number` with `argument`.
    bool reported(int number, const std::string& argument) const {
        return holdsMessage(lineSink->toolLines, number, argument);
    }

    TempFolder dir;
    TestProjectFolder project{dir.path()};
    PlugInRun run;
    std::shared_ptr<RecordingLineSink> lineSink = std::make_shared<RecordingLineSink>();
    // The view the test's objects are drawn in; it ends before the run.
    TestView testView;
};

// A further run inside a test (a case of a table, the next run of a project), whose error handler's
// lines go where the test's own go.
class CaseRun : public PlugInRun {
public:
    explicit CaseRun(const std::shared_ptr<RecordingLineSink>& sink) { errHandler().setLineSink(sink); }
};

// Keeps the text of every run-time message instead of showing it.
class RecordingMessageBox : public RuntimeMessageBox {
public:
    int show(std::u16string_view text, std::u16string_view /*title*/, int32_t /*style*/) override {
        shown.emplace_back(text);
        return 1;
    }
    std::vector<std::u16string> shown;
};

// A run whose message 10028 shows the text it is given and whose boxes are recorded.
class PlugInRunTest : public RunTest {
protected:
    void SetUp() override {
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR28\r\n%s\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
    }
    void TearDown() override { setRuntimeMessageBox(nullptr); }

    RecordingMessageBox box;
};
