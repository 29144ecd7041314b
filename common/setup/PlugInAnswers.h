#pragma once

// Every question that the value interface, the system set-up, the simulation connection, the
// downloads and the parameter files ask the plug-in library, answered by the library's exports.
// The program and its tools hand one object of this class to all of them; tests hand fakes.

#include "common/setup/CSystemSetup.h"
#include "common/values/CCommInterface.h"
#include "common/values/ProtocolServices.h"

#include <memory>

class PlugInAnswers : public CommPlugInAnswers, public SetupPlugIn, public ProtocolPlugInAnswers {
public:
    // --- The value interface, and what it shares with the set-up ------------------------------
    // Each of VERS_PARAM and DEVICE_ID that the model defines; one it leaves out leaves its
    // argument as it is, as does a model without defines.
    void getParamCheck(int32_t& version, int32_t& deviceId) override;
    // 6 or 7 as the model forces the element's type; -1 for any other answer.
    int16_t getElemForcedTyp(const std::string& path) override;
    bool hasBurstConfig() override;
    void setOnlineStatus(int16_t state) override;
    int16_t getParameterUpdateTime() override;
    void getProjectVersions(std::array<int16_t, 20>& versions) override;
    int16_t userVersDynMbox() override;
    void setDelWindowStates() override;

    // --- The set-up and the simulation connection ----------------------------------------------
    int16_t getKaliData(int16_t kind, const char* element, uint8_t* data) override;
    void setKaliData(int16_t kind, const char* element, uint8_t* data) override;
    void getKaliStd(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third,
                    int16_t* fourth) override;
    void getPhysAct(int16_t kind, const char* element, int32_t* value) override;
    int32_t sendParamData(char* image) override;
    int32_t sendSysParamData(char* image) override;
    int32_t sendProcData(char* image) override;
    int32_t getProcData(char* image) override;
    int32_t getParamData(char* image) override;
    void execCFunc(uint8_t function) override;
    void* getSimDllInst() override;
    std::string getProjectIniString(const char* section, const char* key, const char* defaultValue) override;
    int32_t getEventTol() override;
    int16_t getAcqRate() override;
    int32_t getStoreRate() override;
    int16_t isCommunikationsDllUsed() override;
    int getMemoryFormat() override;
    int getLanguage() override;
    void getProjectVersions(std::array<int16_t, 7>& versions) override;
    bool getFVSStatus() override;
    void runtimeMessage(int32_t number, const std::string& text) override;
    void openFile() override;
    void clearModul() override;
    void setVMNumUpdateall(bool on) override;
    double programVersion() override;

    // --- Downloads, burst records and parameter files -------------------------------------------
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
    std::u16string standardText(const std::string& path) override;
    bool refusesValue(const std::string& path, std::u16string_view value) override;
    std::u16string elementDescription(const std::string& path) override;
    std::u16string dlgText(const char* key) override;
    std::string languageText(const std::string& text) override;
    int importParXml(const std::string& path, parHeader& header, std::vector<parValue>& values) override;
    // The library asks the operator for the file and writes it.
    void exportParXml(const parHeader& header, const std::vector<parValue>& values) override;
};

// The value interface's collaborators for `application`: `answers` for every plug-in question,
// the per-user folder and the tool folder, and the plug-in's way of reporting a problem of the model.
CommInterfaceOptions
defaultCommInterfaceOptions(std::shared_ptr<CommApplication> application,
                            std::shared_ptr<PlugInAnswers> answers = std::make_shared<PlugInAnswers>());
