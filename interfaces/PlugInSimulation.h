#pragma once

// The project's simulation library as the main program reaches it through the plug-in library:
// its loading and binding, the transfers of the controller's memory images, the controller
// services it simulates, and the stepping of stimulation sequences. Each call into the library is
// made only when its entry point is bound; otherwise the export does nothing and answers 0.

#include "interfaces/Export.h"

#include <cstdint>
#include <string>
#include <string_view>

// Loads the project folder's "sim.so" and binds its 51 entry points; nothing when the program
// runs a design compilation ("/EXPCTR"). A library that cannot be loaded ends the process; one that
// lacks entry points ends the run.
LUMENO_API void piLoadSimDLL();
// The same for an export run, which goes on without the library's part when the project has no
// "sim.so"; a library that is there but cannot be loaded or bound ends the run as above.
LUMENO_API void piLoadSimDLLIfPresent();
// The loaded library's handle for dlsym; null while none is loaded.
LUMENO_API void* piGetSimDllInst();

// Each answers 0.
LUMENO_API int32_t piSendParamData(char* image);
LUMENO_API int32_t piSendSysParamData(char* image);
LUMENO_API int32_t piSendProcData(char* image);
LUMENO_API int32_t piGetProcData(char* image);
LUMENO_API int32_t piGetParamData(char* image);

// Only while the run simulates (modes 0x080 and 0x100).
LUMENO_API void piSysmem2com();
// Not in a design compilation.
LUMENO_API void piSetSimDllBetriebsart(int16_t mode);
LUMENO_API void piMinMaxReset();
// The task's four statistics values and its name; the library's answer is passed through.
LUMENO_API int16_t piGetActTaskState(int16_t task, int16_t* first, int16_t* second, int16_t* third, int16_t* fourth,
                                     std::string& name);
LUMENO_API void piExecCFunc(uint8_t function);
LUMENO_API void piGetKaliStd(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third,
                             int16_t* fourth);
LUMENO_API void piGetPhysAct(int16_t kind, const char* element, int32_t* value);
LUMENO_API int16_t piGetKaliData(int16_t kind, const char* element, uint8_t* data);
LUMENO_API void piSetKaliData(int16_t kind, const char* element, uint8_t* data);

// Reads a stimulation sequence (".csv", case-sensitive: the CSV form; else the text form) and
// starts it over; a file that cannot be read raises message 10020 and leaves it empty.
LUMENO_API void piOpenSequence(std::u16string_view path);
// 0: applies the entries due, runs one simulation step and waits for it; n > 0: jumps to step n.
// Then the data of the step are fetched (piGetCurStepData).
LUMENO_API void piDoNextStep(uint32_t request);
// Copies the simulation's memory into the images, has the host's channel run one data cycle and
// hands it the step clock.
LUMENO_API void piGetCurStepData();
// The four step sizes of the record panel's skip buttons; a null place is skipped.
LUMENO_API void piGetSteps(int32_t* first, int32_t* second, int32_t* third, int32_t* fourth);
LUMENO_API void piCmdSimTrace();
LUMENO_API void piCmdSimSingleMode();
LUMENO_API int16_t piIsSingleModeActive();
