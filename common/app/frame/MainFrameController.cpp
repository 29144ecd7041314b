/*
 * Turns the main frame's timer ticks, command numbers, messages and dropped files into calls on
 * the panels, the system setup, the plug-in and the window. Start-up hands in the setup and builds
 * the parts; after that the timer carries most of the work, comparing the link, the playback
 * position and the display rate with remembered values so that most reactions happen on a change
 * and not on each tick. The parts are owned here and may be absent, as may the setup, which is
 * only pointed to, so each use tests for null. Closing asks whatever may refuse first, and only
 * then stops threads and timers, destroys the windows and releases the parts.
 */
#include "common/app/frame/MainFrameController.h"

#include "interfaces/PlugInHost.h"
#include "platform/Clock.h"
#include "platform/Codec.h"

#include <cstdio>

namespace {

// refreshToolTips picks these by position, so their order must match the buttons 1004, 1066 and
// 1065 that setButtonTips labels.
constexpr std::array<std::string_view, 3> buttonTipKeys{"TT_RecPanel_Empfang", "TT_RecPanel_Wiedergabe",
                                                        "TT_RecPanel_Burst"};

// Text that does not begin with a number reads as 0, so an unreadable ConPanel or SimPanel entry
// leaves its panel hidden.
int readNumber(SettingsAccess& settings, std::string_view section, std::string_view key, std::string_view fallback) {
    const std::string value = settings.read(section, key, fallback);
    return std::atoi(value.c_str());
}

bool endsWithRecordingExtension(const std::string& path) {
    return path.find(".qlf") != std::string::npos || path.find(".QLF") != std::string::npos;
}

} // namespace

// Each axis is judged alone, and only a value strictly beyond the size is replaced: on a 1920 by
// 1080 desktop, (2500, 300) becomes (100, 300), while (1920, 1080) stays as it is. Without a
// desktop size both values pass unchanged.
std::pair<int, int> recordPanelPosition(int x, int y, std::optional<std::pair<int, int>> desktop) {
    if (desktop) {
        if (x > desktop->first) {
            x = 100;
        }
        if (y > desktop->second) {
            y = 100;
        }
    }
    return {x, y};
}

// The division drops the remainder: a display rate of 1000 and a stimulation rate of 300 give 3. A
// stimulation rate of zero or below, or one not smaller than the display rate, gives 1, which also
// keeps the division away from zero.
int16_t updateDividerFor(int32_t displayRate, int32_t stimulationRate) {
    if (stimulationRate > 0 && stimulationRate < displayRate) {
        return static_cast<int16_t>(displayRate / stimulationRate);
    }
    return 1;
}

MainFrameController::MainFrameController(FrameCalls& calls, SettingsAccess& settings, CommonAppState& state,
                                         FrameWindow& window, FrameMessageSink& messages, FrameOwner& owner)
    : calls_(calls), settings_(settings), state_(state), window_(window), messages_(messages), owner_(owner) {}

MainFrameController::~MainFrameController() = default;

// Gives an empty text while no menu texts are loaded, so callers need no check of their own.
std::u16string MainFrameController::menuText(std::string_view key) const {
    return state_.menuTexts ? state_.menuTexts->getText(key) : std::u16string();
}

// Hides the buttons of the two commands that runCommand passes on to the active view.
void MainFrameController::frameCreated() {
    window_.showToolButton(32835, false);
    window_.showToolButton(32836, false);
    ++state_.startupStage;
}

// Null is accepted and leaves the frame without a setup. The pointer is not owned: releaseParts
// does not touch it, so the setup must outlive the frame's use of it.
void MainFrameController::setSystemSetup(SetupSeam* setup) {
    setup_ = setup;
    if (!setup_) {
        return;
    }
    // A connection may already have failed before it is handed over. Its error is posted as a
    // message, which onMessage shows as a notice, and not shown in the middle of start-up.
    if (CConnection* connection = setup_->connection()) {
        std::u16string text;
        if (connection->getErrorText(text)) {
            messages_.post(FrameMessage{frame_message::connectionError, 0, platform::utf16ToWindows1252(text)});
        }
    }
}

void MainFrameController::createPanels(FramePartMaker& parts, wxWindow* parent) {
    const StartMode mode = state_.startMode;
    // In any other start mode no part is made and the part pointers stay null, which the rest of
    // the class tolerates.
    if (mode != StartMode::Visualize && mode != StartMode::Simulate && mode != StartMode::PcApplication) {
        return;
    }
    createRecordPanel(parts, parent);
    refreshToolTips();
    simPanel_ = parts.makeSimPanel(parent);
    if (simPanel_) {
        simPanel_->showWindow(readNumber(settings_, "GENERAL", "SimPanel", "0") != 0);
    }
    dataExport_ = parts.makeDataExport(parent, *this);
    eventNotifier_ = parts.makeEventNotifier(parent);
    protDownload_ = parts.makeProtDownload(parent);
    linearProt_ = parts.makeLinearProt(parent);
    taskView_ = parts.makeTaskView(parent);
    parameterCommands_ = parts.makeParameterCommands(parent);
}

// The stored position is corrected before the panel exists, and the panel is placed before it is
// shown, so it first appears where it belongs. With no stored ConPanel entry the fallback "0"
// keeps it hidden.
void MainFrameController::createRecordPanel(FramePartMaker& parts, wxWindow* parent) {
    const auto [x, y] = recordPanelPosition(readNumber(settings_, "GENERAL", "ConPanelx", "100"),
                                            readNumber(settings_, "GENERAL", "ConPanely", "100"),
                                            window_.desktopClientSize());
    recordPanel_ = parts.makeRecordPanel(parent, *this);
    if (recordPanel_) {
        recordPanel_->setPosition(x, y);
        recordPanel_->showWindow(readNumber(settings_, "GENERAL", "ConPanel", "0") != 0);
    }
    // Runs even when no panel was made, because the redraw divider is needed without one too.
    computeDivider();
}

std::array<bool, 3> MainFrameController::dialogButtonsShown() const {
    const bool visualising = state_.startMode == StartMode::Visualize;
    return {visualising, visualising, visualising && state_.burstButtonOption != 0};
}

// Remembers the display rate it used, so that updatePlaybackScreen can tell when the divider has
// to be worked out again.
void MainFrameController::computeDivider() {
    lastDisplayRate_ = calls_.getDisplayRate();
    updateDivider_ = updateDividerFor(lastDisplayRate_, calls_.getStimulationRate());
}

// Both timers run the part down to the copy result, so a change of the link is noticed on
// whichever ticks first. Only what follows depends on the timer's number.
void MainFrameController::onTimer(int timer) {
    const int16_t online = setup_ ? static_cast<int16_t>(setup_->isOnline()) : 0;
    // The remembered state starts at -1, which is neither offline (0) nor online (1), so the first
    // tick counts as a change and reports the initial state to the window, the record panel and
    // the notifier.
    if (online != lastOnlineState_) {
        lastOnlineState_ = online;
        // While pane 0 shows playback, a change of the link must not overwrite it.
        // showPlaybackInStatus puts the current state back when playback ends.
        if (!statusShowsPlayback_) {
            window_.setConnectionState(online);
        }
        if (recordPanel_) {
            recordPanel_->receiveIfIdle(online);
        }
        // The notifier gets event 3 when the link comes up and event 4 when it goes down;
        // automatic recording is started only on coming up.
        if (online != 0) {
            if (eventNotifier_) {
                eventNotifier_->onEvent(3);
            }
            if (dataExport_) {
                dataExport_->autoStartRecording();
            }
        } else if (eventNotifier_) {
            eventNotifier_->onEvent(4);
        }
    }
    if (recordPanel_) {
        recordPanel_->onTimer(online);
    }
    // Comes after the record panel's own tick, so a mode change made there reaches the status bar
    // in the same tick.
    showPlaybackInStatus(online);
    // A save that copies while the recording goes on ends on a thread of its own; its failure is
    // told here, on the UI thread.
    if (setup_) {
        setup_->takeCopyResult();
    }

    if (timer == updateTimer) {
        // Outside playback each tick counts as changed, since live values may differ every time.
        // In playback a tick counts only if the position or the cursor moved or the plug-in's
        // update-all flag is set.
        bool changed = true;
        const double cursor = calls_.getMultinumCursorpos();
        if (recordPanel_ && recordPanel_->isPlaybackActive()) {
            const int32_t position = recordPanel_->getPosition();
            if (position == lastPlaybackPosition_) {
                // Only a provisional answer: a moved cursor or the update-all flag below can still
                // turn it back to true.
                changed = false;
            } else if (recordPanel_->getCurrentRecordNumber() > 0) {
                // The position is remembered only when a record is current. Until then it goes on
                // differing from the stored one, and the tick stays marked as changed.
                lastPlaybackPosition_ = position;
                calls_.setVMNumUpdateall(true);
            }
            if (cursor != lastCursorPosition_) {
                lastCursorPosition_ = cursor;
                changed = true;
                calls_.setVMNumUpdateall(true);
            }
            // Read after the two places above that may set it, so it also catches a request raised
            // elsewhere in the plug-in.
            if (calls_.getVMNumUpdateall()) {
                changed = true;
            }
        }
        calls_.sysmem2com();
        updateTick(changed, cursor);
    } else if (timer == clockTimer) {
        if (calls_.onOpenLinearProt() && linearProt_) {
            // The window is created on first demand and again whenever it no longer exists;
            // otherwise the existing one is refreshed and brought up.
            if (!linearProt_->hasWindow()) {
                linearProt_->create();
            }
            linearProt_->refresh();
            linearProt_->show();
        }
        if (calls_.onOpenTaskview() && taskView_) {
            if (!taskView_->hasWindow()) {
                taskView_->create();
            }
            taskView_->show();
        }
    }
}

// One update tick. With nothing changed, the values, record texts and elements are left alone, but
// the clock, the divided redraw, the tool buttons and the connection's work still go on.
void MainFrameController::updateTick(bool changed, double cursor) {
    std::span<const uint8_t> values;
    if (changed) {
        if (setup_) {
            // The span does not own its bytes: what it points at must stay valid through the
            // record panel's calls below until updateAllElements has read it.
            values = setup_->currentValues();
        }
        if (recordPanel_) {
            // A negative cursor means no seek, so the playback position stays where it is.
            if (cursor >= 0) {
                recordPanel_->seekToRatio(cursor, calls_.getMultinumCursorid());
            }
            const PanelRecordTexts texts = recordPanel_->recordTexts();
            if (texts.countValue >= calls_.getMaxRecords()) {
                // The flag makes the limit message go out once per crossing and not on each tick.
                // With a maximum of 1000, counts of 999, 1000, 1000, 0, 1000 send it twice: at the
                // first 1000 and again after the drop to 0. onMessage hands it to the data export.
                if (!recordLimitNotified_) {
                    recordLimitNotified_ = true;
                    messages_.send({frame_message::recordLimit, 0, {}});
                }
            } else {
                recordLimitNotified_ = false;
            }
            recordPanel_->updateTexts(texts);
            recordPanel_->stepOnTimer();
            calls_.setActDBTime(texts.currentTime, texts.currentDate);
            calls_.setRecordingActive(recordPanel_->isRecording());
        }
    }

    const platform::LocalTime now = platform::clock().localTime();
    char clock[16];
    // The remainders keep each number to two digits, so the text fits the 16-byte buffer whatever
    // the clock returns.
    std::snprintf(clock, sizeof clock, "%02d:%02d", now.hour % 100, now.minute % 100);
    window_.setPaneText(3, platform::windows1252ToUtf16(clock));
    if (setup_) {
        window_.setPaneText(2, platform::windows1252ToUtf16(setup_->recordingName()));
    }

    // The first update tick draws nothing and does not count towards the divider; the clock, the
    // panes and the connection are already served in it.
    if (skipFirstUpdate_) {
        skipFirstUpdate_ = false;
    } else {
        ++tickCounter_;
        if (changed) {
            calls_.setUseFloat4Graph(setup_ && setup_->isPlaybackOfOldFormat());
            calls_.updateAllElements(values);
        }
        // Elements take new values on each changed tick, but the surfaces are redrawn only on
        // every updateDivider_-th counted one: with a divider of 3, on counted ticks 3, 6 and 9.
        // The comparison is "at least", so a divider that drops from 5 to 2 while the counter
        // stands at 4 takes effect on the next tick and the counter does not run past it.
        if (tickCounter_ >= updateDivider_) {
            tickCounter_ = 0;
            calls_.updateVis();
        }
    }

    // May set a new divider, which then applies from the next tick on.
    updatePlaybackScreen();
    refreshToolTips();
    if (setup_) {
        setup_->applyRates();
        // Every start mode with a connection of its own: a simulation's parameters are taken as
        // a controller's are. Where there is none, the stand-in connection is never online.
        setup_->commOnTimer();
        setup_->flushPendingParameterWrite();
        setup_->updateOnlineStatus();
    }
}

// Acts only when playback starts or ends; record panel mode 2 is what counts as playback.
void MainFrameController::showPlaybackInStatus(int16_t online) {
    const bool playback = recordPanel_ && recordPanel_->getMode() == 2;
    if (playback == statusShowsPlayback_) {
        return;
    }
    statusShowsPlayback_ = playback;
    if (playback) {
        // The text is set before the state, because the playback state repaints pane 0 with that
        // text.
        window_.setPaneText(0, u" " + menuText("Playback"));
    }
    // On leaving playback this tick's link state is shown, including any change that onTimer held
    // back meanwhile.
    window_.setConnectionState(playback ? statusPlayback : online);
}

// In start mode Visualize the connection refreshes its display on each tick. In the other modes
// the playback screen is switched on and off once per change, with playbackScreenShown_
// remembering which one is up.
void MainFrameController::updatePlaybackScreen() {
    if (state_.startMode == StartMode::Visualize) {
        if (setup_) {
            if (CConnection* connection = setup_->connection()) {
                connection->updateDisplay();
            }
        }
    } else {
        const bool playback = recordPanel_ && recordPanel_->getMode() == 2;
        if (playback && !playbackScreenShown_) {
            // The order matters: the screen is switched first so that the clearing and the text
            // apply to the playback screen, and cleared before the text is written so that the
            // text survives.
            calls_.switchPlaybackScreen(true);
            calls_.clearDisplay();
            const std::string text = "  -- " + platform::utf16ToWindows1252(menuText("Playback")) + " --  ";
            calls_.setDisplaytext(-1, -1, text, 20, 1);
            playbackScreenShown_ = true;
        } else if (!playback && playbackScreenShown_) {
            calls_.switchPlaybackScreen(false);
            playbackScreenShown_ = false;
        }
    }
    const int32_t displayRate = calls_.getDisplayRate();
    // Only a new display rate triggers the calculation; the stimulation rate is read afresh at
    // that moment.
    if (displayRate != lastDisplayRate_) {
        lastDisplayRate_ = displayRate;
        updateDivider_ = updateDividerFor(displayRate, calls_.getStimulationRate());
    }
}

// Called on each update tick as well as at start-up, so a changed password level or menu text
// reaches the buttons without a notification of its own. The button of command 32844 needs level
// 9.
void MainFrameController::refreshToolTips() {
    window_.setButtonTips({menuText(buttonTipKeys[0]), menuText(buttonTipKeys[1]), menuText(buttonTipKeys[2])});
    window_.showToolButton(32844, calls_.getPwdLevel() >= 9);
    // The simulation panel's button stands only where the panel can open: its greyed picture looks
    // no different from the record panel's working one.
    window_.showToolButton(32805, simulationAllowed());
}

// The placement and the panel's place are stored, and full screen is left, before anything can
// refuse, so a refused close has already done these steps. The two refusals follow, the
// connection's and the save question's; after them the close always runs to its end.
bool MainFrameController::onClose() {
    calls_.setWindowPlacement(window_.placement());
    // While the panel still stands where the operator left it.
    if (recordPanel_) {
        recordPanel_->keepPlace();
    }
    if (fullScreen_) {
        leaveFullScreen();
    }
    if (setup_) {
        if (CConnection* connection = setup_->connection()) {
            std::u16string reason;
            if (!connection->canClose(reason)) {
                // Ordinarily the connection's refusal keeps the frame open and tells the operator
                // why. When the program is being terminated, the same reason only goes to the log
                // and the close continues.
                if (!state_.terminating) {
                    calls_.runtimeMessage(30017, platform::utf16ToWindows1252(reason));
                    return false;
                }
                // The work under way ends with the connection, keeping what it brought so far.
                calls_.writeToLogFile("Ended on a termination signal: " + platform::utf16ToWindows1252(reason) +
                                      "\r\n");
            }
        }
    }
    if (state_.terminating) {
        owner_.keepUnsavedRecording();
    } else if (owner_.querySaveRecording() == 2) {
        return false;
    }
    // No return from here. The timers stop before the windows and parts go, so no tick falls in
    // between, and the window states are written while the windows still exist. The parts are
    // released only after their windows have been destroyed.
    owner_.frameClosing();
    calls_.endThreads();
    window_.stopTimers();
    calls_.writeWindowStatesAscii();
    window_.destroyWithViews();
    releaseParts();
    calls_.closeWindowStatesAscii();
    calls_.abortDesComp();
    return true;
}

// Resetting also sets the pointers to null, so a command or message that still arrives finds no
// part and passes over it.
void MainFrameController::releaseParts() {
    recordPanel_.reset();
    simPanel_.reset();
    dataExport_.reset();
    eventNotifier_.reset();
    protDownload_.reset();
    linearProt_.reset();
    taskView_.reset();
    parameterCommands_.reset();
}

// Only burst mode 1 counts. Without a setup or a connection the answer is false, which leaves the
// parameter commands enabled in commandState.
bool MainFrameController::isBurstActive() {
    if (!setup_) {
        return false;
    }
    CConnection* connection = setup_->connection();
    return connection && connection->getBurstMode() == 1;
}

// The password level is tested only in start mode PcApplication: Simulate is allowed outright, and
// Visualize and the others are refused without asking.
bool MainFrameController::simulationAllowed() {
    return state_.startMode == StartMode::Simulate ||
           (state_.startMode == StartMode::PcApplication && calls_.testPwdLevel(4));
}

// Null is accepted, so callers can pass on whatever connection they have.
void leaveForceModeOnController(CConnection* connection) {
    // An offline controller keeps its force mode; it has nothing to be told then.
    if (connection && connection->getOnlineState() != 0) {
        connection->execCFunc(leaveForceModeFunction);
    }
}

// Takes the wanted state, while the plug-in offers only a toggle. Comparing with the active state
// first is what keeps a repeated "on" from switching the mode off.
void MainFrameController::switchForceMode(bool on) {
    const bool active = calls_.isForceModeActive();
    if (!on) {
        if (active) {
            // Switching off asks for no password level; only switching on requires level 5. The
            // flag is toggled before the controller is told.
            calls_.togglePseudoDiagflag();
            leaveForceModeOnController(setup_ ? setup_->connection() : nullptr);
        }
        return;
    }
    if (active) {
        return;
    }
    if (calls_.testPwdLevel(5)) {
        calls_.togglePseudoDiagflag();
    } else {
        calls_.runtimeMessage(30019, {});
    }
}

void MainFrameController::enterFullScreen() {
    if (fullScreen_) {
        return;
    }
    window_.enterFullScreen();
    fullScreen_ = true;
}

// Does nothing while the plug-in allows full screen only, so fullScreen_ can still be true after
// this call.
void MainFrameController::leaveFullScreen() {
    if (!fullScreen_ || calls_.onlyFullScreenMode()) {
        return;
    }
    window_.leaveFullScreen();
    fullScreen_ = false;
}

// True means that the number belongs to the frame, even if nothing happened because a panel or a
// right was lacking. False is kept for unknown numbers, so the caller can look for another
// handler.
bool MainFrameController::runCommand(int32_t command) {
    switch (command) {
    case 32804:
        if (recordPanel_) {
            // The state is read before the switch, so the stored value is the new one: a shown
            // panel is hidden and "0" written, which createRecordPanel reads at the next start.
            const bool shown = recordPanel_->isShown();
            recordPanel_->showWindow(!shown);
            settings_.write("GENERAL", "ConPanel", shown ? "0" : "1");
        }
        return true;
    case 32805:
        // The right is tested here too, since commandState only describes the menu item and does
        // not stop a command from arriving.
        if (simPanel_ && simulationAllowed()) {
            const bool shown = simPanel_->isShown();
            simPanel_->showWindow(!shown);
            settings_.write("GENERAL", "SimPanel", shown ? "0" : "1");
        }
        return true;
    case 32806:
        if (simulationAllowed()) {
            calls_.cmdSimSingleMode();
        }
        return true;
    case 32807:
        if (simulationAllowed()) {
            calls_.cmdSimTrace();
        }
        return true;
    case 32810:
        calls_.writeCSV(511, nullptr);
        return true;
    case 32816:
        // commandState has an answer for this number in every case, so the optional can be
        // dereferenced unchecked. It is enabled only online, outside burst mode and not in start
        // mode Simulate.
        if (setup_ && setup_->hasCommInterface() && commandState(32816)->enabled) {
            setup_->startProtocolDownload();
        }
        return true;
    case 32812:
    case 32813:
    case 32814:
    case 32815:
    case 32822:
        if (parameterCommands_) {
            parameterCommands_->run(command);
        }
        return true;
    case 32821: {
        // The switch turns the mode over: off when on, on when off.
        switchForceMode(!calls_.isForceModeActive());
        return true;
    }
    case 32835:
        window_.sendToActiveView(0x11111);
        return true;
    case 32836:
        window_.sendToActiveView(0x11112);
        return true;
    case 32844:
        calls_.openTreeView(!calls_.treeViewIsVisible());
        return true;
    case 59392:
        window_.toggleBars();
        return true;
    case 59393:
        window_.toggleStatusBar();
        return true;
    case 194:
        if (fullScreen_) {
            leaveFullScreen();
        } else {
            enterFullScreen();
        }
        return true;
    case 107:
        // One command for both directions: from playback back to receiving, from any other mode
        // into playback. Commands 1004 and 1066 below each ask for one fixed direction.
        if (recordPanel_) {
            if (recordPanel_->getMode() == 2) {
                recordPanel_->onReceiveCommand();
            } else {
                recordPanel_->onPlayback();
            }
        }
        return true;
    case 1004:
    case 1066:
    case 1065:
        if (recordPanel_) {
            if (command == 1004) {
                recordPanel_->onReceiveCommand();
            } else if (command == 1066) {
                recordPanel_->onPlayback();
            } else {
                recordPanel_->onBurst();
            }
        }
        return true;
    case 32797:
        if (recordPanel_) {
            recordPanel_->toggleRecording();
        }
        return true;
    case 32798:
        if (recordPanel_) {
            recordPanel_->toggleRecordingAndRefresh();
        }
        return true;
    case 32799:
        if (recordPanel_) {
            recordPanel_->confirmClearRecording();
        }
        return true;
    case 32831:
        return true;
    default:
        return false;
    }
}

// An empty answer means that the frame has no say in the item, which differs from a disabled one.
// Without a record panel that also holds for 1004, 1066 and 1065.
std::optional<CommandState> MainFrameController::commandState(int32_t command) {
    switch (command) {
    case 1004:
    case 1066:
    case 1065: {
        if (!recordPanel_) {
            return std::nullopt;
        }
        // The panel supplies both values, so the menu items follow its own buttons.
        const PanelMirror mirror = recordPanel_->mirror(command);
        return CommandState{mirror.enabled, mirror.checked};
    }
    case 32804:
        return CommandState{true, recordPanel_ && recordPanel_->isShown()};
    case 32805:
        return CommandState{simulationAllowed(), simPanel_ && simPanel_->isShown()};
    // This query has side effects: it hides the simulation panel once the right is lost, and
    // otherwise brings the panel's single-mode check up to date. The stored SimPanel setting is
    // not changed by the hiding.
    case 32806: {
        const bool allowed = simulationAllowed();
        if (!allowed) {
            if (simPanel_) {
                simPanel_->showWindow(false);
            }
            return CommandState{false, false};
        }
        if (simPanel_) {
            simPanel_->updateSingleModeCheck();
        }
        return CommandState{true, calls_.isSingleModeActive()};
    }
    case 32807:
        return CommandState{simulationAllowed(), false};
    case 32816: {
        if (isBurstActive()) {
            return CommandState{false, false};
        }
        // A setup without a connection counts as offline, whatever isOnline would answer.
        CConnection* connection = setup_ ? setup_->connection() : nullptr;
        const bool online = setup_ && connection && setup_->isOnline() != 0;
        return CommandState{online && state_.startMode != StartMode::Simulate, false};
    }
    case 32812:
    case 32813:
    case 32814:
    case 32815:
        return CommandState{!isBurstActive(), false};
    case 32822:
        // Keeps its default state (enabled) outside burst mode.
        return CommandState{!isBurstActive(), false};
    case 32817:
        // The item is of use only when there is more than one language to choose from.
        return CommandState{calls_.getLanguageNum() > 1, false};
    case 32821:
        return CommandState{true, calls_.isForceModeActive()};
    case 32844:
        return CommandState{true, calls_.treeViewIsVisible()};
    case 59392:
        // Only the check mark: a message here would come again on every idle pass; the command
        // itself checks the item's level.
        return CommandState{true, window_.dialogBarShown()};
    case 59393:
        return CommandState{true, window_.statusBarShown()};
    case 194:
        return CommandState{true, fullScreen_};
    case 32831:
    case 32775:
        return CommandState{true, false};
    default:
        return std::nullopt;
    }
}

// With a burst channel, a protocol download gets no progress window, and its end does not switch
// to playback. The progress and total messages are then ignored as well.
void MainFrameController::onMessage(const FrameMessage& message) {
    const bool burstChannel = setup_ && setup_->hasBurstChannel();
    switch (message.number) {
    case frame_message::downloadStart:
        if (!burstChannel && protDownload_ && !protDownload_->hasWindow()) {
            protDownload_->create();
        }
        if (recordPanel_) {
            // Without a burst channel each download starts from an empty recording. With one, only
            // the first does: firstDownloadMessage_ then turns false for good, and later downloads
            // add to the recording.
            if (!burstChannel || firstDownloadMessage_) {
                recordPanel_->resetRecording();
            }
            // The panel is put into receiving before recording starts, and any reset has to come
            // before both, or it would discard the new recording.
            recordPanel_->onReceiveCommand();
            recordPanel_->startRecording();
        }
        if (burstChannel) {
            firstDownloadMessage_ = false;
        }
        if (recordPanel_) {
            recordPanel_->onProtocolDownloadStart();
        }
        return;
    case frame_message::downloadEnd:
        if (!burstChannel && protDownload_) {
            protDownload_->destroyWindow();
        }
        if (recordPanel_) {
            recordPanel_->stopRecording();
            if (!burstChannel) {
                recordPanel_->onPlayback();
            }
            recordPanel_->onProtocolDownloadEnd();
        }
        // The download's worker never calls the plug-in: the end reaches it from here.
        if (setup_) {
            setup_->protocolDownloadEnded();
        }
        return;
    case frame_message::downloadProgress:
        if (!burstChannel && protDownload_) {
            protDownload_->setProgress(static_cast<int32_t>(message.value));
        }
        return;
    case frame_message::downloadAbort:
        if (setup_) {
            setup_->abortProtocolDownload();
        }
        return;
    case frame_message::downloadTotal:
        if (!burstChannel && protDownload_) {
            protDownload_->setTotal(static_cast<int32_t>(message.value));
        }
        return;
    case frame_message::burstBegin:
        // Once the maximum number of records is reached, a burst no longer starts a recording; the
        // panel is only told to receive.
        if (calls_.maxRecordsErreicht()) {
            if (recordPanel_) {
                recordPanel_->onReceive();
            }
        } else if (recordPanel_) {
            recordPanel_->startRecording();
        }
        return;
    case frame_message::burstEnd:
        if (recordPanel_) {
            recordPanel_->stopRecording();
        }
        return;
    case frame_message::receive:
        if (recordPanel_) {
            recordPanel_->onReceive();
        }
        return;
    case frame_message::recordLimit:
        if (dataExport_) {
            dataExport_->onExportTimer();
        }
        return;
    case frame_message::language:
        // The language is switched first, since the menu and the panels renew their texts right
        // after it.
        calls_.setVisLanguage(message.text);
        owner_.relabelMenu();
        if (recordPanel_) {
            recordPanel_->layoutTexts();
        }
        if (simPanel_) {
            simPanel_->initTexts();
        }
        if (dataExport_) {
            dataExport_->initTexts();
        }
        if (eventNotifier_) {
            eventNotifier_->initTexts();
        }
        return;
    case frame_message::connectionError:
        // The link goes on trying behind it and the operator goes on working: it waits for nobody.
        calls_.runtimeNotice(30015, message.text);
        return;
    case frame_message::nextStep:
        calls_.doNextStep(static_cast<uint32_t>(message.value));
        return;
    case frame_message::stepData:
        calls_.getCurStepData();
        return;
    case frame_message::measurementRecord:
        if (setup_) {
            setup_->writeMeasurementRecord();
        }
        return;
    default:
        return;
    }
}

void MainFrameController::onDrop(const std::string& path) {
    const StartMode mode = state_.startMode;
    if (mode != StartMode::PcApplication && mode != StartMode::Simulate && mode != StartMode::Visualize) {
        return;
    }
    // The name is cut before the extension is tested, so a path whose extension lies beyond the
    // first 260 characters is ignored and not opened under a shortened name.
    const std::string name = path.substr(0, 260);
    if (!endsWithRecordingExtension(name)) {
        return;
    }
    calls_.openGrSurface();
    // Cancel keeps the current recording: nothing is closed or replaced.
    if (owner_.querySaveRecording() == 2) {
        return;
    }
    // The three commands build on each other and must keep this order; only the middle one carries
    // the file name. Their answers are not evaluated.
    owner_.dispatchCommand(3, "");
    owner_.dispatchCommand(5, name);
    owner_.dispatchCommand(17, " ");
}
