// The port dialogs as windows: the library made with its own options, as the exports make it in
// the program, shows them when a program of the window toolkit runs it, on the display that
// xvfb-run provides; from another thread nothing is shown and nothing changes.

#include "SeriloTestSupport.h"

#include "fundel/Fundel.h"
#include "platform/UsbSerialBridge.h"
#include "serilo/WindowUi.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
// After the base above.
#include <wx/generic/msgdlgg.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/timer.h>

#include <functional>
#include <thread>

using ctrsim::Bytes;

namespace {

// The library's own options, its files in `folder`.
serilo::LibraryOptions programOptions(const TempFolder& folder) {
    serilo::LibraryOptions options = serilo::defaultLibraryOptions();
    options.userSettingsFile = folder / "user/cclSerial.ini";
    options.toolSettingsFile = folder / "tool/cclSerial.ini";
    options.textFile = VORLANE_DATA_DIR "/cclSerial.txt";
    options.timing = fastTiming();
    return options;
}

// The open dialog that holds the control, or the open box.
wxDialog* modalDialog(int control) {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        const bool wanted = control ? dialog && dialog->FindWindow(control) != nullptr
                                    : dynamic_cast<wxGenericMessageDialog*>(window) != nullptr;
        if (wanted && dialog->IsModal()) {
            return dialog;
        }
    }
    return nullptr;
}

// Runs `answer` on the dialog that holds the control (the box when 0) once it is open and waits for
// input, from the dialog's own loop; asked again every few milliseconds until then.
void whenDialogOpens(int control, std::function<void(wxDialog&)> answer) {
    auto* timer = new wxTimer();
    timer->Bind(wxEVT_TIMER, [timer, control, answer](wxTimerEvent&) {
        wxDialog* dialog = modalDialog(control);
        if (!dialog) {
            return;
        }
        timer->Stop();
        wxTheApp->CallAfter([timer] { delete timer; });
        answer(*dialog);
    });
    timer->Start(20);
}

void pressOk(wxDialog& dialog) {
    wxWindow* ok = dialog.FindWindow(wxID_OK);
    if (!ok) {
        ADD_FAILURE() << "the dialog has no OK button";
        dialog.EndModal(wxID_CANCEL);
        return;
    }
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    ok->ProcessWindowEvent(click);
}

// The toolkit started on the display that xvfb-run provides, and the library's files and the
// host's log in a folder of the test's own.
class PortDialogWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wx.ok()) {
            GTEST_SKIP() << "no display can be opened";
        }
        FDsetProjectFolder(folder.path());
    }

    const WxSession wx;
    const TempFolder folder;
};

TEST_F(PortDialogWindow, TheLibraryOfTheProgramAsksWhichBridgeAndOpensTheOneChosen) {
    folder.write("user/cclSerial.ini", "[General]\r\nPort=7\r\n");
    ctrsim::Controller unpicked([](const ctrsim::Request&) { return Bytes{}; });
    ctrsim::Controller picked(ctrsim::standardController(Bytes(300, 7)));
    serilo::LibraryOptions options = programOptions(folder);
    options.bridge = std::make_shared<platform::SerialDeviceBridge>([&] {
        return std::vector<platform::BridgeDevice>{{unpicked.devicePath(), "FIRST"}, {picked.devicePath(), "SECOND"}};
    });
    serilo::ConnectionLibrary library(options);
    wxArrayString listed;
    wxString port;
    whenDialogOpens(serilo::ctlPortList, [&](wxDialog& dialog) {
        auto* serialNumbers = dynamic_cast<wxChoice*>(dialog.FindWindow(serilo::ctlSerialNumberList));
        auto* ports = dynamic_cast<wxChoice*>(dialog.FindWindow(serilo::ctlPortList));
        if (serialNumbers && ports) {
            listed = serialNumbers->GetStrings();
            port = ports->GetStringSelection();
            serialNumbers->SetSelection(1);
        }
        pressOk(dialog);
    });

    ASSERT_EQ(library.openConnection(""), 0);

    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], "FIRST");
    EXPECT_EQ(listed[1], "SECOND");
    EXPECT_EQ(port, "USB");
    const uint8_t data[] = {1, 2};
    EXPECT_EQ(library.sendCommand(0, 3, 18, 0, data, 2), 0);
    EXPECT_EQ(picked.requestCount(), 1u);
    EXPECT_EQ(unpicked.requestCount(), 0u);
}

TEST_F(PortDialogWindow, TheFullDialogStoresWhatItsButtonsShow) {
    folder.write("user/cclSerial.ini", "[General]\r\nPort=3\r\nBaudrate=9600\r\nParity=2\r\n");
    serilo::ConnectionLibrary library(programOptions(folder));
    std::vector<int> checked;
    wxString restart;
    whenDialogOpens(0, [&](wxDialog& box) {
        restart = dynamic_cast<wxGenericMessageDialog&>(box).GetMessage();
        box.EndModal(wxID_OK);
    });
    whenDialogOpens(serilo::ctlPortList, [&](wxDialog& dialog) {
        for (int control = serilo::ctlBaud1200; control <= serilo::ctlData8; ++control) {
            auto* button = dynamic_cast<wxRadioButton*>(dialog.FindWindow(control));
            if (button && button->GetValue()) {
                checked.push_back(control);
            }
        }
        for (int control : {int(serilo::ctlBaud115200), int(serilo::ctlStop2)}) {
            if (auto* button = dynamic_cast<wxRadioButton*>(dialog.FindWindow(control))) {
                button->SetValue(true);
            }
        }
        pressOk(dialog);
    });

    EXPECT_EQ(library.configureConnection(), 0);

    // 9600 baud, even parity, one stop bit and 8 data bits as read; then what was chosen.
    EXPECT_EQ(checked, (std::vector<int>{1009, serilo::ctlEvenParity, serilo::ctlStop1, serilo::ctlData8}));
    const std::string written = folder.read("user/cclSerial.ini");
    for (const char* line : {"Port=3\r\n", "Baudrate=115200\r\n", "Parity=2\r\n", "Stopbits=2\r\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line << written;
    }
    EXPECT_NE(folder.read("Common.log")
                  .find("Die neuen Einstellungen werden beim n\xC3\xA4"
                        "chsten Programmstart wirksam."),
              std::string::npos);
}

TEST_F(PortDialogWindow, FromAnotherThreadNothingIsShownAndNothingChanges) {
    folder.write("user/cclSerial.ini", "[General]\r\nPort=2\r\n");
    serilo::ConnectionLibrary library(programOptions(folder));
    int result = 0;
    std::thread([&] { result = library.configureConnection(); }).join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(folder.read("user/cclSerial.ini"), "[General]\r\nPort=2\r\n");
    const std::string log = folder.read("Common.log");
    EXPECT_EQ(log.find("Die neuen Einstellungen"), std::string::npos) << log;
    EXPECT_NE(log.find("Der Dialog konnte nicht gezeigt werden"), std::string::npos) << log;
}

} // namespace
