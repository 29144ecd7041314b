#pragma once

// The main frame's protocol download window and parameter commands. The download window's cancel
// asks the frame to stop the download (message 1028); the commands work on the value interface of
// the set-up the frame holds. Without a bound application state neither is built.

#include "common/app/frame/FrameServices.h"
#include "common/link/LibraryProtocol.h"

#include <memory>

class CLang;
class SetupWindowsOwner;
class wxWindow;

std::unique_ptr<ProtDownloadSeam> makeProtDownloadPart(wxWindow* parent);
std::unique_ptr<ParameterCommandsSeam> makeParameterCommandsPart(wxWindow* parent);

// The library connection's question which protocol to download: the selection dialog, over the
// window `owner` answers then (none without an owner). It is asked while the download is prepared,
// on the UI thread.
class DialogProtocolChooser : public ProtocolChooser {
public:
    DialogProtocolChooser(SetupWindowsOwner* owner, const CLang& menuTexts) : owner_(owner), menuTexts_(menuTexts) {}
    bool choose(ProtocolSelection& selection) override;

private:
    SetupWindowsOwner* owner_;
    const CLang& menuTexts_;
};
