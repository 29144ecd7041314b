/*
 * Answers the program's questions to the plug-in by calling the library's exported pi functions.
 * Most methods hand arguments and result straight through; the others convert types, fill in for a
 * missing answer or choose between two forms of a call. No method stores anything in the object,
 * so a changed answer of the library shows at the next call. At the end,
 * defaultCommInterfaceOptions puts one shared PlugInAnswers object into both plug-in roles of the
 * value interface's options, next to the application, the folders and the error sink.
 */
#include "common/setup/PlugInAnswers.h"

#include "common/values/ElementCodes.h"
#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"
#include "interfaces/PlugInMessages.h"
#include "interfaces/PlugInServices.h"
#include "interfaces/PlugInSimulation.h"
#include "interfaces/PlugInStart.h"
#include "platform/Paths.h"
#include "platform/UserFolders.h"

#include <algorithm>

namespace {

// What the library answers for a define that the model leaves out.
constexpr int32_t missingDefine = static_cast<int32_t>(0x80000001u);

} // namespace

// --- The value interface ---------------------------------------------------------------------------

void PlugInAnswers::getParamCheck(int32_t& version, int32_t& deviceId) {
    // Both start at the marker, so a value the library leaves unwritten counts as missing too. The
    // two are judged apart: with version 5 defined and no device id, the caller gets version 5 and
    // keeps its own device id.
    int32_t modelVersion = missingDefine;
    int32_t modelDeviceId = missingDefine;
    piGetParamCheck(&modelVersion, &modelDeviceId);
    // A define the model leaves out would refuse every parameter file of the project: what the
    // caller had stands instead.
    if (modelVersion != missingDefine) {
        version = modelVersion;
    }
    if (modelDeviceId != missingDefine) {
        deviceId = modelDeviceId;
    }
}

// The library's raw code goes through elementcode::forcedTypeOf, so callers see the translated
// type and not the model's code.
int16_t PlugInAnswers::getElemForcedTyp(const std::string& path) {
    return elementcode::forcedTypeOf(piGetElemForcedTyp(path.c_str()));
}

bool PlugInAnswers::hasBurstConfig() {
    // Starts as null so that a library that writes nothing counts as having no configuration. The
    // pointer is only compared, never followed or kept.
    void* config = nullptr;
    piGetBurstConfig(&config);
    return config != nullptr;
}

void PlugInAnswers::setOnlineStatus(int16_t state) {
    piSetOnlineStatus(state);
}

int16_t PlugInAnswers::getParameterUpdateTime() {
    return piGetParameterUpdateTime();
}

void PlugInAnswers::getProjectVersions(std::array<int16_t, 20>& versions) {
    // The library fills 7 shorts while the caller holds 20. The caller's first 7 are copied in
    // beforehand, so one that the library leaves alone comes back unchanged instead of as 0;
    // entries 7 to 19 are not touched.
    std::array<int16_t, 7> project{};
    std::copy_n(versions.begin(), project.size(), project.begin());
    piGetProjectVersions(&project);
    std::copy(project.begin(), project.end(), versions.begin());
}

int16_t PlugInAnswers::userVersDynMbox() {
    return piUserVersDynMbox();
}

void PlugInAnswers::setDelWindowStates() {
    piSetDelWindowStates();
}

// --- The set-up and the simulation connection ----------------------------------------------------

int16_t PlugInAnswers::getKaliData(int16_t kind, const char* element, uint8_t* data) {
    // No length travels with the pointer: the caller must supply a buffer large enough for what
    // the library writes for this kind and element.
    return piGetKaliData(kind, element, data);
}

void PlugInAnswers::setKaliData(int16_t kind, const char* element, uint8_t* data) {
    piSetKaliData(kind, element, data);
}

void PlugInAnswers::getKaliStd(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third,
                               int16_t* fourth) {
    piGetKaliStd(kind, element, first, second, third, fourth);
}

void PlugInAnswers::getPhysAct(int16_t kind, const char* element, int32_t* value) {
    piGetPhysAct(kind, element, value);
}

int32_t PlugInAnswers::sendParamData(char* image) {
    return piSendParamData(image);
}

int32_t PlugInAnswers::sendSysParamData(char* image) {
    return piSendSysParamData(image);
}

int32_t PlugInAnswers::sendProcData(char* image) {
    return piSendProcData(image);
}

int32_t PlugInAnswers::getProcData(char* image) {
    return piGetProcData(image);
}

int32_t PlugInAnswers::getParamData(char* image) {
    return piGetParamData(image);
}

void PlugInAnswers::execCFunc(uint8_t function) {
    piExecCFunc(function);
}

void* PlugInAnswers::getSimDllInst() {
    return piGetSimDllInst();
}

std::string PlugInAnswers::getProjectIniString(const char* section, const char* key, const char* defaultValue) {
    return piGetProjectIniString(section, key, defaultValue);
}

int32_t PlugInAnswers::getEventTol() {
    return piGetEventTol();
}

int16_t PlugInAnswers::getAcqRate() {
    return piGetAcqRate();
}

int32_t PlugInAnswers::getStoreRate() {
    return piGetStoreRate();
}

int16_t PlugInAnswers::isCommunikationsDllUsed() {
    return piIsCommunikationsDllUsed();
}

int PlugInAnswers::getMemoryFormat() {
    return piGetMemoryFormat();
}

int PlugInAnswers::getLanguage() {
    return piGetLanguage();
}

NoValueMarkers PlugInAnswers::noValueMarkers() {
    // The casts bring each answer to the exact width and sign of its marker, since a marker is
    // only recognised in the type of the value it stands for. An answer of -1 becomes 255 as the
    // byte marker and 65535 as the ushort marker, but stays -1 as the char marker.
    NoValueMarkers markers;
    markers.byteMarker = static_cast<uint8_t>(piGetNovalByte());
    markers.longMarker = piGetNovalLong();
    markers.floatMarker = piGetNovalFloat();
    markers.shortMarker = static_cast<int16_t>(piGetNovalShort());
    markers.ulongMarker = static_cast<uint32_t>(piGetNovalULong());
    markers.ushortMarker = static_cast<uint16_t>(piGetNovalUShort());
    markers.charMarker = static_cast<int8_t>(piGetNovalChar());
    return markers;
}

void PlugInAnswers::getProjectVersions(std::array<int16_t, 7>& versions) {
    // Here the array already has the library's size, so it is filled in place, without the copying
    // that the overload for 20 shorts needs.
    piGetProjectVersions(&versions);
}

bool PlugInAnswers::getFVSStatus() {
    return piGetFVSStatus();
}

void PlugInAnswers::runtimeMessage(int32_t number, const std::string& text) {
    // An empty text means that there is nothing to fill in, so the message goes out by its number
    // alone.
    if (text.empty()) {
        piRuntimeMessage(number);
    } else {
        piRuntimeMessage(number, text.c_str());
    }
}

void PlugInAnswers::openFile() {
    piOpenFile();
}

void PlugInAnswers::clearModul() {
    piClearModul();
}

void PlugInAnswers::setVMNumUpdateall(bool on) {
    piSetVMNumUpdateall(on);
}

double PlugInAnswers::programVersion() {
    return piGetCommonVersion();
}

// --- Downloads, burst records and parameter files --------------------------------------------------

void PlugInAnswers::setProtokollState(int16_t state) {
    piSetProtokollState(state);
}

void PlugInAnswers::buildProtElemTab() {
    piBuildProtElemTab();
}

int32_t PlugInAnswers::graficTime() {
    return piGetGraficTime();
}

int32_t PlugInAnswers::protokollRate() {
    return piGetProtokollRate();
}

int16_t PlugInAnswers::uniCode() {
    return piGetUniCode();
}

int16_t PlugInAnswers::sysParsExport() {
    return piGetSysParsExport();
}

int16_t PlugInAnswers::procsExport() {
    return piGetProcsExport();
}

int16_t PlugInAnswers::katakanaReplace(int16_t character) {
    return piKatakanaReplace(character);
}

std::string PlugInAnswers::standardValueText(const std::string& path) {
    // Stays empty when the library writes no standard value.
    std::string text;
    piGetElemSV(path.c_str(), text);
    return text;
}

std::u16string PlugInAnswers::standardText(const std::string& path) {
    return piGetElemSVText(path.c_str());
}

bool PlugInAnswers::refusesValue(const std::string& path, std::u16string_view value) {
    // The library answers with a number; anything but 0 counts as a refusal, negative numbers
    // included.
    return piElemBereichPrfg(path.c_str(), value) != 0;
}

std::u16string PlugInAnswers::elementDescription(const std::string& path) {
    return piGetElemDesc(path.c_str());
}

std::u16string PlugInAnswers::dlgText(const char* key) {
    return piGetDlgText(key);
}

std::string PlugInAnswers::languageText(const std::string& text) {
    return piLanguageText(text.c_str());
}

int PlugInAnswers::importParXml(const std::string& path, parHeader& header, std::vector<parValue>& values) {
    return piImportParXml(path.c_str(), header, values);
}

void PlugInAnswers::exportParXml(const parHeader& header, const std::vector<parValue>& values) {
    piExportParXml(header, values);
}

CommInterfaceOptions defaultCommInterfaceOptions(std::shared_ptr<CommApplication> application,
                                                 std::shared_ptr<PlugInAnswers> answers) {
    CommInterfaceOptions options;
    // Copied here and moved only in the next line: the other way round, plugIn would be left null.
    // Both members then own the same object, which lives until the last owner lets go.
    options.plugIn = answers;
    options.protocolPlugIn = std::move(answers);
    options.application = std::move(application);
    options.userFolder = platform::userConfigFolder();
    options.toolFolder = platform::toOsPath(FDgetenv("KSML_SYS"));
    // As the plug-in reports a problem of the model: a compiler error in its own words.
    options.sink = [](const std::string& text, const std::string& context, int16_t number, int16_t category) {
        piErrorHSendMessage(text, context, number, category);
    };
    return options;
}
