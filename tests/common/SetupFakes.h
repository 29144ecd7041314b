/*
 * Lets a test play the plug-in's side: it sets public fields, runs the code under test, then reads
 * what came in. Answers are taken from the fields at the moment of each call, so a test can change
 * them between calls. Requests and messages are appended to two lists in the order they arrive.
 * Calibration calls go on to library functions when a test has set them, and to fixed answers
 * otherwise. A small connection maker completes the set, so that a set-up can be built with a
 * plain connection on its serial line.
 */
#pragma once

// The plug-in's answers to the system set-up and the simulation connection as the tests set them,
// with what the set-up told the plug-in.

#include "CommFakes.h"
#include "common/setup/CSystemSetup.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Plain queries such as settings, rates and versions leave no entry in calls, so a test can
// compare that list as a whole.
class FakeSetupPlugIn : public SetupPlugIn {
public:
    int16_t getKaliData(int16_t kind, const char* element, uint8_t* data) override {
        calls.push_back("getKaliData " + std::string(element));
        // Without a library function the answer echoes the kind: kind 8 returns 8 with 42 in the
        // first byte, and the other bytes stay as the caller left them.
        if (getKali) {
            return getKali(kind, element, data);
        }
        if (data) {
            data[0] = 42;
        }
        return kind;
    }
    void setKaliData(int16_t kind, const char* element, uint8_t* data) override {
        calls.push_back("setKaliData " + std::string(element));
        if (setKali) {
            setKali(kind, element, data);
        }
    }
    // Fills the first of the four results only; the other three keep the caller's values.
    void getKaliStd(int16_t, const char* element, int16_t* first, int16_t*, int16_t*, int16_t*) override {
        calls.push_back("getKaliStd " + std::string(element));
        *first = 7;
    }
    void getPhysAct(int16_t, const char* element, int32_t* value) override {
        calls.push_back("getPhysAct " + std::string(element));
        *value = 9;
    }
    int32_t sendParamData(char*) override { return record("sendParamData"); }
    int32_t sendSysParamData(char*) override { return record("sendSysParamData"); }
    int32_t sendProcData(char*) override { return record("sendProcData"); }
    int32_t getProcData(char*) override { return record("getProcData"); }
    // Copies the whole of parameterHead with no length check, so the image must have room for it.
    // An empty head leaves the image untouched.
    int32_t getParamData(char* image) override {
        std::copy(parameterHead.begin(), parameterHead.end(), image);
        return record("getParamData");
    }
    void execCFunc(uint8_t function) override { calls.push_back("execCFunc " + std::to_string(function)); }
    // The device number is versions[1], the same entry that getProjectVersions hands out, so a
    // test that changes it changes both answers.
    void getParamCheck(int32_t& version, int32_t& deviceId) override {
        version = parameterVersion;
        deviceId = versions[1];
    }
    void* getSimDllInst() override { return simLibrary; }

    // Settings are keyed by section and key with a slash between, as in "General/PORT". A missing
    // one gives the default, which must then not be null because it becomes a std::string.
    std::string getProjectIniString(const char* section, const char* key, const char* defaultValue) override {
        const auto it = settings.find(std::string(section) + "/" + key);
        return it == settings.end() ? defaultValue : it->second;
    }
    int32_t getEventTol() override { return 1000; }
    int16_t getAcqRate() override { return acquisitionMs; }
    int32_t getStoreRate() override { return storeMs; }
    int16_t isCommunikationsDllUsed() override { return libraryUsed; }
    int getMemoryFormat() override { return memoryFormat; }
    void getProjectVersions(std::array<int16_t, 7>& out) override { out = versions; }
    // -1 stands for a path without a forced type.
    int16_t getElemForcedTyp(const std::string& path) override {
        const auto it = forcedTypes.find(path);
        return it == forcedTypes.end() ? int16_t{-1} : it->second;
    }
    bool getFVSStatus() override { return analysisMode; }
    void runtimeMessage(int32_t number, const std::string& text) override { messages.emplace_back(number, text); }
    void openFile() override { calls.push_back("openFile"); }
    void clearModul() override { calls.push_back("clearModul"); }
    void setVMNumUpdateall(bool on) override { calls.push_back(on ? "setVMNumUpdateall 1" : "setVMNumUpdateall 0"); }
    double programVersion() override { return 4.6; }

    std::vector<int32_t> messageNumbers() const {
        std::vector<int32_t> numbers;
        for (const auto& message : messages) {
            numbers.push_back(message.first);
        }
        return numbers;
    }

    std::map<std::string, std::string> settings;
    std::map<std::string, int16_t> forcedTypes;
    int16_t acquisitionMs = 100;
    int32_t storeMs = 100;
    int16_t libraryUsed = 0;
    int memoryFormat = 0;
    // The project's analysis mode as the plug-in gives it.
    bool analysisMode = false;
    std::array<int16_t, 7> versions{1, 12, 3, 1, 1, 1, 1};
    int32_t parameterVersion = 1;
    std::vector<uint8_t> parameterHead;
    // The one answer that record gives for all five transfers.
    int32_t transferResult = 0;
    void* simLibrary = nullptr;
    // The simulation library's calibration entries, when the test loaded one.
    int16_t (*getKali)(int16_t, const char*, uint8_t*) = nullptr;
    void (*setKali)(int16_t, const char*, uint8_t*) = nullptr;
    std::vector<std::pair<int32_t, std::string>> messages;
    std::vector<std::string> calls;

private:
    int32_t record(const char* name) {
        calls.emplace_back(name);
        return transferResult;
    }
};

// The set-up's lines as most tests want them: a dummy connection on the serial line, the program's
// library connection.
class DummySerialLine : public ProgramConnections {
public:
    // Ignores the port, head and sink; each call makes a new connection that the caller owns.
    std::unique_ptr<CConnection> serialConnection(int, const struct_header&, RuntimeMessageSink&) override {
        return std::make_unique<CConnection>();
    }
};
