/*
 * Answers the value interface's questions with fixed neutral values, apart from the window-state
 * request, which goes on to the plug-in library, and bundles these answers with the folders and
 * the message sink a value interface is set up with. The options function creates both answer
 * objects afresh at each call, so two sets of options share neither. The application object is the
 * caller's and is only passed through.
 */
#include "common/PlugInCommAnswers.h"

#include "common/PlugInProtocolAnswers.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "platform/Paths.h"
#include "platform/UserFolders.h"

void PlugInCommAnswers::getParamCheck(int32_t& /*version*/, int32_t& /*deviceId*/) {}

int16_t PlugInCommAnswers::getElemForcedTyp(const std::string& /*path*/) {
    return -1;
}

bool PlugInCommAnswers::hasBurstConfig() {
    return false;
}

void PlugInCommAnswers::setOnlineStatus(int16_t /*state*/) {}

int16_t PlugInCommAnswers::getParameterUpdateTime() {
    return 0;
}

void PlugInCommAnswers::getProjectVersions(std::array<int16_t, 20>& /*versions*/) {}

int16_t PlugInCommAnswers::userVersDynMbox() {
    return 0;
}

void PlugInCommAnswers::setDelWindowStates() {
    piSetDelWindowStates();
}

CommInterfaceOptions defaultCommInterfaceOptions(std::shared_ptr<CommApplication> application) {
    CommInterfaceOptions options;
    options.plugIn = std::make_shared<PlugInCommAnswers>();
    options.protocolPlugIn = std::make_shared<PlugInProtocolAnswers>();
    options.application = std::move(application);
    options.userFolder = platform::userConfigFolder();
    options.toolFolder = platform::toOsPath(FDgetenv("KSML_SYS"));
    // As the plug-in reports a problem of the model: a compiler error in its own words.
    options.sink = [](const std::string& text, const std::string& context, int16_t number, int16_t category) {
        // The lambda captures nothing, so the options may be kept and copied for any length of
        // time.
        piErrorHSendMessage(text, context, number, category);
    };
    return options;
}
