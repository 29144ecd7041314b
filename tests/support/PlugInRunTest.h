#pragma once

#include "fundel/Fundel.h"
#include "interfaces/CLang.h"
#include "lumeno/import/FatalError.h"
#include "lumeno/import/SystemSettings.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessageBox.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "support/TempFolder.h"
#include "support/ToolLineCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Keeps the text of every run-time message instead of showing it.
class RecordingMessageBox : public RuntimeMessageBox {
public:
    int show(std::u16string_view text, std::u16string_view /*title*/, int32_t /*style*/) override {
        shown.emplace_back(text);
        return 1;
    }
    std::vector<std::u16string> shown;
};

// A run of the plug-in in a fresh project folder: modes, settings, error handler and quit request
// start from their defaults, message 10028 shows the text it is given, and boxes are recorded.
class PlugInRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDsetProjectFolder(dir.path());
        resetModeFlagsForTests();
        resetSystemSettingsForTests();
        resetQuitRequestForTests();
        errHandler() = ErrHandler();
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR28\r\n%s\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
        beginToolLineCapture();
    }
    void TearDown() override {
        endToolLineCapture(HasFailure());
        setRuntimeMessageBox(nullptr);
        setDlgTexts(nullptr);
        errHandler() = ErrHandler();
        resetQuitRequestForTests();
        resetModeFlagsForTests();
        resetSystemSettingsForTests();
    }

    TempFolder dir;
    FundelRun fundel; // after the folder: its end writes the log buffer there
    RecordingMessageBox box;
};
