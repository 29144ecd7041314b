#pragma once

// The session's library connection: the controllers of struct.lst's head reached through the
// connection library that the project names, with the port of the library's own settings.

#include "SessionOptions.h"
#include "interfaces/PlugInHost.h"

#include <memory>

// --library.
SwitchResult parseLibrarySwitch(int argc, char** argv, int& index, SessionOptions& options);
const char* libraryUsage();

// The library connection; its run-time messages go to `messages`, which outlives it.
std::unique_ptr<CConnection> makeLibrarySessionConnection(RuntimeMessageSink& messages);
