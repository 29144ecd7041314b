/*
 * Turns the actions of the panel and of the clock dialog into simulation calls and settings
 * entries. The mode and trace commands go through SimPanelSimulation, while the time factor and
 * the clock look up a library entry by name and do nothing if it is not found. SimClock keeps date
 * and time apart and packs them only when applyTo hands them over.
 */
#include "common/app/sim/SimPanelLogic.h"

#include "interfaces/PlugInSimulation.h"
#include "interfaces/SimDll.h"
#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"
#include "platform/Numbers.h"

#include <cstdlib>

void* PlugInSimPanelSimulation::library() {
    return piGetSimDllInst();
}

void PlugInSimPanelSimulation::toggleSingleMode() {
    piCmdSimSingleMode();
}

bool PlugInSimPanelSimulation::isSingleModeActive() {
    return piIsSingleModeActive() != 0;
}

void PlugInSimPanelSimulation::toggleTrace() {
    piCmdSimTrace();
}

SimPanelLogic::Position SimPanelLogic::initialPosition(int clientWidth, int clientHeight) const {
    Position position;
    position.x = std::atoi(settings_.read("GENERAL", "SimPanelx", "100").c_str());
    position.y = std::atoi(settings_.read("GENERAL", "SimPanely", "100").c_str());
    // Each axis is checked by itself: with a client area of 800 x 600, a stored 900, 300 becomes
    // 100, 300. A value equal to the width or height is kept.
    if (position.x > clientWidth) {
        position.x = defaultPosition;
    }
    if (position.y > clientHeight) {
        position.y = defaultPosition;
    }
    return position;
}

std::u16string SimPanelLogic::title() const {
    return texts_.getText("SimPanel");
}

std::u16string SimPanelLogic::timeLapseCaption() const {
    return texts_.getText("SimTimelaps");
}

void SimPanelLogic::setTimeZoom(int factor) {
    // The pointer is not kept between calls, so it cannot outlast the library it came from.
    const auto setZoom =
        reinterpret_cast<SimSetTimeZoomFn>(platform::librarySymbol(simulation_.library(), "setTimeZoom"));
    if (setZoom) {
        setZoom(factor);
    }
}

bool SimPanelLogic::toggleSingleMode() {
    simulation_.toggleSingleMode();
    // Asked again after the command instead of assumed, so the answer is the simulation's own
    // state.
    return simulation_.isSingleModeActive();
}

void SimPanelLogic::closed() {
    settings_.write("GENERAL", "SimPanel", "0");
}

void SimPanelLogic::moved(int x, int y) {
    // Calls one to four return here and the fifth writes. The count is not reset, so hiding and
    // showing the panel does not start it again.
    if (++moves_ < firstRecordedMove) {
        return;
    }
    settings_.write("GENERAL", "SimPanelx", platform::formatC("%d", x));
    settings_.write("GENERAL", "SimPanely", platform::formatC("%d", y));
}

void SimClock::takeCurrentDate() {
    const platform::LocalTime now = platform::clock().localTime();
    date_ = {now.year, now.month, now.day};
}

void SimClock::takeCurrentTime() {
    const platform::LocalTime now = platform::clock().localTime();
    time_ = {now.hour, now.minute, now.second};
}

int32_t SimClock::packedDate() const {
    // 15 March 2024 gives 0x07E8030F: 0x07E8 is the year, 03 the month, 0F the day.
    return date_.year << 16 | date_.month << 8 | date_.day;
}

int32_t SimClock::packedTime() const {
    // 14:30:45 gives 0x0E1E2D00; the lowest byte stays zero.
    return static_cast<int32_t>(static_cast<uint32_t>(time_.hour) << 24 | static_cast<uint32_t>(time_.minute) << 16 |
                                static_cast<uint32_t>(time_.second) << 8);
}

bool SimClock::applyTo(void* simulationLibrary) const {
    const auto setClock = reinterpret_cast<SimSetSimRTCFn>(platform::librarySymbol(simulationLibrary, "setSimRTC"));
    if (!setClock) {
        return false;
    }
    // The entry takes the time first, then the date. True means only that it was called.
    setClock(packedTime(), packedDate());
    return true;
}

std::u16string SimClock::text(const CLang& menuTexts, const char* key) {
    return menuTexts.getText(key);
}
