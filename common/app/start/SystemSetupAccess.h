#pragma once

// The frame's set-up seam over the program's system set-up. Without a value interface or engine the
// calls do nothing and answer false.

#include "common/app/frame/FrameServices.h"

class SystemSetup;

class SystemSetupAccess : public SetupSeam {
public:
    explicit SystemSetupAccess(SystemSetup& setup) : setup_(setup) {}
    // The program's parts beyond the frame's seam (the parameter commands) use the set-up itself.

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
    void keepTemporaryRecording() override;
    bool hasCommInterface() override;
    void commOnTimer() override;
    void flushPendingParameterWrite() override;
    void updateOnlineStatus() override;
    bool isRecordingModified() override;
    void setRecordingModified(bool modified) override;
    bool hasBurstChannel() override;
    void startProtocolDownload() override;
    void abortProtocolDownload() override;
    void protocolDownloadEnded() override;
    void takePlugInValues() override;
    void activateBurstChannel() override;
    void beginBurstRecord() override;
    void endBurstRecord() override;
    std::size_t burstBlockLength(std::string_view group) override;
    int32_t writeBurstRecord(std::string_view group, std::span<const uint8_t> block) override;
    SystemSetup* programSetup() override { return &setup_; }
    std::optional<int> takeCopyResult() override;

private:
    SystemSetup& setup_;
};
