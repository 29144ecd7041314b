#pragma once

// What protocol downloads, burst records and parameter files ask beyond the value interface's other
// collaborators: the plug-in library's answers about markers, rates, texts and parameter lists, and
// the main window that shows questions, keeps the recording and follows a download's progress.

#include "common/values/ExchangeEngine.h"
#include "interfaces/PlugInHost.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Writes the element's no-value marker into `value`, which holds the element's size, in the PC's
// order: a text becomes dashes up to its last byte, which ends it; a number its type's marker, as
// the one rule of the element's bytes gives it.
void fillNoValueMarkers(const comm_element& element, char* value);

class ProtocolPlugInAnswers {
public:
    virtual ~ProtocolPlugInAnswers() = default;
    // 1 while a protocol download runs, else 0.
    virtual void setProtokollState(int16_t state) = 0;
    virtual void buildProtElemTab() = 0;
    // Milliseconds of one record period of the trend.
    virtual int32_t graficTime() = 0;
    // Milliseconds between two records of a controller's protocol.
    virtual int32_t protokollRate() = 0;
    virtual NoValueMarkers noValueMarkers() = 0;
    // 1 texts are UTF-16, 2 UTF-8, anything else 8-bit.
    virtual int16_t uniCode() = 0;
    virtual int16_t sysParsExport() = 0;
    virtual int16_t procsExport() = 0;
    virtual int16_t katakanaReplace(int16_t character) = 0;
    // The standard value's text; empty for an element without one.
    virtual std::string standardValueText(const std::string& path) = 0;
    // The standard text of a text element.
    virtual std::u16string standardText(const std::string& path) = 0;
    // True when the value text does not suit the element; the plug-in has told the operator then.
    virtual bool refusesValue(const std::string& path, std::u16string_view value) = 0;
    virtual std::u16string elementDescription(const std::string& path) = 0;
    virtual std::u16string dlgText(const char* key) = 0;
    // The text in the operator's language.
    virtual std::string languageText(const std::string& text) = 0;
    // 1 when the file was read; only then are `header` and `values` filled.
    virtual int importParXml(const std::string& path, parHeader& header, std::vector<parValue>& values) = 0;
    // Writes the list as a parameter file; the plug-in asks for its name.
    virtual void exportParXml(const parHeader& header, const std::vector<parValue>& values) = 0;
};

// The main window as the downloads and parameter files reach it. Only notify may be called from a
// worker thread; everything else runs on the thread of the user interface.
class ProtocolWindow {
public:
    virtual ~ProtocolWindow() = default;
    // Run-time message `number` as a yes/no question; true on yes.
    virtual bool askQuestion(int32_t number) = 0;
    // Run-time message `number` with an added text.
    virtual void raiseMessage(int32_t number, const std::string& text) = 0;
    // Makes the temporary recording current, after asking whether unsaved records are to be kept.
    virtual void openTemporaryRecording() = 0;
    // Hands message `message` (1025 to 1032) with its value to the main window; never waits for it.
    virtual void notify(int32_t message, int32_t value) = 0;
    // Opens a document with the desktop's program for it: empty, or why it could not be shown.
    virtual std::string openDocument(const std::filesystem::path& document) = 0;
};
