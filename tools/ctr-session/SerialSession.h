#pragma once

// The session's serial link: its switches, the connection they choose, and what the session does
// on the line once the controller is online.

#include "SessionOptions.h"
#include "common/values/CCommInterface.h"

#include <functional>
#include <memory>
#include <string_view>

// --device, --seconds, --style, --mf, --baud, --fetch-params, --write, --key, --cfunc,
// --send-params, --protocol and --read.
SwitchResult parseSerialSwitch(int argc, char** argv, int& index, SessionOptions& options);
// The usage lines of those switches.
const char* serialUsage();

// The serial connection on the device that --device names, else the connection of a run without
// controller. `messages` gets the connection's run-time messages and outlives it.
std::unique_ptr<CConnection> makeConnection(const SessionOptions& options, RuntimeMessageSink& messages);

// True when the session talks to a controller: one on --device, or behind --library.
bool expectsController(const SessionOptions& options);
// Says on standard error that the controller did not come online within `seconds`, naming its
// device, with `consequence` behind; for a serial `connection` whose controller answered in lengths
// that struct.lst does not give, what came and what the list expects.
void reportNoController(const SessionOptions& options, double seconds, std::string_view consequence,
                        CConnection* connection);

// Says on standard error why the connection could not start (a device that did not open, named
// with the COM port it stands for); true then, and the session has failed.
bool connectionFailed(CConnection& connection);

// Waits until the connection is online (within --seconds), does what the switches ask in their
// order, prints the values with --read and then "online <state>". 0 done, 1 when the connection
// could not start, a step failed, or a controller that the session talks to never came online.
// `afterFetch` runs right after --fetch-params and answers the number of its steps that failed.
int runSerialSession(const SessionOptions& options, CConnection& connection, CCommInterface& comm,
                     const std::function<int()>& afterFetch = {});
