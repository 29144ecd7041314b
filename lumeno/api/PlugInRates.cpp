// The settings that the main program reads and changes while a run lives: rates, options, the
// no-value markers, the project's versions and names.

#include "interfaces/PlugInServices.h"

#include "fundel/Fundel.h"
#include "interfaces/ElementValueCodec.h"
#include "interfaces/RateLimits.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/run/RecordTime.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Without a system there is no burst mode, so callers need no check of their own.
bool inBurstMode() {
    const PlugInSystem* system = plugInSystem();
    return system && system->isBurstMode();
}

std::string_view orEmpty(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// The project title up to its first line end.
std::string firstTitleLine() {
    const std::string& title = systemSettings().title;
    // A title "Pump\r\nRev B" gives "Pump". Without a line end find gives npos, and substr then
    // takes the whole title. A lone "\n" does not end the line here.
    return title.substr(0, title.find("\r\n"));
}

} // namespace

void piGetRates(int32_t& acquisition, int32_t& display, int32_t& update, int32_t& trendLimit, int32_t& compressedTrend,
                int32_t& burstTrend) {
    const SystemSettings& s = systemSettings();
    acquisition = s.acquisitionRate;
    display = s.displayRate;
    update = s.parameterUpdate;
    trendLimit = s.tGraLimit;
    compressedTrend = s.tGraCompressed;
    burstTrend = s.tGraBurst;
}

// These are the model's own values, which piSetRates leaves alone. Passing them to piSetRates is
// thus a way back from changed rates.
void piGetDefaultRates(int32_t& acquisition, int32_t& display, int32_t& update, int32_t& trendLimit,
                       int32_t& compressedTrend, int32_t& burstTrend) {
    const SystemSettings& s = systemSettings();
    acquisition = s.modelAcquisitionRate;
    display = s.modelDisplayRate;
    update = s.modelParameterUpdate;
    trendLimit = s.modelTGraLimit;
    compressedTrend = s.modelTGraCompressed;
    burstTrend = s.modelTGraBurst;
}

// Each value is judged on its own: one outside its limits leaves the old setting in place while
// the others are still taken. The caller gets no sign of a refusal and can read the rates back
// with piGetRates to see what holds.
void piSetRates(int32_t acquisition, int32_t display, int32_t update, int32_t trendLimit, int32_t compressedTrend,
                int32_t burstTrend) {
    SystemSettings& s = systemSettings();
    if (rate_limits::period.holds(acquisition)) {
        s.acquisitionRate = acquisition;
    }
    // The display rate and the update time are 16-bit settings: a larger value is no rate at all.
    if (rate_limits::display.holds(display)) {
        // The cast must stay behind the check: 65546 cut to 16 bits would turn into a plausible
        // 10.
        s.displayRate = static_cast<int16_t>(display);
    }
    if (rate_limits::parameterUpdate.holds(update)) {
        s.parameterUpdate = static_cast<int16_t>(update);
    }
    if (rate_limits::period.holds(trendLimit)) {
        s.tGraLimit = trendLimit;
    }
    if (rate_limits::period.holds(compressedTrend)) {
        s.tGraCompressed = compressedTrend;
    }
    if (rate_limits::period.holds(burstTrend)) {
        s.tGraBurst = burstTrend;
    }
    // Runs once after all six values are settled, even when every one of them was refused.
    s.writeRates();
}

void piGetRecRates(int32_t& storeRate, int32_t& eventTolerance) {
    storeRate = systemSettings().storeRate;
    eventTolerance = systemSettings().eventTolerance;
}

// Takes each value on its own, as piSetRates does, but makes no writeRates call: the change is
// made in the settings object only.
void piSetRecRates(int32_t storeRate, int32_t eventTolerance) {
    if (rate_limits::period.holds(storeRate)) {
        systemSettings().storeRate = storeRate;
    }
    if (rate_limits::period.holds(eventTolerance)) {
        systemSettings().eventTolerance = eventTolerance;
    }
}

void piGetRecDefaultSR(int32_t& storeRate) {
    storeRate = systemSettings().modelStoreRate;
}

void piGetRecDefaultET(int32_t& eventTolerance) {
    eventTolerance = systemSettings().modelEventTolerance;
}

short piGetAcqRate() {
    return static_cast<short>(systemSettings().acquisitionRate);
}

int32_t piGetDisplayRate() {
    return systemSettings().displayRate;
}

short piGetParameterUpdateTime() {
    return systemSettings().parameterUpdate;
}

int32_t piGetStimulationRate() {
    return systemSettings().stimulationRate;
}

int32_t piGetStoreRate() {
    return systemSettings().storeRate;
}

int32_t piGetEventTol() {
    return systemSettings().eventTolerance;
}

// The rate depends on the burst mode at the moment of the call, so an answer kept by the caller
// may no longer fit after the mode changes.
short piGetGraficTime() {
    return static_cast<short>(systemSettings().getGraphRate(inBurstMode()));
}

int32_t piGetProtokollRate() {
    // Chosen by the compressedMode setting, not by the system's burst mode as in piGetGraficTime.
    // Only 1 selects the compressed rate; every other value gives the burst rate.
    const SystemSettings& s = systemSettings();
    return s.compressedMode == 1 ? s.tGraCompressed : s.tGraBurst;
}

short piGetCompressedMode() {
    return systemSettings().compressedMode;
}

// A call made while there is no system does nothing and is not remembered for later.
void piSetInitialZoom() {
    if (PlugInSystem* system = plugInSystem()) {
        system->setInitialZoom();
    }
}

void piSetKommaAlsTrenner(bool comma) {
    systemSettings().commaSeparator = comma ? 1 : 0;
}

void piSetSelektionsTextInCSV(bool selectionTexts) {
    systemSettings().selectionTextInCsv = selectionTexts ? 1 : 0;
}

void piSetUseFloat4Graph(bool useFloat) {
    systemSettings().floatTrendValues = useFloat ? 1 : 0;
}

void piSetSimEqu(bool equal) {
    systemSettings().simEquations = equal ? 1 : 0;
}

short piGetStdLanguage() {
    return systemSettings().stdLanguage;
}

bool piGetSelectLastRecord() {
    return systemSettings().selectLastRecord != 0;
}

int32_t piGetMaxRecords() {
    return systemSettings().maxRecords;
}

int maxRecordsErreicht() {
    const PlugInSystem* system = plugInSystem();
    // The limit itself already counts as reached: with maxRecords at 100, 99 records give 0 and
    // 100 give 1. Without a system the answer is 0.
    return system && system->getRecordCount() >= systemSettings().maxRecords ? 1 : 0;
}

bool piGetFVSStatus() {
    return systemSettings().fvsStatus != 0;
}

int piGetMemoryFormat() {
    // Only a byteOrder of exactly 1 gives 0; any other value gives 1.
    return systemSettings().byteOrder == 1 ? 0 : 1;
}

short piGetUniCode() {
    return systemSettings().unicode;
}

short piGetSysParsExport() {
    return systemSettings().sysParsExport;
}

short piGetProcsExport() {
    return systemSettings().procsExport;
}

bool piShowPassLevelOKMesBox() {
    return systemSettings().pnOption == 0;
}

bool piOnlyFullScreenMode() {
    return systemSettings().fullScreenOnly == 1;
}

bool piToolbarVisible() {
    return systemSettings().toolbarVisible != 0;
}

std::string piGetDisabledMenuItems() {
    return platform::utf16ToWindows1252(systemSettings().disabledMenuItems);
}

short piGetBurstButtonOption() {
    return systemSettings().burstButtonOption;
}

short piGetComStyle() {
    return systemSettings().comStyle;
}

// Each call also adds a line to the log file, so this is no getter for a loop.
int piGetBaudrate() {
    const int32_t rate = systemSettings().baudRate;
    FDaddToLogFile("BaudRate = " + std::to_string(rate) + "\r\n");
    return rate;
}

short piIsCommunikationsDllUsed() {
    return systemSettings().comDllUsed;
}

std::string piGetComDllName() {
    return systemSettings().comDllName;
}

int32_t piGetErrorStatus() {
    return -10;
}

// Either pointer may be null when the caller wants only the other coordinate.
void piGetPanelPos(short* x, short* y) {
    if (x) {
        *x = 0;
    }
    if (y) {
        *y = 0;
    }
}

// The markers of the one rule of an element's bytes, which the program's writers put too.
float piGetNovalFloat() {
    // The marker is dereferenced unchecked, here and in the functions below, so each layout passed
    // must be one that has a no-value marker.
    return static_cast<float>(*noValueNumber(cTypeLayout(true, 4, forcedTypeFloat, 0)));
}

int32_t piGetNovalLong() {
    return static_cast<int32_t>(*noValueNumber(cTypeLayout(true, 4, 0, 0)));
}

int32_t piGetNovalULong() {
    // The step through uint32_t keeps the 32 bits of a marker above 2147483647, which then comes
    // back negative: 4294967295 would be answered as -1. The caller has to read the result as
    // unsigned again.
    return static_cast<int32_t>(static_cast<uint32_t>(*noValueNumber(cTypeLayout(false, 4, 0, 0))));
}

int32_t piGetNovalShort() {
    return static_cast<int32_t>(*noValueNumber(cTypeLayout(true, 2, 0, 0)));
}

int32_t piGetNovalUShort() {
    return static_cast<int32_t>(*noValueNumber(cTypeLayout(false, 2, 0, 0)));
}

int32_t piGetNovalChar() {
    return static_cast<int32_t>(*noValueNumber(cTypeLayout(true, 1, 0, 0)));
}

int32_t piGetNovalByte() {
    return static_cast<int32_t>(*noValueNumber(cTypeLayout(false, 1, 0, 0)));
}

// With a null pointer or an empty define list the array stays as it was. The caller should
// therefore clear slot 0 beforehand, as the 1 put there tells that the other slots were filled.
void piGetProjectVersions(std::array<int16_t, 7>* versions) {
    if (!versions || defineList().empty()) {
        return;
    }
    (*versions)[0] = 1;
    // The order is the caller's index, shifted by one for the flag: DEVICE_ID lands in slot 1 and
    // VERS_PROC in slot 6. These six names and the flag fill the array, so a further name needs a
    // larger one.
    const char* names[] = {"DEVICE_ID", "VERS_SOFT", "VERS_KALI", "VERS_SYSTEM", "VERS_PARAM", "VERS_PROC"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        (*versions)[i + 1] = static_cast<int16_t>(Define::getValue(names[i]));
    }
}

// Either pointer may be null. With an empty define list both targets keep their values, so the
// caller must set them beforehand to notice it. Unlike in piGetProjectVersions, the values are not
// cut to 16 bits.
void piGetParamCheck(int32_t* version, int32_t* device) {
    if (defineList().empty()) {
        return;
    }
    if (version) {
        *version = Define::getValue("VERS_PARAM");
    }
    if (device) {
        *device = Define::getValue("DEVICE_ID");
    }
}

// Only mode 2 adds the version, always with two decimals: the title line "Pump" and a version
// number of 1.2 give "Pump V1.20". Any other mode gives the title line alone.
std::string piGetSoftName(short mode) {
    std::string name = firstTitleLine();
    if (mode == 2) {
        // In the "C" locale: a German desktop still reads "V1.20".
        name += platform::formatC(" V%.2f", platform::projectVersionNumber(systemSettings().versionText));
    }
    return name;
}

std::string piGetIconPath() {
    return FDgetenv() + "/Common.ico";
}

std::string piSolveEnvironment() {
    return FDgetenv();
}

void piWriteToLogFile(const char* text) {
    FDaddToLogFile(orEmpty(text));
}

void piPrintLaufzeit(const char* text) {
    printLaufzeit(orEmpty(text));
}

void piSetActDBTime(const char* time, const char* date) {
    // A null text keeps what the field holds.
    std::string keptTime;
    std::string keptDate;
    // setActDBTime takes time and date together, so the present pair is read first to stand in for
    // a null one. The strings must live until that call, as the views passed to it point into
    // them.
    getActDBTime(keptTime);
    getActDBDate(keptDate);
    setActDBTime(time ? std::string_view(time) : std::string_view(keptTime),
                 date ? std::string_view(date) : std::string_view(keptDate));
}

std::u16string piGetRootinfo() {
    return modulWindowState().rootInfo;
}
