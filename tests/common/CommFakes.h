/*
 * Lets tests steer the value interface from both sides without a controller, a plug-in or a user
 * interface. The fakes answer from public fields, which a test sets before the call, and note what
 * they were asked in public lists and counters, which it reads afterwards. They don't know each
 * other; the interface under test is what connects them. The lists grow until a test clears them.
 */
#pragma once

// The collaborators of the value interface as the tests set and watch them: a connection with
// values of its own, the plug-in's answers and the program around the interface.

#include "common/values/CCommInterface.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Values and texts are looked up by the element's address text, not its ID, so elements with the
// same address share one value.
class ValueConnection : public CConnection {
public:
    struct Write {
        std::string address;
        double value;
        std::string source;
    };

    int32_t readString(const comm_element& element, char* text, int32_t length) override {
        const std::string value = texts[element.address];
        // Copies at most `length` bytes and adds no end character: "Kreiselpumpe" with a length of
        // 11 arrives as "Kreiselpump". The caller has to provide the end. An address without a
        // text gives an empty one.
        const auto count = std::min<std::size_t>(value.size(), static_cast<std::size_t>(length));
        std::copy_n(value.data(), count, text);
        return 0;
    }
    void readValue(const comm_element& element, double& value) override {
        // `value` works both ways: what comes in is noted as the read mode before the result
        // replaces it.
        readModes.push_back(value);
        // An address without a value leaves the caller's variable as it was, which for the caller
        // looks like a successful read.
        if (const auto it = values.find(element.address); it != values.end()) {
            value = it->second;
        }
    }
    int32_t writeString(const comm_element& element, const char* text) override {
        writtenTexts.push_back({element.address, text});
        return writeResult;
    }
    int32_t writeValue(const comm_element& element, double value, std::string_view source) override {
        // Noted whatever `writeResult` says, so a test can see that a refused write still reached
        // the connection.
        writes.push_back({element.address, value, std::string(source)});
        return writeResult;
    }
    int32_t getOnlineState() override { return onlineState; }
    bool sendMessageValue(const comm_element& element, int32_t value) override {
        messagesSent.push_back({element.address, value});
        return true;
    }
    int32_t readParameters() override {
        ++parameterReads;
        // `fetchResult` makes a fetch fail while sending still succeeds. The attempt is counted in
        // either case.
        return fetchResult.value_or(parameterResult);
    }
    int32_t sendParameters() override {
        ++parameterSends;
        return parameterResult;
    }
    // Hands out the fake's own array, so what the interface writes into the block shows up in
    // `versionBlock`.
    int16_t* getVersionBlock() override { return hasVersionBlock ? versionBlock.data() : nullptr; }

    // By address text.
    std::map<std::string, double> values;
    std::map<std::string, std::string> texts;
    std::vector<double> readModes;
    std::vector<Write> writes;
    std::vector<std::pair<std::string, std::string>> writtenTexts;
    std::vector<std::pair<std::string, int32_t>> messagesSent;
    int32_t writeResult = 0;
    int32_t onlineState = 0;
    int parameterReads = 0;
    int parameterSends = 0;
    // What the parameter transfers answer; a fetch answers `fetchResult` when it is set.
    int32_t parameterResult = 0;
    std::optional<int32_t> fetchResult;
    bool hasVersionBlock = false;
    std::array<int16_t, 20> versionBlock{};
};

// Plays the project's side: its versions, its forced types and its settings.
class FakePlugInAnswers : public CommPlugInAnswers {
public:
    void getParamCheck(int32_t& version, int32_t& deviceId) override {
        version = parameterVersion;
        // Taken from the version array, so that both questions about the device get the same
        // answer, 7 by default.
        deviceId = projectVersions[1];
    }
    int16_t getElemForcedTyp(const std::string& path) override {
        const auto it = forcedTypes.find(path);
        // -1 tells the interface that the path has no forced type.
        return it == forcedTypes.end() ? int16_t{-1} : it->second;
    }
    bool hasBurstConfig() override { return burstConfig; }
    void setOnlineStatus(int16_t state) override { onlineStatus.push_back(state); }
    int16_t getParameterUpdateTime() override { return updateTime; }
    void getProjectVersions(std::array<int16_t, 20>& versions) override {
        // Counted so that a test can show that the versions were not asked for at all.
        ++versionQuestions;
        versions = projectVersions;
    }
    int16_t userVersDynMbox() override { return ownVersionMessage; }
    void setDelWindowStates() override { ++windowStatesDeleted; }

    std::map<std::string, int16_t> forcedTypes;
    bool burstConfig = false;
    std::vector<int16_t> onlineStatus;
    // In seconds: with 2, the interface reads parameters back after more than 2000 ms.
    int16_t updateTime = 2;
    int32_t parameterVersion = 0;
    // Position 1 is the device ID and position 2 the software version; the places after the
    // seventh are 0.
    std::array<int16_t, 20> projectVersions{1, 7, 3, 1, 1, 1, 1};
    int versionQuestions = 0;
    int16_t ownVersionMessage = 0;
    int windowStatesDeleted = 0;
};

// Stands in for the dialogs and messages of the program, so that no test waits for an operator.
class FakeApplication : public CommApplication {
public:
    int recordPanelMode() override { return panelMode; }
    int startMode() override { return start; }
    // The key itself, so that the tests see which text was asked for.
    std::u16string menuText(std::string_view key) override { return {key.begin(), key.end()}; }
    bool askYesNo(const std::u16string& caption, const std::u16string& text) override {
        // Caption and text are joined by a bar, so one comparison covers both.
        questions.push_back(caption + u"|" + text);
        return answerYes;
    }
    void showText(const std::u16string& text) override { shown.push_back(text); }
    void raiseMessage(int32_t number) override { messages.push_back(number); }
    void postMessage(int32_t number) override { posted.push_back(number); }
    void raiseFileMessage(int32_t number, const std::string& path) override {
        // The number joins the plain messages while the path goes to a list of its own, so the two
        // lists need not have matching indexes.
        messages.push_back(number);
        messagePaths.push_back(path);
    }
    void requestQuit() override { ++quitRequests; }

    // The playback test sets 2; with 1, writes go through to the connection.
    int panelMode = 1;
    int start = 1;
    bool answerYes = true;
    std::vector<std::u16string> questions;
    std::vector<std::u16string> shown;
    std::vector<int32_t> messages;
    // The messages left for the program's loop to show.
    std::vector<int32_t> posted;
    // The file that each message about a file named.
    std::vector<std::string> messagePaths;
    int quitRequests = 0;
};
