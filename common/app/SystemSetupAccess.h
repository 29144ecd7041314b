#pragma once

// The frame's set-up seam over the program's system set-up. What the set-up's parts do not offer
// yet (the protocol download's start and abort and the burst records of the value interface, the
// engine's burst flag) answers as absent: nothing runs, false.

#include "common/app/FrameServices.h"

class SystemSetup;

class SystemSetupAccess : public SetupSeam {
public:
    explicit SystemSetupAccess(SystemSetup& setup) : setup_(setup) {}

    CConnection* connection() override;
    int isOnline() override;
    std::string recordingName() override;
    void applyRates() override;
    bool isPlaybackOfOldFormat() override;
    bool engineBurst() override;
    void writeMeasurementRecord() override;
    std::span<const uint8_t> currentValues() override;
    int32_t openRecording(const std::string& name) override;
    void returnToTemporaryRecording() override;
    int32_t saveRecording(const std::string& name) override;
    bool hasCommInterface() override;
    void commOnTimer() override;
    void flushPendingParameterWrite() override;
    void updateOnlineStatus() override;
    bool isRecordingModified() override;
    void setRecordingModified(bool modified) override;
    bool hasBurstChannel() override;
    void startProtocolDownload() override {}
    void abortProtocolDownload() override {}
    void activateBurstChannel() override;
    void beginBurstRecord() override {}
    void endBurstRecord() override {}
    void writeBurstRecord(std::string_view, void*, const char*) override {}
    SystemSetup* programSetup() override { return &setup_; }
    std::optional<int> takeCopyResult() override;

private:
    SystemSetup& setup_;
};
