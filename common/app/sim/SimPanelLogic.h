#pragma once

// What the simulation panel and the simulated clock do, without their windows: the panel's place
// from the project settings, the time-lapse factor, the single-step mode and the trace handed to the
// simulation, the settings written when it is closed or moved; the clock's chosen date and time in
// the packed forms that the simulation library takes.

#include "common/app/state/SettingsAccess.h"
#include "interfaces/CLang.h"

#include <cstdint>
#include <functional>
#include <string>

// The simulation as the panel reaches it.
class SimPanelSimulation {
public:
    virtual ~SimPanelSimulation() = default;
    // The loaded simulation library's handle; null while none is loaded.
    virtual void* library() = 0;
    virtual void toggleSingleMode() = 0;
    virtual bool isSingleModeActive() = 0;
    virtual void toggleTrace() = 0;
};

// The plug-in's simulation commands.
class PlugInSimPanelSimulation : public SimPanelSimulation {
public:
    void* library() override;
    void toggleSingleMode() override;
    bool isSingleModeActive() override;
    void toggleTrace() override;
};

class SimPanelLogic {
public:
    static constexpr int defaultPosition = 100;
    // The move messages before this one come from the program's own placing of its windows.
    static constexpr int firstRecordedMove = 5;
    static constexpr int timeZoomFactors[4] = {1, 5, 10, 20};

    SimPanelLogic(SettingsAccess& settings, SimPanelSimulation& simulation, const CLang& menuTexts)
        : settings_(settings), simulation_(simulation), texts_(menuTexts) {}

    struct Position {
        int x = defaultPosition;
        int y = defaultPosition;
    };
    // "SimPanelx" and "SimPanely" of section "GENERAL"; a place beyond the main window's client
    // area becomes 100.
    Position initialPosition(int clientWidth, int clientHeight) const;
    // The caption and the group's caption from the menu texts "SimPanel" and "SimTimelaps".
    std::u16string title() const;
    std::u16string timeLapseCaption() const;

    // The library's "setTimeZoom", bound by name at each call; nothing without a library.
    void setTimeZoom(int factor);
    // Toggles the single-step mode and answers whether it is on now.
    bool toggleSingleMode();
    bool isSingleModeActive() { return simulation_.isSingleModeActive(); }
    void toggleTrace() { simulation_.toggleTrace(); }
    // "SimPanel" = "0": the panel is closed.
    void closed();
    // Counts the move messages; from the fifth on, the place is kept in the settings.
    void moved(int x, int y);

private:
    SettingsAccess& settings_;
    SimPanelSimulation& simulation_;
    const CLang& texts_;
    int moves_ = 0;
};

// The date and the time that the simulated clock dialog holds.
class SimClock {
public:
    struct Date {
        int year = 1980;
        int month = 1;
        int day = 1;
    };
    struct Time {
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    void setDate(Date date) { date_ = date; }
    void setTime(Time time) { time_ = time; }
    // The "Act. Date" and "Act. Time" buttons: the computer's clock.
    void takeCurrentDate();
    void takeCurrentTime();
    Date date() const { return date_; }
    Time time() const { return time_; }

    // year << 16 | month << 8 | day.
    int32_t packedDate() const;
    // hour << 24 | minute << 16 | second << 8.
    int32_t packedTime() const;
    // Hands both to the library's "setSimRTC"; false when no library or no such entry is there.
    bool applyTo(void* simulationLibrary) const;

    // The dialog's texts from the menu texts: "SimRTC", "OK", "Abbrechen", "ActDate", "ActTime".
    static std::u16string text(const CLang& menuTexts, const char* key);

private:
    Date date_;
    Time time_;
};
