// Single stepping of the simulation and the stimulation sequences that drive it.

#include "interfaces/PlugInSimulation.h"

#include "lumeno/api/PlugInRun.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/StimSequence.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <chrono>
#include <functional>
#include <string>

namespace {

constexpr int32_t unreadableFileMessage = 10020;
constexpr int stringElementType = 3;
constexpr uint32_t pollMs = 10;

void resetSimulation() {
    if (const SimVoidFn reset = simEntries().simReset) {
        reset();
    }
}

// Polls every 10 ms until `busy` answers false; false when that took longer than `limit`.
bool waitWhile(const std::function<bool()>& busy, std::chrono::milliseconds limit) {
    // A steady clock does not follow changes of the system time. The state is asked before the
    // deadline, so an idle one wins even with a limit of 0; with 25 ms the polls fall at about 0,
    // 10, 20 and 30, and the last gives up.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (busy()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        platform::sleepMs(pollMs);
    }
    return true;
}

// A name the model's tree does not hold, or a run without a root, leaves the entry without effect.
void apply(const SequenceEntry& entry) {
    Modul* root = runModel().root.get();
    Element* element = root ? root->findElementInTree(platform::utf16ToWindows1252(entry.name)) : nullptr;
    if (!element) {
        return;
    }
    if (element->getElemType() == stringElementType) {
        // An element of this type that is no EStr is passed over, not set as a number.
        if (auto* text = dynamic_cast<EStr*>(element)) {
            text->putText(entry.value);
        }
        return;
    }
    const double value = platform::atofC(entry.value);
    element->setValue(value);
    element->putValue(value);
}

// Without simIsRunning there is nothing to wait on, and the step counts as done at once. A timeout
// is only logged, so piDoNextStep still goes on to fetch the data.
void runSimulationStep(const SequenceState& state) {
    const SimDllEntries& entries = simEntries();
    if (entries.simDoSingleStep) {
        entries.simDoSingleStep();
    }
    const SimIsRunningFn isRunning = entries.simIsRunning;
    if (isRunning && !waitWhile([isRunning] { return isRunning(); }, state.stepLimit)) {
        errHandler().send(ErrHandler::Severity::Log, "piDoNextStep: the simulation step did not end within " +
                                                         std::to_string(state.stepLimit.count()) +
                                                         " ms; the step is given up\r\n");
    }
}

} // namespace

// Position, clock and steps are reset before the file is read, so an unreadable file leaves an
// empty sequence rather than the former one.
void piOpenSequence(std::u16string_view path) {
    SequenceState& state = sequenceState();
    state.current = 0;
    state.clock = 0;
    resetSimulation();
    state.steps.clear();
    const std::string fileName = platform::utf16ToUtf8(path);
    const platform::FileContent content = platform::readWholeFile(fileName);
    if (!content.error.empty()) {
        showRuntimeMessageWide(unreadableFileMessage, path);
        return;
    }
    const SequenceLineReport report = [&fileName](int line, std::string_view reason) {
        errHandler().send(ErrHandler::Severity::Log, "piOpenSequence: " + platform::utf8ToWindows1252(fileName) +
                                                         ", line " + std::to_string(line) + ": " + std::string(reason) +
                                                         "; the line is skipped\r\n");
    };
    // The comparison is exact: a path ending in .CSV, or one without a point, is read as text.
    const std::size_t point = path.rfind(u'.');
    if (point != std::u16string_view::npos && path.substr(point) == u".csv") {
        state.steps = readCsvSequence(content.bytes, report);
    } else {
        state.steps = readTextSequence(content.bytes, systemSettings().intertaskRate, report);
    }
}

// request counts from 1, current from 0: a request of 0 plays on at the clock, 3 jumps to
// steps[2]. Changing the step resets the simulation and runs none of it, but the data are fetched
// either way.
void piDoNextStep(uint32_t request) {
    SequenceState& state = sequenceState();
    const std::size_t count = state.steps.size();
    // With no steps, current 0 gives request 1, which lies past the end below; this also keeps
    // steps[current] in range.
    if (state.current >= count) {
        request = state.current + 1;
    }
    if (request == 0) {
        // Every entry due goes, also those after an end of the step at the same time.
        for (const SequenceEntry& entry : state.steps[state.current]) {
            // The time must match exactly: with an intertaskRate of 10, an entry at 20 is applied
            // in the third call after the step began at 0.
            if (entry.time != state.clock) {
                continue;
            }
            if (entry.endOfStep == 0) {
                apply(entry);
            } else {
                // The next step, counted from 1: current 0 gives 2, which makes current 1 below.
                request = state.current + 2;
            }
        }
    }
    if (request != 0) {
        resetSimulation();
        if (request - 1 < count) {
            state.current = request - 1;
            state.clock = 0;
        } else {
            // Past the end current stays where it was, and -1 goes out as the clock of the data.
            state.clock = -1;
        }
    } else {
        state.clock += systemSettings().intertaskRate;
        runSimulationStep(state);
    }
    piGetCurStepData();
}

// The order matters: the cycle is requested before its end is awaited, and the data go out only
// after it, stamped with the clock. A timeout sends nothing.
void piGetCurStepData() {
    if (const SimVoidFn sysmem2com = simEntries().SimSysmem2com) {
        sysmem2com();
    }
    rw_channel* channel = getHostChannel();
    if (!channel) {
        return;
    }
    const SequenceState& state = sequenceState();
    channel->requestCycle();
    if (!waitWhile([channel] { return channel->isCyclePending(); }, state.cycleLimit)) {
        errHandler().send(ErrHandler::Severity::Log, "piGetCurStepData: the data cycle did not end within " +
                                                         std::to_string(state.cycleLimit.count()) +
                                                         " ms; the step's data are given up\r\n");
        return;
    }
    channel->sendStepData(state.clock);
}

// Null places are skipped; without a system the caller's values stay untouched.
void piGetSteps(int32_t* first, int32_t* second, int32_t* third, int32_t* fourth) {
    const PlugInSystem* system = plugInSystem();
    if (!system) {
        return;
    }
    int32_t* places[] = {first, second, third, fourth};
    for (std::size_t i = 0; i < std::size(places); ++i) {
        if (places[i]) {
            *places[i] = system->getSteps()[i];
        }
    }
}

void piCmdSimTrace() {
    if (const SimVoidFn trace = simEntries().simTrace) {
        trace();
    }
}

void piCmdSimSingleMode() {
    if (const SimVoidFn singleMode = simEntries().simSingleMode) {
        singleMode();
    }
}

// 0 also stands for a library without this entry.
int16_t piIsSingleModeActive() {
    const SimShortFn isActive = simEntries().simIsSingleModeActive;
    return isActive ? isActive() : int16_t{0};
}
