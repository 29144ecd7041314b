#pragma once

// The answers that downloads, burst records and parameter files need from the plug-in library,
// through the library's exports.

#include "common/ProtocolServices.h"

class PlugInProtocolAnswers : public ProtocolPlugInAnswers {
public:
    void setProtokollState(int16_t state) override;
    void buildProtElemTab() override;
    int32_t graficTime() override;
    int32_t protokollRate() override;
    NoValueMarkers noValueMarkers() override;
    int16_t uniCode() override;
    int16_t sysParsExport() override;
    int16_t procsExport() override;
    int16_t katakanaReplace(int16_t character) override;
    std::string standardValueText(const std::string& path) override;
    bool refusesValue(const std::string& path, std::u16string_view value) override;
    std::u16string elementDescription(const std::string& path) override;
    std::u16string dlgText(const char* key) override;
    std::string languageText(const std::string& text) override;
    int importParXml(const std::string& path, parHeader& header, std::vector<parValue>& values) override;
    // The library does not write parameter files yet: the list is not written, and the log says so.
    void exportParXml(const parHeader& header, const std::vector<parValue>& values) override;
};
