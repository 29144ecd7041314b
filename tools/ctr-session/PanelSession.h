#pragma once

// The record panel without its window: its actions run one per step over the set-up's recording,
// with the data-storage settings of the project beside it, and the panel's texts printed at the
// end.

#include "SessionOptions.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CConPanel;
class CDataExport;
class SessionApplication;
class SystemSetup;

// The actions of a comma-separated list; none when one is not an action.
std::optional<std::vector<PanelAction>> parsePanelActions(std::string_view list);

// --panel and --step-ms.
SwitchResult parsePanelSwitch(int argc, char** argv, int& index, SessionOptions& options);
const char* panelUsage();

// Runs the actions on the panel, one per step; between them `idle` is called every 100 ms at most
// (the main frame's timer: the connection, the panel's requests and texts). Then prints
// "panel <count> <current> <newest time> <newest date> <time> <date>".
void runPanelActions(const std::vector<PanelAction>& actions, int stepMs, CConPanel& panel,
                     CDataExport& exportSettings, const std::function<void()>& idle);

// The record panel and the data-storage settings of the project's recordsettings.txt over the
// set-up: once the device is online (a few seconds at most) the actions run and the panel line is
// printed; recording is off at the end. The store rate and event tolerance come from the settings,
// as in the program. 0 done.
int runPanelSession(const SessionOptions& options, SessionApplication& application, SystemSetup& setup);
