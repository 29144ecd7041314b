/*
 * Passes the questions of downloads, burst records and parameter files on to the plug-in library,
 * one export for most of them. The class keeps no state, so an answer reflects what the library
 * holds at the moment of the call. What is added here is the conversion between the library's
 * types and those of the interface.
 */
#include "common/PlugInProtocolAnswers.h"

#include "interfaces/PlugInServices.h"

void PlugInProtocolAnswers::setProtokollState(int16_t state) {
    piSetProtokollState(state);
}

void PlugInProtocolAnswers::buildProtElemTab() {
    piBuildProtElemTab();
}

int32_t PlugInProtocolAnswers::graficTime() {
    return piGetGraficTime();
}

int32_t PlugInProtocolAnswers::protokollRate() {
    return piGetProtokollRate();
}

// Collects the markers from seven exports, asked anew at each call. The casts bring the results to
// the width and sign of the marker fields; a cast of -1, for example, gives 65535 as uint16_t and
// 4294967295 as uint32_t. Comparisons with stored values rely on exactly these types.
NoValueMarkers PlugInProtocolAnswers::noValueMarkers() {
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

int16_t PlugInProtocolAnswers::uniCode() {
    return piGetUniCode();
}

int16_t PlugInProtocolAnswers::sysParsExport() {
    return piGetSysParsExport();
}

int16_t PlugInProtocolAnswers::procsExport() {
    return piGetProcsExport();
}

int16_t PlugInProtocolAnswers::katakanaReplace(int16_t character) {
    return piKatakanaReplace(character);
}

std::string PlugInProtocolAnswers::standardValueText(const std::string& path) {
    // Starts empty, so the answer is an empty string when the export writes nothing into it.
    std::string text;
    piGetElemSV(path.c_str(), text);
    return text;
}

bool PlugInProtocolAnswers::refusesValue(const std::string& path, std::u16string_view value) {
    // Zero means the value is accepted; any other result, positive or negative, counts as a
    // refusal.
    return piElemBereichPrfg(path.c_str(), value) != 0;
}

std::u16string PlugInProtocolAnswers::elementDescription(const std::string& path) {
    return piGetElemDesc(path.c_str());
}

std::u16string PlugInProtocolAnswers::dlgText(const char* key) {
    return piGetDlgText(key);
}

std::string PlugInProtocolAnswers::languageText(const std::string& text) {
    return piLanguageText(text.c_str());
}

int PlugInProtocolAnswers::importParXml(const std::string& path, parHeader& header, std::vector<parValue>& values) {
    return piImportParXml(path.c_str(), header, values);
}

void PlugInProtocolAnswers::exportParXml(const parHeader& /*header*/, const std::vector<parValue>& values) {
    piWriteToLogFile(("Parameterliste mit " + std::to_string(values.size()) +
                      " Werten nicht gespeichert: die Bibliothek schreibt noch keine Parameterdateien\r\n")
                         .c_str());
}
