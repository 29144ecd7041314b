/*
 * Turns the calls of a documentation export into a list of text lines that tests search with
 * only() and find(). Most overrides add one line to `calls`; the getters for pictures and the
 * simulated display add none and just answer. Tests steer the answers beforehand through
 * failingPages, failedFiles and simulated. The pictures are real bitmaps with device contexts, so
 * drawn surfaces can be measured. While it lives, the recorder is the run's htmlTable, and its
 * destructor puts the former table back, so nested recorders must end in reverse order.
 */
#pragma once

// A documentation writer that keeps every call as a line ("open Modul_X.htm", "ass <text>" ...), and
// the element table of the run bound to it, so that the element rows land in the same record.

#include "lumeno/export/DocOutput.h"
#include "lumeno/export/DocPageWriter.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

class RecordingDocWriter : public DocPageWriter, public HtmlElementTable {
public:
    // The former table is saved in the initialiser, before the body overwrites it; the other way
    // round the destructor would restore a pointer to this dead object.
    RecordingDocWriter() : previous_(docOutput().htmlTable) {
        docOutput().htmlTable = this;
        machineBitmap = platform::Bitmap::create(64, 64).bitmap;
        machineDc.emplace(machineBitmap);
        // As large as the signal picture the documentation makes: pictures are cut to what it holds.
        signalBitmap = platform::Bitmap::create(2000, 2000).bitmap;
        signalDc.emplace(signalBitmap);
        // Set up as the display library sets up its signal picture: y pointing up.
        signalDc->setMapMode(platform::MapMode::Isotropic);
        // Under GDI rules the extents take effect in a scalable mapping mode, so the mode is set
        // first, and for an isotropic one the window extent goes before the viewport extent. The
        // -1 below is what turns y upwards.
        signalDc->setWindowExt(1, 1);
        signalDc->setViewportExt(1, -1);
    }
    ~RecordingDocWriter() override { docOutput().htmlTable = previous_; }
    // docOutput() holds this object's address. A copy would not be bound itself, yet its
    // destructor would unbind the original.
    RecordingDocWriter(const RecordingDocWriter&) = delete;
    RecordingDocWriter& operator=(const RecordingDocWriter&) = delete;

    void writeModulePage(std::string_view text) override { add("page " + std::string(text)); }
    // Shares the word "ass" with writeass(), so a search finds element texts by whichever of the
    // two ways they came. This one takes its bytes as they are, the other converts from UTF-16.
    void writeElementTable(std::string_view text) override { add("ass " + std::string(text)); }
    // The context stays owned by the recorder; callers get a pointer that is valid as long as it
    // lives.
    platform::Dc* diagramPicture() override { return machineDc ? &*machineDc : nullptr; }
    bool savePicture(std::string_view name, int16_t width, int16_t height) override {
        add("save " + std::string(name) + " " + size(width, height));
        return true;
    }
    void insertPicture(std::string_view name, int16_t width, int16_t height) override {
        add("jpg " + std::string(name) + " " + size(width, height));
    }
    void tableTitle(std::string_view title) override { add("title " + std::string(title)); }
    void tableSection(std::string_view name, int rows) override {
        add("section " + std::string(name) + " " + std::to_string(rows));
    }
    void tableEntry(std::string_view key, std::string_view text) override {
        add("entry " + std::string(key) + " | " + std::string(text));
    }
    void tableEnd() override { add("end"); }

    void exportHtml(int16_t mode) override { add("export " + std::to_string(mode)); }
    void setDocumentationType(int16_t type) override { add("type " + std::to_string(type)); }
    void write(std::u16string_view text) override { add("write " + narrow(text)); }
    void writeass(std::u16string_view text) override { add("ass " + narrow(text)); }
    // The call is recorded before the answer is worked out, so a page that fails to open still
    // leaves its "open" line. The two unnamed texts are not recorded.
    bool openModul(const std::string& file, const std::u16string& title, const std::u16string&,
                   const std::u16string&) override {
        add("open " + file + " " + narrow(title));
        return failingPages.count(file) == 0;
    }
    void closeModul() override { add("close"); }
    void addContentsEntry(const std::u16string& target, const std::u16string& text) override {
        add("contents " + narrow(target) + " " + narrow(text));
    }
    void openElementPage(const std::string& file) override { add("openass " + file); }
    void closeElementPage() override { add("closeass"); }
    void writeCollectedTexts() override { add("writepar"); }
    // Recorded as "delete". The return value is the number of files that could not be written, 0
    // for success.
    int32_t finish() override {
        add("delete");
        return failedFiles;
    }
    void makePictures(int16_t width, int16_t height) override { add("pictures " + size(width, height)); }
    platform::Dc* signalPicture() override { return signalDc ? &*signalDc : nullptr; }
    bool saveSignalPicture(std::string_view name, int16_t width, int16_t height) override {
        add("savesignal " + std::string(name) + " " + size(width, height));
        return true;
    }
    void beginSubstate() override { add("begin"); }
    void endSubstate() override { add("endsub"); }
    bool hasSimulatedDisplay() override { return simulated; }
    void writeSimulatedDisplay(int32_t language) override { add("sim " + std::to_string(language)); }

    // The calls that begin with one of the words, in order.
    std::vector<std::string> only(std::initializer_list<std::string_view> words) const {
        std::vector<std::string> kept;
        for (const std::string& call : calls) {
            // The word ends at the first blank; a call without one, such as "close", is taken
            // whole. Asking for "open" therefore does not return "openass" calls.
            const std::string word = call.substr(0, call.find(' '));
            if (std::find(words.begin(), words.end(), word) != words.end()) {
                kept.push_back(call);
            }
        }
        return kept;
    }
    // The position of the first call that begins with `start`; calls.size() for none.
    std::size_t find(std::string_view start, std::size_t from = 0) const {
        for (std::size_t i = from; i < calls.size(); ++i) {
            // Compares the start of the call and not a word, unlike only(): "close" also finds
            // "closeass", so a search that must tell them apart needs more of the text.
            if (calls[i].compare(0, start.size(), start) == 0) {
                return i;
            }
        }
        return calls.size();
    }

    std::vector<std::string> calls;
    // Holds file names exactly as openModul() gets them, such as "Modul_TankDef.htm".
    std::set<std::string> failingPages;
    int32_t failedFiles = 0;
    bool simulated = false;
    // Each bitmap is declared before its context. Members are destroyed in reverse order, so the
    // context goes first and never outlives the bitmap it draws on.
    platform::Bitmap machineBitmap;
    std::optional<platform::Dc> machineDc;
    platform::Bitmap signalBitmap;
    std::optional<platform::Dc> signalDc;

private:
    void add(std::string call) { calls.push_back(std::move(call)); }
    // Makes the UTF-16 texts comparable with the tests' plain char strings, as Windows-1252 bytes.
    static std::string narrow(std::u16string_view text) { return platform::utf16ToWindows1252(text); }
    static std::string size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

    // Not owned; it is kept just to be put back.
    HtmlElementTable* previous_;
};
