#pragma once

// The command dispatcher that the plug-in library and the project's simulation library call
// (callCommon): commands 1 to 19 close the program, export CSV, open, save and close recordings,
// switch the force mode, recording and playback, start programs, change rates, level and
// language, and write burst records. It runs on its caller's thread, usually the simulation
// library's: the plug-in's calls, the record panel and the dialogs are reached on the UI thread,
// and the caller waits for them; the burst commands' work on the value interface and the engine
// stays on the caller.

#include "common/app/frame/AppCommands.h"
#include "common/app/frame/FrameCalls.h"
#include "common/app/frame/FrameMessages.h"
#include "common/app/state/CommonAppState.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class MainFrameController;

class UiThread {
public:
    // A piece of work handed to the UI thread.
    using Work = std::function<void()>;

    virtual ~UiThread() = default;
    virtual bool isUiThread() = 0;
    // Runs `work` on the UI thread and returns once it has run; on the UI thread at once. Work that
    // comes while the program closes is not run.
    virtual void runAndWait(const Work& work) = 0;
    // True once the program closes: waits for the UI end then.
    virtual bool closing() = 0;
};

// What the command dispatcher asks of the application that made it.
class DispatcherHost {
public:
    virtual ~DispatcherHost() = default;
    // The frame's work; null before it is made.
    virtual MainFrameController* frameController() = 0;
    // Queues the main window's close.
    virtual void postClose() = 0;
    virtual void pause(uint32_t ms) = 0;
    // Starts a program without waiting for it; empty when it started, else why not.
    virtual std::string startProgram(const std::vector<std::string>& words) = 0;
    // A plain message box with OK.
    virtual void messageBox(const std::u16string& text) = 0;
};

// The words of a command text: separated by blanks and tabs; a double-quoted part belongs to its
// word without its quotes. An unclosed quote runs to the end.
std::vector<std::string> commandWords(std::string_view text);

class CommandDispatcher {
public:
    // The longest text argument taken; a longer one is refused.
    static constexpr std::size_t maxArgument = 64 * 1024;
    // The group of the simulation library's burst records (13 and 15): the elements whose address
    // names it are taken from its blocks.
    static constexpr std::string_view burstGroup = "B";

    CommandDispatcher(FrameCalls& calls, CommonAppState& state, bool pcApplication, UiThread& ui,
                      FrameMessageSink& messages, RecordingDocument& document, DispatcherHost& host);

    // One command; `argument` may be null (it counts as empty). Command 2 overwrites the
    // argument's text with the column list. Command 15's argument is no text but one block of the
    // burst group, read as far as the group's values reach; without one nothing is recorded.
    int32_t call(int16_t command, char* argument);

private:
    int32_t csvExport(char* argument, const std::string& text);
    void burstRecordWithoutData();
    void burstBegin();
    // Command 15: `record` holds one block of the burst group, as long as the group's values reach.
    void burstRecord(const char* record);
    // Says in the log why a burst record was not written; the caller's thread goes on.
    void refuseBurstRecord(const std::string& reason);
    void burstEnd();

    FrameCalls& calls_;
    CommonAppState& state_;
    bool pcApplication_;
    UiThread& ui_;
    FrameMessageSink& messages_;
    RecordingDocument& document_;
    DispatcherHost& host_;
    void* burstConfig_ = nullptr;
};

// The entry the plug-in library is given with the dispatcher as its context.
int32_t callCommon(void* context, int16_t command, char* argument);
