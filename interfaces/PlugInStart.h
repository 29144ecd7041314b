#pragma once

// The plug-in library's start and stop as the main program calls them, in this order:
// piCheckVersion (unless its command line holds /CUST_VERS), piLoadSimDLL, piSetExitFunction,
// piSetDesCompAuto, piSetQLCallCommon (not in a design compilation), the mode calls, piSetCmdPath,
// piSetDesktopSize, piSetSimDllBetriebsart, piInitPlugIn, and piLateInit once the main window
// exists. At the end: piAbortDesComp and piEndThreads when the main window closes, piFinishExport
// and piUninstallApiDll when the program ends.

#include "interfaces/Export.h"

#include <cstdint>

class CCreateView;
class CGetSystem;
class CGidVec;
class LumenoHost;
class gid_vec;

// The main program's answers to what the library asks of it (LumenoHost), for the rest of the run;
// set before piInitPlugIn. The program keeps the host and sets null before it goes, which gives the
// run its headless answers back.
LUMENO_API void piSetHost(LumenoHost* program);

// The library takes the three objects over, also when the start fails, and deletes them when its
// run ends. It imports the project's model, opens the root module's surface "0" and, outside the
// export modes, the views that were open at the end of the last run. True when it failed: no
// Factory, or no root module after the import.
LUMENO_API bool piInitPlugIn(CGetSystem* system, CCreateView* viewCreator, CGidVec* idListBuilder);
// The run-time system object takes the main program's read channel; nothing without a model.
LUMENO_API void piLateInit();

// Handed on to the simulation library (when it has SetQlCallCommon), and kept.
LUMENO_API void piSetQLCallCommon(void* context, int32_t (*callback)(void* context, int16_t number, char* text));
// Handed on to the simulation library, unless the program runs a design compilation ("/EXPCTR").
LUMENO_API void piSetExitFunction(int16_t (*exitFunction)());
// Kept; called only by piUpdateAllElements for the events it finds.
LUMENO_API void piSetEvtNofifier(void (*notifier)(int16_t number, bool raised, const char16_t* text));

// Ends the simulation's threads.
LUMENO_API void piEndThreads();
// Lets the simulation release its interface; nothing in a design compilation.
LUMENO_API void piUninstallApiDll();
// In a design compilation: waits until the user confirms its end (at once with the automatic
// end); otherwise nothing.
LUMENO_API void piFinishExport();
// In a design compilation: cancels it and ends the process with exit code 1; otherwise nothing.
LUMENO_API void piAbortDesComp();
// Non-zero: the design compilation ends without waiting for a confirmation.
LUMENO_API void piSetDesCompAuto(int16_t automatic);

// Checks the tool folder's "Vorlanevers.txt" against the library's version and ends the process
// with exit code 1 when it is missing or names another version.
LUMENO_API void piCheckVersion();
// The numeric part of the library's version text, 4.6.
LUMENO_API double piGetCommonVersion();
// Handed on to the main program's set-up.
LUMENO_API void piSetFlag(int32_t first, int32_t second);

// A calculation over two id lists and their value blocks.
class calculation_channel {
public:
    virtual ~calculation_channel() = default;
    virtual void calculate(gid_vec& inIds, char* inValues, gid_vec& outIds, char* outValues) = 0;
};

// Offered as a hook for such a calculation; it calculates nothing.
class LUMENO_API DllCalculate : public calculation_channel {
public:
    DllCalculate() = default;
    DllCalculate(const DllCalculate& other);
    DllCalculate& operator=(const DllCalculate& other);
    void calculate(gid_vec& inIds, char* inValues, gid_vec& outIds, char* outValues) override;
};
