#pragma once

// The controller side as the program puts it together: the system set-up over the project's
// struct.lst chooses the connection (the simulation library with --sim, the controller on --device,
// else none), records into its private temporary recording, saves it, or opens a saved one.

#include "SessionApplication.h"
#include "SessionOptions.h"
#include "common/values/CCommInterface.h"

#include <functional>

// --sim, --record, --save FILE.qlf and --open FILE.qlf.
SwitchResult parseSetupSwitch(int argc, char** argv, int& index, SessionOptions& options);
// The usage lines of those switches.
const char* setupUsage();
// True when a switch asks for the set-up.
bool wantsSetup(const SessionOptions& options);

// Builds the set-up, hands it to the plug-in's run, and does what the switches ask: --open, then
// the serial steps (--fetch-params ... --read) with recording on for --seconds, then --save.
// Prints "recording <name> <measurement records>" after --open and after --save. 0 done, 1 when a
// step, the open or the save failed.
// `afterFetch` runs right after --fetch-params with the set-up's connection, value interface and
// engine handle, and answers the number of its steps that failed.
using SetupSteps = std::function<int(CConnection& connection, CCommInterface& comm, ctr_engine_handle& handle)>;
int runSetupSession(const SessionOptions& options, SessionApplication& application, CommInterfaceOptions commOptions,
                    const SetupSteps& afterFetch = {});
