#pragma once

// A simulated bus on a pseudo-terminal whose controllers send 64-byte burst blocks at the pace of a
// 115,200-baud line (one every 6 ms) once a burst starts, and the connection library's settings
// that name it as COM1, for as long as the object lives.

#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/LibraryBus.h"
#include "tools/ctrsim/PacedBursts.h"

struct PacedBurstLine {
    explicit PacedBurstLine(ctrsim::LibraryBusState state) : bus(std::move(state)) {
        controller.setHandler(bursts.wrap(bus.handler(), controller));
        config.write("vorlane/cclSerial.ini",
                     "[General]\r\nPort=1\r\n[Devices]\r\nCOM1=" + controller.devicePath() + "\r\n");
    }
    // The blocks are sent through the controller: they stop before it goes.
    ~PacedBurstLine() { bursts.stop(); }
    PacedBurstLine(const PacedBurstLine&) = delete;
    PacedBurstLine& operator=(const PacedBurstLine&) = delete;

    ctrsim::LibraryBus bus;
    ctrsim::PacedBursts bursts{115200, 64};
    ctrsim::Controller controller;
    TempFolder config;
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.path().c_str()};
};
