/*
 * Passes each frame call on to an export of the plug-in library and adapts the types between the
 * two sides. String views become terminated strings, integer answers become bool, and results the
 * library writes through references or pointers come back as return values in several getters. The
 * class holds no data of its own, so whatever one call sets and a later one reads lives behind the
 * exports.
 */
#include "common/app/frame/FrameCalls.h"

#include "common/app/sim/SimPanelLogic.h"

#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"

namespace {

// Makes a terminated copy, which a string_view does not guarantee. Used as text(x).c_str(), the
// temporary lives until the end of the full expression, so the pointer is valid during the call
// and dangles afterwards.
std::string text(std::string_view view) {
    return std::string(view);
}

} // namespace

// An empty extra selects the overload without a text instead of handing over an empty string;
// runtimeNotice makes no such distinction.
void LibraryFrameCalls::runtimeMessage(int32_t number, std::string_view extra) {
    if (extra.empty()) {
        piRuntimeMessage(number);
    } else {
        piRuntimeMessage(number, text(extra).c_str());
    }
}
void LibraryFrameCalls::runtimeNotice(int32_t number, std::string_view text) {
    // The parameter named text hides the helper of that name here, so the copy is built with
    // std::string directly.
    piRuntimeNotice(number, std::string(text).c_str());
}
int LibraryFrameCalls::runtimeQuestion(int32_t number, int32_t style) {
    // The integer second argument selects a different overload from the one runtimeMessage uses
    // with a string. Its answer is passed on unchanged; FrameProtocolWindow, for instance,
    // compares the result of the same export with 6 for Yes.
    return piRuntimeMessage(number, style);
}
void LibraryFrameCalls::writeToLogFile(std::string_view line) {
    piWriteToLogFile(text(line).c_str());
}
int16_t LibraryFrameCalls::getPwdLevel() {
    return piGetPwdLevel();
}
void LibraryFrameCalls::setPwdLevel(int16_t level) {
    piSetPwdLevel(level);
}
bool LibraryFrameCalls::testPwdLevel(int16_t level) {
    // Any nonzero answer counts as true: 1 and -1 both give true, 0 gives false. The other
    // comparisons with 0 in this class work the same way.
    return piTestPwdLevel(level) != 0;
}
double LibraryFrameCalls::getMultinumCursorpos() {
    return piGetMultinumCursorpos();
}
int16_t LibraryFrameCalls::getMultinumCursorid() {
    return piGetMultinumCursorid();
}
bool LibraryFrameCalls::getVMNumUpdateall() {
    return piGetVMNumUpdateall();
}
void LibraryFrameCalls::setVMNumUpdateall(bool on) {
    piSetVMNumUpdateall(on);
}
void LibraryFrameCalls::sysmem2com() {
    piSysmem2com();
}
int32_t LibraryFrameCalls::getMaxRecords() {
    return piGetMaxRecords();
}
void LibraryFrameCalls::setActDBTime(const std::string& time, const std::string& date) {
    // Time goes before date. Both are plain strings, so a swapped pair would still compile.
    piSetActDBTime(time.c_str(), date.c_str());
}
void LibraryFrameCalls::setRecordingActive(bool recording) {
    piSetRecordingActive(recording ? 1 : 0);
}
void LibraryFrameCalls::setUseFloat4Graph(bool useFloat) {
    piSetUseFloat4Graph(useFloat);
}
void LibraryFrameCalls::updateAllElements(std::span<const uint8_t> block) {
    piUpdateAllElements(block);
}
void LibraryFrameCalls::updateVis() {
    piUpdateVis();
}
bool LibraryFrameCalls::onOpenLinearProt() {
    return piOnOpenLinearProt() != 0;
}
bool LibraryFrameCalls::onOpenTaskview() {
    return piOnOpenTaskview() != 0;
}
void LibraryFrameCalls::switchPlaybackScreen(bool playback) {
    piSwitchPlaybackScreen(playback);
}
void LibraryFrameCalls::clearDisplay() {
    piClearDisplay();
}
void LibraryFrameCalls::setDisplaytext(int16_t column, int16_t row, const std::string& line, int16_t width,
                                       int16_t lines) {
    piSetDisplaytext(column, row, line.c_str(), width, lines);
}
int32_t LibraryFrameCalls::getDisplayRate() {
    return piGetDisplayRate();
}
int32_t LibraryFrameCalls::getStimulationRate() {
    return piGetStimulationRate();
}
void LibraryFrameCalls::setWindowPlacement(const WindowPlacement& placement) {
    // The library receives the address of the caller's object, not a copy made here, so the
    // pointer is good only as long as that object lives.
    piSetWindowPlacement(&placement);
}
void LibraryFrameCalls::endThreads() {
    piEndThreads();
}
void LibraryFrameCalls::writeWindowStatesAscii() {
    piWriteWindowStatesAscii();
}
void LibraryFrameCalls::closeWindowStatesAscii() {
    piCloseWindowStatesAscii();
}
void LibraryFrameCalls::abortDesComp() {
    piAbortDesComp();
}
bool LibraryFrameCalls::onlyFullScreenMode() {
    return piOnlyFullScreenMode();
}
void LibraryFrameCalls::cmdSimSingleMode() {
    piCmdSimSingleMode();
}
bool LibraryFrameCalls::isSingleModeActive() {
    return piIsSingleModeActive() != 0;
}
void LibraryFrameCalls::cmdSimTrace() {
    piCmdSimTrace();
}
void LibraryFrameCalls::writeCSV(int16_t mask, const char* path) {
    // The path is handed on as the raw pointer it came as; a null is not caught here.
    piWriteCSV(mask, path);
}
int16_t LibraryFrameCalls::getLanguageNum() {
    return piGetLanguageNum();
}
bool LibraryFrameCalls::isForceModeActive() {
    return piIsForceModeActive() != 0;
}
void LibraryFrameCalls::togglePseudoDiagflag() {
    piTogglePseudoDiagflag();
}
void LibraryFrameCalls::openTreeView(bool show) {
    piOpenTreeView(show);
}
bool LibraryFrameCalls::treeViewIsVisible() {
    return piTreeViewIsVisible();
}
void LibraryFrameCalls::setVisLanguage(const std::string& code) {
    piSetVisLanguage(code.c_str());
}
void LibraryFrameCalls::doNextStep(uint32_t steps) {
    piDoNextStep(steps);
}
void LibraryFrameCalls::getCurStepData() {
    piGetCurStepData();
}
void LibraryFrameCalls::openSequence(std::u16string_view path) {
    // The view travels with its own length, so no terminated copy is made here, unlike in the
    // calls that go through c_str().
    piOpenSequence(path);
}
bool LibraryFrameCalls::maxRecordsErreicht() {
    // The leading :: is required: inside the member the bare name finds the member itself, which
    // would call itself without end.
    return ::maxRecordsErreicht() != 0;
}
void LibraryFrameCalls::openGrSurface() {
    piOpenGrSurface();
}
int16_t LibraryFrameCalls::languageNames(std::u16string& names) {
    // One call gives both results: the export fills names, and its return value is the position
    // passed back.
    return piGetSpecTxt(names);
}
int16_t LibraryFrameCalls::getAsciiExportMask(const std::string& list) {
    return piGetAsciiExportMask(list.c_str());
}
void LibraryFrameCalls::getRecRates(int32_t& storeRate, int32_t& eventTolerance) {
    piGetRecRates(storeRate, eventTolerance);
}
void LibraryFrameCalls::setRecRates(int32_t storeRate, int32_t eventTolerance) {
    piSetRecRates(storeRate, eventTolerance);
}
void* LibraryFrameCalls::getBurstConfig() {
    // The export delivers the pointer through its argument. Starting from null means that a call
    // which leaves it untouched answers null rather than an indeterminate pointer.
    void* config = nullptr;
    piGetBurstConfig(&config);
    return config;
}
bool LibraryFrameCalls::isRecorderInit() {
    return piIsRecorderInit();
}
void LibraryFrameCalls::setSimEqu(bool equal) {
    piSetSimEqu(equal);
}
void LibraryFrameCalls::clearModul() {
    piClearModul();
}
void LibraryFrameCalls::setInitialZoom() {
    piSetInitialZoom();
}
bool LibraryFrameCalls::isSurfacePrintSelected() {
    return piIsSurfacePrintSelected() != 0;
}
void LibraryFrameCalls::print(platform::Dc& dc) {
    piPrint(dc, "");
}
int32_t LibraryFrameCalls::getLanguage() {
    return piGetLanguage();
}
int32_t LibraryFrameCalls::getBaudrate() {
    return piGetBaudrate();
}
bool LibraryFrameCalls::isCommunikationsDllUsed() {
    return piIsCommunikationsDllUsed() != 0;
}
Rates LibraryFrameCalls::getRates() {
    Rates r;
    // The six fields are bound by position, and all are int32_t, so exchanging two would compile
    // and silently mix up the rates. getDefaultRates and setRates use the same order: with
    // acquisition 100 and display 200, setRates passes 100 first and 200 second. A field the
    // export does not write keeps its initial 0.
    piGetRates(r.acquisition, r.display, r.update, r.timeGraphic, r.compressedGraphic, r.burstGraphic);
    return r;
}
Rates LibraryFrameCalls::getDefaultRates() {
    Rates r;
    piGetDefaultRates(r.acquisition, r.display, r.update, r.timeGraphic, r.compressedGraphic, r.burstGraphic);
    return r;
}
void LibraryFrameCalls::setRates(const Rates& r) {
    piSetRates(r.acquisition, r.display, r.update, r.timeGraphic, r.compressedGraphic, r.burstGraphic);
}
bool LibraryFrameCalls::applySimClock(const SimClock& clock) {
    // Here the clock does the work and the library only supplies its handle. The handle is fetched
    // on each call and not kept, so a simulation library loaded or changed later is picked up the
    // next time.
    return clock.applyTo(piGetSimDllInst());
}
