#pragma once

// The value interface's window for protocol downloads and parameter files in the program: questions
// and messages as the plug-in's run-time message boxes, the download's messages (1025 to 1032)
// queued for the main frame, documents such as ParamProtokoll.txt shown in a window of the program.

#include "common/app/frame/FrameMessages.h"
#include "common/values/ProtocolServices.h"

#include <functional>

class FrameProtocolWindow : public ProtocolWindow {
public:
    // `openTemporary` makes the temporary recording current after the save question.
    FrameProtocolWindow(FrameMessageSink& messages, std::function<void()> openTemporary)
        : messages_(messages), openTemporary_(std::move(openTemporary)) {}

    bool askQuestion(int32_t number) override;
    void raiseMessage(int32_t number, const std::string& text) override;
    void openTemporaryRecording() override;
    void notify(int32_t message, int32_t value) override;
    // Shows the document in a window of the program that waits for nobody.
    std::string openDocument(const std::filesystem::path& document) override;

private:
    FrameMessageSink& messages_;
    std::function<void()> openTemporary_;
};
