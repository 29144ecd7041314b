#pragma once

// Protocol downloads and parameter files in a session: the switches, the answers that a model and
// an operator would give, and the steps that run them over the value interface.

#include "SessionOptions.h"
#include "common/values/CCommInterface.h"

// --download, --select, --from, --to, --load-params, --save-params, --device-id, --param-version
// and --protocol-rate.
SwitchResult parseDownloadSwitch(int argc, char** argv, int& index, SessionOptions& options);
const char* downloadUsage();
// False, with the reason on standard error, when the switches do not go together.
bool checkDownloadSwitches(const SessionOptions& options);

#include "common/link/LibraryProtocol.h"

#include <memory>

class SessionProtocolWindow;
class SessionPlugInAnswers;

// The plug-in's answers and the main window of a session: the library's exports with the command
// line's replacements, a parameter list saved as XML into --save-params, the questions answered as the
// session's operator would (30002 yes, everything else no), the download's progress printed, and
// the library connection's protocol chosen by --select, --from and --to. Made before the
// connection, which it outlives.
class SessionProtocolServices {
public:
    explicit SessionProtocolServices(const SessionOptions& options);
    ~SessionProtocolServices();

    // Puts the answers and the window into the value interface's options.
    void apply(CommInterfaceOptions& commOptions);
    // The chooser for a library connection; nothing for another kind.
    void attach(CConnection& connection);

    // --load-params and --save-params, in that order; the number of steps that failed.
    int runParameterSteps(CCommInterface& comm);
    // --download: the download runs to its end, recording while it runs when `handle` is given;
    // prints "download <records>". 0 when it ran.
    int runDownload(CCommInterface& comm, ctr_engine_handle* handle);
    // What the session does once online: attach, the parameter steps, then the download.
    int runSteps(CConnection& connection, CCommInterface& comm, ctr_engine_handle* handle);

private:
    const SessionOptions& options_;
    std::shared_ptr<SessionProtocolWindow> window_;
    std::shared_ptr<SessionPlugInAnswers> plugIn_;
    std::unique_ptr<ProtocolChooser> chooser_;
};
