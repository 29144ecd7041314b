#pragma once

// A recording as the program's set-up makes one, without windows: the exchange engine over the
// structure list, its temporary recording in a folder of the caller's choice, a comm_io_channel
// over the value interface attached as the data source, the record options 7, a parameter record
// and then recording for the given time, with event texts written half way.

#include "common/CCommInterface.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct RecordingRequest {
    // The temporary folder; it is made when missing, and the recording stays in it.
    std::filesystem::path folder;
    int acquisitionMs = 1000;
    int storeMs = 999;
    double seconds = 3.0;
    // Element id and text of each event written while recording.
    std::vector<std::pair<int32_t, std::string>> events;
};

// Parses "ID=TEXT"; false for anything else.
bool parseEventArgument(const std::string& argument, std::pair<int32_t, std::string>& event);

// Records over `connection` and prints what the recording holds on standard output:
// "recording <index file>", then "records" with the numbers of parameter, measurement and event
// records. 0 when it recorded, 1 when the folder could not be made.
int recordSession(CConnection& connection, CommInterfaceOptions options, const RecordingRequest& request);
