/*
 * Passes the frame's calls on to setup_, or to the engine, read channel or communication interface
 * that setup_ hands out. No such pointer is kept here: a call that needs one asks setup_ for it
 * again and checks it for null, so nothing goes stale between calls. An absent part is answered
 * with false, 0, -1 or an empty span, depending on the return type, which can look the same as a
 * real answer; for the communication interface, hasCommInterface tells the two apart.
 */
#include "common/app/start/SystemSetupAccess.h"

#include "common/setup/CSystemSetup.h"

#include <string_view>

CConnection* SystemSetupAccess::connection() {
    return setup_.getConnection();
}
int SystemSetupAccess::isOnline() {
    return setup_.isOnline();
}
std::string SystemSetupAccess::recordingName() {
    return setup_.getRecordingName();
}
void SystemSetupAccess::applyRates() {
    setup_.applyRates();
}
bool SystemSetupAccess::isPlaybackOfOldFormat() {
    ctr_engine* engine = setup_.getEngine();
    return engine && engine->isPlaybackOfOldFormat();
}
bool SystemSetupAccess::engineBurst() {
    ctr_engine* engine = setup_.getEngine();
    // The && stops before the call when there is no engine, and turns the flag into a plain bool.
    return engine && engine->getBurstFlag();
}
void SystemSetupAccess::writeMeasurementRecord() {
    if (ctr_engine* engine = setup_.getEngine()) {
        engine->writeMeasurementRecord();
    }
}
std::span<const uint8_t> SystemSetupAccess::currentValues() {
    rw_channel* channel = setup_.getReadChannel();
    // A span owns nothing, so the result may be used only while the bytes it points to last.
    // Without a channel it is empty, so check its size before indexing.
    return channel ? channel->readCurrentValues() : std::span<const uint8_t>();
}
// Success is judged afterwards by the current name: "---" gives -1, any other name 0. Going
// through string_view makes == compare characters, even where the name is a plain char pointer.
int32_t SystemSetupAccess::openRecording(const std::string& name) {
    setup_.openRecording(name.c_str());
    // A recording without measurement records leaves the live one current ("---"); an opened one
    // is named by its file name alone, so the path handed in is no measure.
    return std::string_view(setup_.getRecordingName()) == "---" ? -1 : 0;
}
void SystemSetupAccess::returnToTemporaryRecording() {
    setup_.closeRecording();
}
int32_t SystemSetupAccess::saveRecording(const std::string& name) {
    return setup_.saveRecording(name);
}
void SystemSetupAccess::keepTemporaryRecording() {
    setup_.keepTemporaryRecording();
}
std::optional<int> SystemSetupAccess::takeCopyResult() {
    return setup_.takeCopyResult();
}
bool SystemSetupAccess::hasCommInterface() {
    return setup_.getCommInterface() != nullptr;
}
void SystemSetupAccess::commOnTimer() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->onTimer();
    }
}
void SystemSetupAccess::flushPendingParameterWrite() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->flushPendingParameterWrite();
    }
}
void SystemSetupAccess::updateOnlineStatus() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->updateOnlineStatus();
    }
}
bool SystemSetupAccess::isRecordingModified() {
    CCommInterface* comm = setup_.getCommInterface();
    return comm && comm->isRecordingModified();
}
void SystemSetupAccess::setRecordingModified(bool modified) {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->setRecordingModified(modified);
    }
}
bool SystemSetupAccess::hasBurstChannel() {
    CCommInterface* comm = setup_.getCommInterface();
    return comm && comm->hasBurstChannel();
}
void SystemSetupAccess::activateBurstChannel() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->activateBurstChannel();
    }
}
void SystemSetupAccess::startProtocolDownload() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->startProtocolDownload();
    }
}
void SystemSetupAccess::abortProtocolDownload() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->abortProtocolDownload();
    }
}
void SystemSetupAccess::protocolDownloadEnded() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->protocolDownloadEnded();
    }
}
void SystemSetupAccess::takePlugInValues() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->takePlugInValues();
    }
}
void SystemSetupAccess::beginBurstRecord() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->beginBurstRecord();
    }
}
void SystemSetupAccess::endBurstRecord() {
    if (CCommInterface* comm = setup_.getCommInterface()) {
        comm->endBurstRecord();
    }
}
std::size_t SystemSetupAccess::burstBlockLength(std::string_view group) {
    CCommInterface* comm = setup_.getCommInterface();
    // A string_view need not end in a zero byte, so the group is copied for c_str(); the temporary
    // lives until the whole call has returned.
    return comm ? comm->burstBlockLength(std::string(group).c_str()) : 0;
}

int32_t SystemSetupAccess::writeBurstRecord(std::string_view group, std::span<const uint8_t> block) {
    CCommInterface* comm = setup_.getCommInterface();
    if (!comm) {
        return -1;
    }
    const std::string text(group);
    // An empty block skips this check and is passed on. With a block length of 64, a block of 63
    // bytes is refused before the write is tried, while one of 64 or 100 goes on whole, not cut to
    // 64.
    if (!block.empty() && block.size() < comm->burstBlockLength(text.c_str())) {
        return -1;
    }
    // Every non-zero result becomes -1, so callers can't tell the interface's failures from the
    // refusals above.
    return comm->writeBurstRecord(text.c_str(), block, nullptr) == 0 ? 0 : -1;
}
