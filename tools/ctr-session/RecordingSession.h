#pragma once

// A recording as the program's set-up makes one, without windows: the exchange engine over the
// structure list, its temporary recording in a folder of the caller's choice, a comm_io_channel
// over the value interface attached as the data source, the record options 7, a parameter record
// and then recording for --seconds, with the event texts written half way.

#include "SessionOptions.h"
#include "common/values/CCommInterface.h"

// --record-dir, --acq, --store and --event.
SwitchResult parseRecordingSwitch(int argc, char** argv, int& index, SessionOptions& options);
// The usage lines of those switches.
const char* recordingUsage();

// Records over `connection` and prints what the recording holds on standard output:
// "recording <index file>", then "records" with the numbers of parameter, measurement and event
// records. 0 when it recorded, 1 when the folder could not be made.
int recordSession(const SessionOptions& options, CConnection& connection, CommInterfaceOptions commOptions);
