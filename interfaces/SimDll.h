/* The entry points of a project's simulation library, as the plug-in library binds them by name.
 * The modelling tool generates the simulation's C program from the model and the user builds it
 * into a shared object of the project folder; its generator and this header must agree on every
 * type below. The header is C, so that the simulation's own sources can include it.
 *
 * Integers are fixed-width: short is int16_t, long is int32_t. Narrow texts are Windows-1252,
 * wide texts UTF-16 (char16_t). A text that the simulation writes for the plug-in comes with the
 * capacity of its buffer in bytes, the terminating zero included. SimDraw draws with Cairo into a
 * view's back buffer in device pixels. */

#ifndef VORLANE_SIMDLL_H
#define VORLANE_SIMDLL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#include <uchar.h>
#endif

/* Cairo's own declaration of its context, so that the header needs no Cairo include path. */
typedef struct _cairo cairo_t;

/* Entries the plug-in binds but never calls (the main program binds its own). */
typedef void (*SimBoundOnlyFn)(void);

/* The lock that the main program shares with the simulation: both sides enter it around every
 * access to the three images. It is re-entrant, and the main program calls ChangeSignal and
 * SetString while it holds it. */
typedef struct SimSema {
    void* context;
    void (*enter)(void* context);
    void (*leave)(void* context);
} SimSema;
typedef void (*SimSetSimSemaFn)(SimSema* lock);
/* The status, parameter or system image, and its size in bytes; 0 refuses it. */
typedef int32_t (*SimSetBufFn)(char* image, int32_t size);
/* A value changed in an image: its offset as the simulation counts it, the stored value, the size
 * code (-1 one byte, -2 16 bit, -4 32 bit, -8 double, 0 to 7 the bit that changed) and the area
 * code (1 inputs and outputs, 2 flags, 3 parameters, 4 process values, 5 system parameters). */
typedef void (*SimChangeSignalFn)(int32_t offset, const void* value, int32_t sizeCode, int32_t area);
/* A text written into an image: offset and area as for ChangeSignal, the element's size. */
typedef void (*SimSetStringFn)(int32_t offset, const char* text, int32_t size, int32_t area);
/* The time-lapse factor: 1, 5, 10 or 20. */
typedef void (*SimSetTimeZoomFn)(int32_t factor);
/* The simulated clock: time hour << 24 | minute << 16 | second << 8, date year << 16 | month << 8
 * | day. Not among the entries below: only the main program binds it. */
typedef void (*SimSetSimRTCFn)(int32_t time, int32_t date);
typedef void (*SimVoidFn)(void);

/* One line of a controller surface's documentation table; answers the table's handle, which is
 * not 0 once the library holds a table for the surface. */
typedef int32_t (*SimAddDokTabLineFn)(const char* definition, int32_t surface, uint16_t page, uint16_t html,
                                      const char16_t* heading, const int16_t* numbers, const char* elements);
typedef void (*SimSetPasswortFn)(uint16_t level);
typedef void (*SimGetDtElementsFn)(void* table, char* text, int32_t capacity);
typedef void (*SimSetDokuLangFn)(uint16_t language);
typedef int64_t (*SimGetTimeFn)(void);
typedef void (*SimDrawFn)(cairo_t* context);
typedef void (*SimSetModeFn)(uint16_t mode);
typedef int16_t (*SimGetActTaskStateFn)(int16_t task, int16_t* first, int16_t* second, int16_t* third,
                                        int16_t* fourth, char* name, int32_t capacity);
typedef void (*SimImageFn)(char* image);
typedef void (*SimExecCFuncFn)(uint8_t function);
typedef void (*SimGetKaliStdFn)(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third,
                                int16_t* fourth);
typedef void (*SimGetPhysWertFn)(int16_t kind, const char* element, int32_t* value);
typedef int16_t (*SimGetKaliDataFn)(int16_t kind, const char* element, uint8_t* data);
typedef void (*SimSetKaliDataFn)(int16_t kind, const char* element, uint8_t* data);
typedef int32_t (*SimCommandCallback)(void* context, int16_t command, char* text);
typedef void (*SimSetQlCallCommonFn)(void* context, SimCommandCallback callback);
typedef void (*SimGetBurstConfigFn)(void** config);
typedef int16_t (*SimExitFunction)(void);
typedef void (*SimSetExitFunctionFn)(SimExitFunction exitFunction);
typedef int16_t (*SimShortFn)(void);
typedef void (*SimGetDtLineFn)(void* table, int32_t* line, char* first, char* second, char* third,
                               int32_t capacity);
typedef void (*SimNewScreenFn)(int16_t number, int16_t sizeY, int16_t sizeX, int16_t expBmp, const char* instance,
                               int32_t reserved);
typedef void (*SimVererbeDokTabFn)(const char* derived, const char* base);
typedef void (*SimAddModToDefFn)(const char* definition, const char16_t* instance, uint16_t flags);
typedef void (*SimAddDokTabInstanceNrFn)(const char* definition, uint16_t count);
typedef void (*SimHtmlFn)(int32_t language);
typedef bool (*SimIsRunningFn)(void);

/* The 51 entries in the order they are bound: X(name, type) for each. */
#define SIM_DLL_ENTRIES(X)                                                                                             \
    X(SetString, SimSetStringFn)                                                                                       \
    X(ChangeSignal, SimChangeSignalFn)                                                                                 \
    X(setParamBuf, SimSetBufFn)                                                                                        \
    X(setSystemBuf, SimSetBufFn)                                                                                       \
    X(setSimSema, SimSetSimSemaFn)                                                                                     \
    X(setStatusBuf, SimSetBufFn)                                                                                       \
    X(setTimeZoom, SimSetTimeZoomFn)                                                                                   \
    X(AddDokTabLine, SimAddDokTabLineFn)                                                                               \
    X(setPasswort, SimSetPasswortFn)                                                                                   \
    X(SIM_GetDtElements, SimGetDtElementsFn)                                                                           \
    X(SimSetDokuLang, SimSetDokuLangFn)                                                                                \
    X(SimGetBurstGraTime, SimGetTimeFn)                                                                                \
    X(SimDraw, SimDrawFn)                                                                                              \
    X(SimResetSurface, SimVoidFn)                                                                                      \
    X(InitializeFlags, SimVoidFn)                                                                                      \
    X(InitializeProc, SimVoidFn)                                                                                       \
    X(setMode, SimSetModeFn)                                                                                           \
    X(Sim_UninstallApiDll, SimVoidFn)                                                                                  \
    X(SimMinMaxReset, SimVoidFn)                                                                                       \
    X(SimGetActTaskState, SimGetActTaskStateFn)                                                                        \
    X(sendParamData, SimImageFn)                                                                                       \
    X(sendSystemData, SimImageFn)                                                                                      \
    X(sendProcData, SimImageFn)                                                                                        \
    X(getProcData, SimImageFn)                                                                                         \
    X(getParamData, SimImageFn)                                                                                        \
    X(start_sim, SimVoidFn)                                                                                            \
    X(SimExecCFunc, SimExecCFuncFn)                                                                                    \
    X(SimGetKaliStd, SimGetKaliStdFn)                                                                                  \
    X(SimGetPhysWert, SimGetPhysWertFn)                                                                                \
    X(SimGetKaliData, SimGetKaliDataFn)                                                                                \
    X(SimSetKaliData, SimSetKaliDataFn)                                                                                \
    X(SimSysmem2com, SimVoidFn)                                                                                        \
    X(SetQlCallCommon, SimSetQlCallCommonFn)                                                                           \
    X(end_sim, SimVoidFn)                                                                                              \
    X(SimGetBurstRate, SimBoundOnlyFn)                                                                                 \
    X(SimGetBurstTime, SimGetTimeFn)                                                                                   \
    X(SimGetBurstConfig, SimGetBurstConfigFn)                                                                          \
    X(SimSetExitFunction, SimSetExitFunctionFn)                                                                        \
    X(simTrace, SimVoidFn)                                                                                             \
    X(simSingleMode, SimVoidFn)                                                                                        \
    X(simIsSingleModeActive, SimShortFn)                                                                               \
    X(isDiagModus, SimShortFn)                                                                                         \
    X(SIM_GetDtLine, SimGetDtLineFn)                                                                                   \
    X(NewScreen, SimNewScreenFn)                                                                                       \
    X(VererbeDokTab, SimVererbeDokTabFn)                                                                               \
    X(AddModToDef, SimAddModToDefFn)                                                                                   \
    X(AddDokTabInstanceNr, SimAddDokTabInstanceNrFn)                                                                   \
    X(html_sim, SimHtmlFn)                                                                                             \
    X(simDoSingleStep, SimVoidFn)                                                                                      \
    X(simIsRunning, SimIsRunningFn)                                                                                    \
    X(simReset, SimVoidFn)

#define SIM_DLL_ENTRY_COUNT 51

/* One pointer per entry, null while its name was not found. */
typedef struct SimDllEntries {
#define SIM_DLL_ENTRY_FIELD(name, type) type name;
    SIM_DLL_ENTRIES(SIM_DLL_ENTRY_FIELD)
#undef SIM_DLL_ENTRY_FIELD
} SimDllEntries;

#ifdef __cplusplus
}
#endif

#endif
