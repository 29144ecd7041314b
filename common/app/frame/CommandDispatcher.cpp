/*
 * Turns a numbered command with one optional buffer into work on the frame, the recording document
 * and the plug-in's calls. Commands 11 and 15 carry binary arguments and are handled before the
 * argument is copied as bounded text for the switch. Lambdas given to runAndWait capture locals by
 * reference and bring results back through them, which works because the caller waits. Work that
 * comes while the program closes is not run, so the caller then gets the initial values. For a
 * burst, 14 begins, 13 or 15 writes a record and 16 ends it; both record commands fetch
 * burstConfig_ anew and do nothing when it is null.
 */
#include "common/app/frame/CommandDispatcher.h"

#include "common/app/frame/MainFrameController.h"

#include <cstdlib>
#include <cstring>

namespace {

// A blank is no delimiter here, so a file name may contain blanks.
bool isDelimiter(char c) {
    return c == '\n' || c == '\r' || c == '\t' || c == '>';
}

} // namespace

// One pass with two flags: quoted keeps blanks inside a word, inWord tells whether a word is open.
// For example, a "b c"d gives the two words a and b cd.
std::vector<std::string> commandWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // Opening a word at the quote itself lets an empty pair of quotes yield an empty word
            // instead of vanishing.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    // The last word has no separator after it, so it is stored here; an unclosed quote ends here
    // too.
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

CommandDispatcher::CommandDispatcher(FrameCalls& calls, CommonAppState& state, bool pcApplication, UiThread& ui,
                                     FrameMessageSink& messages, RecordingDocument& document, DispatcherHost& host)
    : calls_(calls), state_(state), pcApplication_(pcApplication), ui_(ui), messages_(messages), document_(document),
      host_(host) {}

int32_t CommandDispatcher::call(int16_t command, char* argument) {
    if (command < 1 || command > 19) {
        return 0;
    }
    // The argument is a raw 32-bit integer that may contain zero bytes, so it must not reach the
    // text copy below. It is copied out bytewise because a char pointer need not be aligned for an
    // integer.
    if (command == 11) {
        if (argument) {
            int32_t storeRate = 0;
            std::memcpy(&storeRate, argument, sizeof storeRate);
            ui_.runAndWait([&] {
                int32_t current = 0;
                int32_t tolerance = 0;
                // Both rates are set together, so the tolerance is read first and handed back with
                // the new store rate.
                calls_.getRecRates(current, tolerance);
                calls_.setRecRates(storeRate, tolerance);
            });
        }
        return 0;
    }
    if (command == 15) {
        // The record is binary: its length is the burst group's, never where a zero byte stands.
        burstRecord(argument);
        return 0;
    }
    std::string text;
    if (argument) {
        // The scan stops one past the limit: a text of 65536 characters passes, while a longer one
        // yields 65537 and is refused without reading on.
        const std::size_t length = strnlen(argument, maxArgument + 1);
        if (length > maxArgument) {
            return 0;
        }
        text.assign(argument, length);
    }

    int32_t result = 0;
    switch (command) {
    case 1:
        host_.postClose();
        // The caller's thread gives the close its time; the UI thread would only hold it up.
        if (!ui_.isUiThread()) {
            host_.pause(2000);
        }
        return 0;
    case 2:
        return csvExport(argument, text);
    case 3:
        ui_.runAndWait([&] {
            // The preset name is cleared in the same piece of work, so it does not linger for a
            // later save or open.
            document_.presetRecordingName = std::string(RecordingDocument::noFileName);
            document_.closeRecording();
            document_.presetRecordingName.clear();
        });
        return 0;
    case 4:
        ui_.runAndWait([&] {
            document_.presetRecordingName = text;
            document_.saveRecordingAs();
            document_.presetRecordingName.clear();
        });
        return 0;
    case 5:
        ui_.runAndWait([&] {
            // Set beforehand so that an open that leaves the result untouched reports -1 and not
            // the result of an earlier one.
            document_.openResult = -1;
            document_.presetRecordingName = text;
            document_.openRecording();
            document_.presetRecordingName.clear();
            result = document_.openResult;
        });
        return result;
    case 6:
        // Texts other than exactly 0 or 1 are ignored; without this check they would all count as
        // 0.
        if (text == "0" || text == "1") {
            ui_.runAndWait([&] {
                if (MainFrameController* frame = host_.frameController()) {
                    frame->switchForceMode(text == "1");
                }
            });
        }
        return 0;
    case 7: {
        const std::vector<std::string> words = commandWords(text);
        const std::string error = words.empty() ? std::string("no program") : host_.startProgram(words);
        if (!error.empty()) {
            ui_.runAndWait([&] {
                host_.messageBox(state_.menuTexts ? state_.menuTexts->getText("NichtAusgefuehrt") : std::u16string());
            });
        }
        return 0;
    }
    case 8:
        if (text == "0" || text == "1") {
            ui_.runAndWait([&] {
                MainFrameController* frame = host_.frameController();
                RecordPanelSeam* panel = frame ? frame->recordPanel() : nullptr;
                if (!panel) {
                    return;
                }
                // The panel is only toggled, so its state is checked first: a repeated 1 while
                // recording, or a 0 while idle, changes nothing.
                if (text == "0" && panel->isRecording()) {
                    panel->toggleRecordingAndRefresh();
                } else if (text == "1" && !panel->isRecording()) {
                    panel->toggleRecording();
                }
            });
        }
        return 0;
    case 9:
        // Read without going through the UI thread, so the caller need not wait for it.
        return state_.startupStage.load();
    case 10:
        ui_.runAndWait([&] {
            MainFrameController* frame = host_.frameController();
            RecordPanelSeam* panel = frame ? frame->recordPanel() : nullptr;
            result = panel && panel->isRecording() ? 1 : 0;
        });
        return result;
    case 12:
        ui_.runAndWait([&] {
            // The level is read before it is replaced, and the caller gets the old one. Text that
            // does not start with a number, empty text included, sets level 0.
            result = calls_.getPwdLevel();
            calls_.setPwdLevel(static_cast<int16_t>(std::atoi(text.c_str())));
        });
        return result;
    case 13:
        burstRecordWithoutData();
        return 0;
    case 14:
        burstBegin();
        return 0;
    case 16:
        burstEnd();
        return 0;
    case 17:
        ui_.runAndWait([&] {
            MainFrameController* frame = host_.frameController();
            if (RecordPanelSeam* panel = frame ? frame->recordPanel() : nullptr) {
                // Unlike commands 6, 8 and 19, any text other than 1, even an empty one, has an
                // effect: it selects playback.
                if (text == "1") {
                    panel->onReceiveCommand();
                } else {
                    panel->onPlayback();
                }
            }
        });
        return 0;
    case 18:
        // The frame gets its own copy of the code.
        messages_.send({frame_message::language, 0, text});
        return 0;
    case 19:
        if (text == "0" || text == "1") {
            ui_.runAndWait([&] { calls_.setSimEqu(text == "1"); });
        }
        return 0;
    default:
        return 0;
    }
}

// Splits the text at the first delimiter after the file name: a.csv>x>y gives the file a.csv and
// the columns x>y. Without a delimiter the column list is empty, and the caller's buffer then
// becomes an empty string.
int32_t CommandDispatcher::csvExport(char* argument, const std::string& text) {
    std::size_t start = 0;
    while (start < text.size() && isDelimiter(text[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < text.size() && !isDelimiter(text[end])) {
        ++end;
    }
    const std::string fileName = text.substr(start, end - start);
    const std::string columns = end < text.size() ? text.substr(end + 1) : std::string();
    if (argument) {
        // The rest is never longer than what the caller's buffer held.
        std::memcpy(argument, columns.c_str(), columns.size() + 1);
    }
    ui_.runAndWait([&] {
        // Keeping the low nine bits limits the mask to 0 to 511, so the cast to 16 bits loses
        // nothing.
        const int16_t mask = static_cast<int16_t>(calls_.getAsciiExportMask(columns) & 0x1FF);
        calls_.writeCSV(mask, fileName.c_str());
    });
    return 0;
}

void CommandDispatcher::burstRecordWithoutData() {
    ui_.runAndWait([&] { burstConfig_ = calls_.getBurstConfig(); });
    if (!pcApplication_ || !burstConfig_) {
        return;
    }
    MainFrameController* frame = host_.frameController();
    RecordPanelSeam* panel = frame ? frame->recordPanel() : nullptr;
    SetupSeam* setup = frame ? frame->systemSetup() : nullptr;
    if (!panel) {
        return;
    }
    // The online state and the engine's burst state are tested inside the same locked call that
    // writes, not ahead of it.
    panel->runLocked([&] {
        if (setup && setup->hasCommInterface() && panel->lastOnlineState() == 1 && setup->engineBurst()) {
            setup->writeBurstRecord(burstGroup, {});
        }
    });
}

void CommandDispatcher::burstBegin() {
    MainFrameController* frame = host_.frameController();
    SetupSeam* setup = frame ? frame->systemSetup() : nullptr;
    if (!setup || !setup->hasCommInterface() || state_.startupStage.load() < 3) {
        return;
    }
    bool ready = false;
    // Asks again every 10 ms, leaving the UI thread free in between. The closing test is needed
    // because the work is no longer run then, so ready would stay false and the loop would not
    // end.
    for (;;) {
        ui_.runAndWait([&] { ready = calls_.isRecorderInit(); });
        if (ready || ui_.closing()) {
            break;
        }
        host_.pause(10);
    }
    RecordPanelSeam* panel = frame->recordPanel();
    if (!ready || !panel) {
        return;
    }
    ui_.runAndWait([&] { panel->startBurst(); });
    setup->activateBurstChannel();
    setup->beginBurstRecord();
}

void CommandDispatcher::burstRecord(const char* record) {
    MainFrameController* frame = host_.frameController();
    SetupSeam* setup = frame ? frame->systemSetup() : nullptr;
    if (!setup || !setup->hasCommInterface() || !setup->engineBurst()) {
        return;
    }
    setup->activateBurstChannel();
    ui_.runAndWait([&] { burstConfig_ = calls_.getBurstConfig(); });
    if (!burstConfig_) {
        return;
    }
    if (!record) {
        refuseBurstRecord("no record given");
        return;
    }
    // The length comes from the group's elements, so the caller's buffer must hold at least that
    // many bytes; nothing here can check it.
    const std::size_t length = setup->burstBlockLength(burstGroup);
    if (length == 0) {
        refuseBurstRecord("no recorded element belongs to burst group " + std::string(burstGroup));
        return;
    }
    // The span only views the caller's buffer; the block is not copied here.
    const std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(record), length);
    if (setup->writeBurstRecord(burstGroup, block) != 0) {
        refuseBurstRecord("not written");
    }
}

// Writes the log on the UI thread, since that call belongs to the plug-in.
void CommandDispatcher::refuseBurstRecord(const std::string& reason) {
    const std::string line = "callCommon 15: burst record refused (" + reason + ")\r\n";
    ui_.runAndWait([&] { calls_.writeToLogFile(line); });
}

void CommandDispatcher::burstEnd() {
    MainFrameController* frame = host_.frameController();
    SetupSeam* setup = frame ? frame->systemSetup() : nullptr;
    if (!setup || !setup->hasCommInterface()) {
        return;
    }
    // Only the record's end depends on a running burst; the download end message and the return to
    // playback follow in either case.
    if (setup->engineBurst()) {
        setup->endBurstRecord();
    }
    messages_.send({frame_message::downloadEnd, 0, {}});
    if (RecordPanelSeam* panel = frame->recordPanel()) {
        ui_.runAndWait([&] { panel->onPlayback(); });
    }
}

// The context must be the dispatcher's own pointer, as the cast cannot check it; a null context
// gives 0.
int32_t callCommon(void* context, int16_t command, char* argument) {
    auto* dispatcher = static_cast<CommandDispatcher*>(context);
    return dispatcher ? dispatcher->call(command, argument) : 0;
}
