#pragma once

// The services of the plug-in library that the main program calls while a run lives: its rates,
// options and settings, element look-ups and range checks, the value intake and view refresh,
// the display feed, the protocol element table, the CSV export and commands, access levels and
// languages, and the run-time state it polls.
//
// Texts come back as strings instead of filled buffers; 8-bit texts are Windows-1252, wide texts
// UTF-16. An unknown path or element answers null, -1 or 0 as each function says, without a
// message.

#include "interfaces/Export.h"
#include "interfaces/PlugInHost.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CLang;
namespace platform {
class Dc;
}

// --- Rates -------------------------------------------------------------------------------------

LUMENO_API void piGetRates(int32_t& acquisition, int32_t& display, int32_t& update, int32_t& trendLimit,
                           int32_t& compressedTrend, int32_t& burstTrend);
// The values the model set, before the project settings file changed them.
LUMENO_API void piGetDefaultRates(int32_t& acquisition, int32_t& display, int32_t& update, int32_t& trendLimit,
                                  int32_t& compressedTrend, int32_t& burstTrend);
// Takes the acquisition rate above 9, the display rate from 20, the update time above 0 and each
// trend time above 9; any other value leaves its setting. Then writes the five RATES keys of
// config.ini, changed or not.
LUMENO_API void piSetRates(int32_t acquisition, int32_t display, int32_t update, int32_t trendLimit,
                           int32_t compressedTrend, int32_t burstTrend);
LUMENO_API void piGetRecRates(int32_t& storeRate, int32_t& eventTolerance);
// Each is taken only above 9.
LUMENO_API void piSetRecRates(int32_t storeRate, int32_t eventTolerance);
LUMENO_API void piGetRecDefaultSR(int32_t& storeRate);
LUMENO_API void piGetRecDefaultET(int32_t& eventTolerance);
LUMENO_API short piGetAcqRate();
LUMENO_API int32_t piGetDisplayRate();
LUMENO_API short piGetParameterUpdateTime();
LUMENO_API int32_t piGetStimulationRate();
LUMENO_API int32_t piGetStoreRate();
LUMENO_API int32_t piGetEventTol();
// Compressed: the compressed trend time; else the burst trend time while the run-time system
// object is in burst mode; else the trend time limit.
LUMENO_API short piGetGraficTime();
// Compressed: the compressed trend time; else the burst trend time.
LUMENO_API int32_t piGetProtokollRate();
LUMENO_API short piGetCompressedMode();
// The trend zoom returns to the model's initial level; nothing without a run-time system object.
LUMENO_API void piSetInitialZoom();

// --- Options and flags -------------------------------------------------------------------------

LUMENO_API void piSetKommaAlsTrenner(bool comma);
LUMENO_API void piSetSelektionsTextInCSV(bool selectionTexts);
LUMENO_API void piSetUseFloat4Graph(bool useFloat);
LUMENO_API void piSetSimEqu(bool equal);
LUMENO_API short piGetStdLanguage();
LUMENO_API bool piGetSelectLastRecord();
LUMENO_API int32_t piGetMaxRecords();
// 1 when the recording holds the maximum number of records.
LUMENO_API int maxRecordsErreicht();
LUMENO_API bool piGetFVSStatus();
// 0 for the stored byte order 1 (little-endian), else 1.
LUMENO_API int piGetMemoryFormat();
LUMENO_API short piGetUniCode();
LUMENO_API short piGetSysParsExport();
LUMENO_API short piGetProcsExport();
// True while the setting PN is 0.
LUMENO_API bool piShowPassLevelOKMesBox();
LUMENO_API bool piOnlyFullScreenMode();
LUMENO_API bool piToolbarVisible();
LUMENO_API std::string piGetDisabledMenuItems();
LUMENO_API short piGetBurstButtonOption();
LUMENO_API short piGetComStyle();
// Also logs "BaudRate = <n>".
LUMENO_API int piGetBaudrate();
LUMENO_API short piIsCommunikationsDllUsed();
LUMENO_API std::string piGetComDllName();
// Always -10.
LUMENO_API int32_t piGetErrorStatus();
// Both 0.
LUMENO_API void piGetPanelPos(short* x, short* y);

// --- No-value markers --------------------------------------------------------------------------

LUMENO_API float piGetNovalFloat();
LUMENO_API int32_t piGetNovalLong();
LUMENO_API int32_t piGetNovalULong();
LUMENO_API int32_t piGetNovalShort();
LUMENO_API int32_t piGetNovalUShort();
LUMENO_API int32_t piGetNovalChar();
LUMENO_API int32_t piGetNovalByte();

// --- Project versions, names and paths ---------------------------------------------------------

// With a model that has defines: 1, then DEVICE_ID, VERS_SOFT, VERS_KALI, VERS_SYSTEM, VERS_PARAM and
// VERS_PROC cut to 16 bits (a missing one gives 1). Null, or no defines: nothing.
LUMENO_API void piGetProjectVersions(std::array<int16_t, 7>* versions);
// VERS_PARAM and DEVICE_ID, 0x80000001 when missing; nothing without defines. Null pointers are
// passed by.
LUMENO_API void piGetParamCheck(int32_t* version, int32_t* device);
// Mode 1 and 0: the project title up to its first line end; mode 2 adds " V" and the version
// divided by 100 with two decimals.
LUMENO_API std::string piGetSoftName(short mode);
// The tool folder with "Common.ico", and the tool folder itself.
LUMENO_API std::string piGetIconPath();
LUMENO_API std::string piSolveEnvironment();
LUMENO_API void piWriteToLogFile(const char* text);
LUMENO_API void piPrintLaufzeit(const char* text);
// The current recording's time and date texts, each cut to 49 characters; null leaves one.
LUMENO_API void piSetActDBTime(const char* time, const char* date);
// The root information: the title of the root module's window.
LUMENO_API std::u16string piGetRootinfo();

// --- Elements ------------------------------------------------------------------------------------

// The standard value of a numeric element in controller units (times 10 per decimal), or of a
// binary element, also written into `text`; -1 for any other element or path and for a numeric
// element whose standard value is no value, `text` unchanged.
LUMENO_API double piGetElemSV(const char* path, std::string& text);
// The standard text of a text element; empty for any other element or path.
LUMENO_API std::u16string piGetElemSVText(const char* path);
// Empty for an unknown path.
LUMENO_API std::u16string piGetElemDesc(const char* path);
// 6 float, 7 double; -1 for none or an unknown name.
LUMENO_API short piGetElemForcedTyp(const char* name);
// 0 when the value text suits the element (or the path names none); 1 when it is refused, after
// run-time message 30069 with the standard value and the path.
LUMENO_API short piElemBereichPrfg(const char* path, std::u16string_view valueText);

// --- Value intake and views ----------------------------------------------------------------------

// A value block of the exchange: 8 bytes of time stamp, then the values. An element whose value
// lies beyond the block keeps its value.
LUMENO_API void piUpdateAllElements(std::span<const uint8_t> block);
LUMENO_API void piUpdateVis();
LUMENO_API void piClearModul();
LUMENO_API void piOpenFile();
LUMENO_API void piSetRtcTime(std::string text);
LUMENO_API void piSetRtcDate(std::string text);
// The trend window fixed to a stretch of the recording, or given back; a reversed window, or one
// outside the recorded data, raises message 10057 and keeps the previous one.
LUMENO_API void piSetGrStartEnd(int32_t startMs, int32_t startDate, int32_t endMs, int32_t endDate, bool fixed);

// --- The emulated device display ---------------------------------------------------------------

LUMENO_API void piSetDisplaytext(short column, short row, const char* text, short width, short lines);
LUMENO_API void piSetDisplayPixel(short x, short y);
LUMENO_API short piGetDispOrientation();
LUMENO_API short piIsDisplayGrafic();
LUMENO_API void piClearDisplay();
LUMENO_API void piSwitchPlaybackScreen(bool playback);

// --- Parameters and protocols ------------------------------------------------------------------

// Writes the module tree's parameter protocol into the file, then message 30064; 30065 when the
// file cannot be written.
LUMENO_API void piWriteParameterProt(const char* path);
// Reads a parameter XML file: its header and its values in file order. -1 when the file cannot be
// read, 0 when it does not parse (nothing is read then), 1 when it was read; only on 1 may the
// values be used.
LUMENO_API int piImportParXml(const char* file, parHeader& header, std::vector<parValue>& values);
// Saves a parameter set as XML in the file the operator chooses (starting from the project settings'
// General PARFILE and PATH, which then remember the choice); a cancelled choice writes nothing.
LUMENO_API void piExportParXml(const parHeader& header, const std::vector<parValue>& values);
// Builds the table once; always 0.
LUMENO_API short piBuildProtElemTab();
// Entry n's name and size; an empty name and 0 without it.
LUMENO_API short piGetProtElem(short n, std::string& name);
// The first entry with both keys; 0 when none has them. Without a table: an empty name and
// |value| * 8.
LUMENO_API short piGetProtElem2(short key1, short value, short key2, std::string& name);
// Today's date as "dd.mm.yyyy".
LUMENO_API std::string piGetSystemDatum();

// --- CSV export, commands, printing, views -----------------------------------------------------

// Writes the current recording's records as CSV into `path` (null: asks for a file), then runs the
// project's export_post.sh with the path and the field separator.
LUMENO_API void piWriteCSV(short groupMask, const char* path);
// Bit n - 1 for each group number n of the list; 0 for a list of more than 200 characters.
LUMENO_API short piGetAsciiExportMask(const char* list);
LUMENO_API std::u16string piGetEvtExport();
// Runs a project's command in `folder` without a shell: the command is split into words at blanks
// (double quotes group, nothing is expanded), the first word is the program. Waits at most 5 s.
// -1 when it cannot be started, -2 when a signal ended it, else 1: it ended, whatever its exit
// code (a non-zero one is reported as a warning), or it still runs after the wait and is left to
// run. Callers never put outside text into the command; the CSV export hands its path as an
// argument.
LUMENO_API short piExecuteCmd(std::u16string_view folder, std::u16string_view command);
// Prints the selected module's print surface.
LUMENO_API void piPrint(platform::Dc& dc, const char* purpose);
LUMENO_API short piIsSurfacePrintSelected();
// Opens the surface that the project setting GENERAL/GR_SURF names as "module path, surface".
LUMENO_API void piOpenGrSurface();
LUMENO_API short piUserAboutbox();
LUMENO_API short piUserVersDynMbox();

// --- Access levels -----------------------------------------------------------------------------

LUMENO_API void piSetPwdLevel(short level);
LUMENO_API short piGetPwdLevel();
LUMENO_API short piTestPwdLevel(short level);
// The level of a menu item ("C8", the letter in any case); -1 for an id that names none.
LUMENO_API short piGetPwdLevelMenuItem(const char* id);
LUMENO_API short piGetParDownloadPwdLevel();
LUMENO_API short piGetParUploadPwdLevel();

// --- Languages ---------------------------------------------------------------------------------

LUMENO_API bool piSetLanguage(int language);
LUMENO_API int piGetLanguage();
LUMENO_API void piSetVisLanguage(const char* code);
// The display names of the loaded language file's languages; answers the current one's position.
LUMENO_API short piGetSpecTxt(std::u16string& names);
LUMENO_API short piGetLanguageNum();
LUMENO_API std::u16string piGetDlgText(const char* key);
// The text in the current language.
LUMENO_API std::string piLanguageText(const char* text);
LUMENO_API void piSetMenLang(CLang* table);
LUMENO_API void piSetMailLang(CLang* table);
// Each byte widened to one character.
LUMENO_API std::u16string pi_c2w(const char* text);
LUMENO_API short piKatakanaReplace(short character);

// --- Run-time state ----------------------------------------------------------------------------

// Each poll answers the request and clears it.
LUMENO_API short piOnOpenLinearProt();
LUMENO_API short piOnOpenTaskview();
LUMENO_API short piTestModusChangeRequest();
LUMENO_API short piGetMultinumCursorid();
// -1 when no chart cursor moved since the last call.
LUMENO_API double piGetMultinumCursorpos();
LUMENO_API void piSetBurstMode(short burst);
LUMENO_API void piSetRecordingActive(short recording);
LUMENO_API void piSetPreviewOpen(short open);
LUMENO_API void piTogglePseudoDiagflag();
LUMENO_API short piIsForceModeActive();

// Without the run-time system object these answer 0 or false and the setters do nothing.
LUMENO_API short piIsProtokollRunning();
LUMENO_API void piSetProtokollState(short state);
LUMENO_API void piSetOnlineStatus(short online);
LUMENO_API short piIsCursorModeActive();
LUMENO_API void piToggleCursorMode();
LUMENO_API bool piGetVMNumUpdateall();
LUMENO_API void piSetVMNumUpdateall(bool on);
LUMENO_API bool piIsRecorderInit();
LUMENO_API int64_t piGetBurstTime();
// Asks the simulation until it once answers a positive time; then the trend zoom starts over.
LUMENO_API int64_t piGetBurstGraTime();
LUMENO_API void piGetBurstConfig(void** config);

// --- Linear protocol: "---" or empty answers while no element is chosen -----------------------

LUMENO_API std::string piGetLinProtElemSingInstName();
LUMENO_API std::string piGetLinearAct();
LUMENO_API std::u16string piGetBezugstext();
// 1 for an analog input, else 2; 0 and an empty text without element.
LUMENO_API short piGetDesctext(std::u16string& description);
LUMENO_API std::u16string piGetUnittext();
LUMENO_API std::string piGetLinearDatum();
LUMENO_API std::string piGetLinearDaten(short row);
LUMENO_API void piGetLinearDaten(short row, std::string& first, std::string& second, std::string& third);
LUMENO_API void piAddLinearDaten(const char* setValue, const char* measuredValue);
LUMENO_API void piDelLinearDaten();
LUMENO_API void piSaveLinearDaten();
LUMENO_API void piLoadLinearDaten();
LUMENO_API void piClearElement();
