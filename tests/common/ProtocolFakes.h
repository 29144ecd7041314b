/*
 * ProtocolRig puts a value interface between these fakes: make() passes it the connection and the
 * engine as plain pointers and the other fakes as shared ones. The fakes answer from public fields
 * that a test sets beforehand and note what they are called with. A download runs on a worker
 * thread, so the plug-in's list of callers and the window's notes are guarded by mutexes and the
 * lock counts are atomic; the remaining fields of the connection and the plug-in are to be read
 * after the worker has ended. The rig has to outlive the interfaces it makes.
 */
#pragma once

// The collaborators of protocol downloads, burst records and parameter files as the tests set and
// watch them: the plug-in's answers, the main window, and a connection that keeps a protocol.

#include "CommFakes.h"
#include "common/values/ProtocolServices.h"
#include "fundel/Fundel.h"
#include "interfaces/gid_vec.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "support/FakeEngine.h"
#include "support/TempFolder.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The overrides first note the calling thread, so that a test can prove from which threads the
// plug-in was asked. An override added here needs noteCaller() as well, or its calls escape that
// check.
class FakeProtocolPlugIn : public ProtocolPlugInAnswers {
public:
    void setProtokollState(int16_t state) override {
        noteCaller();
        protocolStates.push_back(state);
    }
    void buildProtElemTab() override {
        noteCaller();
        ++tablesBuilt;
    }
    int32_t graficTime() override {
        noteCaller();
        return period;
    }
    int32_t protokollRate() override {
        noteCaller();
        return rate;
    }
    NoValueMarkers noValueMarkers() override {
        noteCaller();
        return markers;
    }
    int16_t uniCode() override {
        noteCaller();
        return code;
    }
    int16_t sysParsExport() override {
        noteCaller();
        return systemExport;
    }
    int16_t procsExport() override {
        noteCaller();
        return processExport;
    }
    // Every character to the one after it, so that the tests see the replacement.
    int16_t katakanaReplace(int16_t character) override {
        noteCaller();
        // The default replaceBy of 0 returns the character unchanged; a test sets 1 to get the
        // next one. The sum is an int and has to be cast back.
        return static_cast<int16_t>(character + replaceBy);
    }
    std::string standardValueText(const std::string& path) override {
        noteCaller();
        const auto found = standardValues.find(path);
        // A path that was not set gives an empty text, the same as one set to empty.
        return found == standardValues.end() ? std::string() : found->second;
    }
    std::u16string standardText(const std::string& path) override {
        noteCaller();
        const auto found = standardTexts.find(path);
        return found == standardTexts.end() ? std::u16string() : found->second;
    }
    bool refusesValue(const std::string& path, std::u16string_view value) override {
        noteCaller();
        // The path is noted whether or not the value is refused, so checked shows the order of all
        // checks. The one value refused is "bad".
        checked.push_back(path);
        return value == u"bad";
    }
    std::u16string elementDescription(const std::string& path) override {
        noteCaller();
        const auto found = descriptions.find(path);
        return found == descriptions.end() ? std::u16string() : found->second;
    }
    std::u16string dlgText(const char* key) override {
        noteCaller();
        // Puts the key in angle brackets, "Name" becoming "<Name>", so that a test recognises a
        // looked-up text by its key.
        const std::string text = std::string("<") + key + ">";
        return {text.begin(), text.end()};
    }
    std::string languageText(const std::string& text) override {
        noteCaller();
        return text;
    }
    int importParXml(const std::string& path, parHeader& header, std::vector<parValue>& values) override {
        noteCaller();
        importedFrom = path;
        // With a result other than 1 the caller's header and values stay untouched, but the path
        // has been noted all the same.
        if (importResult == 1) {
            header = fileHeader;
            values = fileValues;
        }
        return importResult;
    }
    void exportParXml(const parHeader& header, const std::vector<parValue>& values) override {
        noteCaller();
        // A later export replaces the earlier one; exports tells how many there were.
        exportedHeader = header;
        exportedValues = values;
        ++exports;
    }

    int32_t period = 100;
    int32_t rate = 100;
    NoValueMarkers markers;
    int16_t code = 0;
    int16_t systemExport = 1;
    int16_t processExport = 1;
    int16_t replaceBy = 0;
    std::map<std::string, std::string> standardValues;
    std::map<std::string, std::u16string> standardTexts;
    std::map<std::string, std::u16string> descriptions;
    int importResult = 1;
    parHeader fileHeader;
    std::vector<parValue> fileValues;

    std::vector<int16_t> protocolStates;
    int tablesBuilt = 0;
    // The thread of every call, in order.
    std::vector<std::thread::id> callerThreads() {
        // Returns a copy made under the mutex, so it can be taken while other threads still call
        // the plug-in.
        std::lock_guard<std::mutex> hold(callersMutex_);
        return callers_;
    }
    std::vector<std::string> checked;
    std::string importedFrom;
    parHeader exportedHeader;
    std::vector<parValue> exportedValues;
    int exports = 0;

private:
    void noteCaller() {
        std::lock_guard<std::mutex> hold(callersMutex_);
        callers_.push_back(std::this_thread::get_id());
    }
    // Guards callers_ alone, not the other fields of this fake.
    std::mutex callersMutex_;
    std::vector<std::thread::id> callers_;
};

// One mutex covers all the calls, since the worker notifies while the test's own thread may be
// asking. While a download runs, tests read the notes through notesCopy().
class FakeProtocolWindow : public ProtocolWindow {
public:
    bool askQuestion(int32_t number) override {
        std::lock_guard<std::mutex> hold(mutex);
        questions.push_back(number);
        const auto found = answers.find(number);
        // An answer set for this question number wins over the general answerYes.
        return found == answers.end() ? answerYes : found->second;
    }
    void raiseMessage(int32_t number, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex);
        messagesWithText.push_back(std::to_string(number) + " " + text);
    }
    void openTemporaryRecording() override {
        std::lock_guard<std::mutex> hold(mutex);
        ++temporaryRecordings;
    }
    void notify(int32_t message, int32_t value) override {
        std::lock_guard<std::mutex> hold(mutex);
        notes.emplace_back(message, value);
    }
    std::string openDocument(const std::filesystem::path& document) override {
        std::lock_guard<std::mutex> hold(mutex);
        opened.push_back(document);
        // An empty text means the document was opened; otherwise the text is the error.
        return openWorks ? std::string() : "xdg-open: No such file or directory";
    }
    std::vector<std::pair<int32_t, int32_t>> notesCopy() {
        std::lock_guard<std::mutex> hold(mutex);
        return notes;
    }

    // It is not recursive: whoever holds it must not call a method of this fake.
    std::mutex mutex;
    bool answerYes = true;
    std::map<int32_t, bool> answers;
    bool openWorks = true;
    std::vector<int32_t> questions;
    std::vector<std::string> messagesWithText;
    int temporaryRecordings = 0;
    std::vector<std::pair<int32_t, int32_t>> notes;
    std::vector<std::filesystem::path> opened;
};

// A connection that keeps a protocol of `records` records: record n has the stamp (n, 1000 * n) and
// every value byte n. It notes the line's lock and the transfers.
class ProtocolConnection : public ValueConnection {
public:
    void lock() override { ++locks; }
    void unlock() override { ++unlocks; }
    int32_t getProtocolKind() override { return kind; }
    int16_t prepareProtocolDownload() override {
        ++preparations;
        // 1 lets the download go on; 0 stands for a choice that was not made, and the download
        // ends before the line is locked.
        return prepared;
    }
    int32_t getProtocolFirstRecord() override { return first; }
    int32_t getProtocolLastRecord() override { return last; }
    int32_t readProtocolHeader(const std::vector<comm_element>& elements, const std::vector<std::string>&) override {
        headerElements = elements.size();
        return first;
    }
    bool readProtocolRecord(const std::vector<comm_element>& elements, char* record, bool isFirst) override {
        // Noted before the record is looked for, so a read that finds no further record leaves a
        // flag here without an entry in fetched.
        firstFlags.push_back(isFirst);
        // With abortAfter 6 the callback runs from the seventh read on. It runs inside the read,
        // on the reading thread, and the record is still delivered. A negative value turns this
        // off.
        if (abortAfter >= 0 && ++read_ > abortAfter && onAbort) {
            onAbort();
        }
        // The position is the inherited protocolRecordNumber and not a counter of this fake, so
        // the reader decides where to start by setting it.
        if (protocolRecordNumber >= records) {
            return false;
        }
        fill(elements, record, protocolRecordNumber);
        fetched.push_back(protocolRecordNumber);
        ++protocolRecordNumber;
        return true;
    }
    bool readProtocolRecordPlain(const std::vector<comm_element>& elements, char* record) override {
        // Plain reads keep a position of their own that is not set back: after the last record,
        // further reads go on returning false. They ignore first and last and add nothing to
        // fetched.
        if (plainRead_ >= records) {
            return false;
        }
        fill(elements, record, plainRead_++);
        return true;
    }
    void beginTransfer() override { ++transfersBegun; }
    void endTransfer() override { ++transfersEnded; }
    int32_t sendParameterBlock(int16_t* block) override {
        const auto* bytes = reinterpret_cast<const uint8_t*>(block);
        // Copies a full 64 KB, so the caller's block must be at least that large: 32768 values of
        // 16 bits.
        sentParameters.assign(bytes, bytes + 65536);
        return 0;
    }
    int32_t sendSystemParameters(char* block) override {
        sentSystem.assign(block, block + 65536);
        return 0;
    }
    int32_t sendProcessData(char* block) override {
        sentProcess.assign(block, block + 65536);
        return 0;
    }
    int32_t readProcessData() override {
        ++processReads;
        return 0;
    }

    // Writes 8 bytes of stamp and then the elements packed one after the other, so record needs
    // room for 8 plus the sum of the sizes.
    static void fill(const std::vector<comm_element>& elements, char* record, int32_t n) {
        platform::storeLittleEndian(record, n);
        platform::storeLittleEndian(record + 4, 1000 * n);
        std::size_t at = 8;
        for (const comm_element& element : elements) {
            // The number is cut to a byte here, while the stamp keeps all of it: record 300 has
            // value bytes of 44.
            std::memset(record + at, n & 0xFF, static_cast<std::size_t>(element.size));
            at += static_cast<std::size_t>(element.size);
        }
    }

    int32_t kind = 1;
    int16_t prepared = 1;
    int32_t first = 0;
    int32_t last = 0;
    int32_t records = 0;
    int abortAfter = -1;
    std::function<void()> onAbort;
    std::atomic<int> locks{0};
    std::atomic<int> unlocks{0};
    int preparations = 0;
    std::size_t headerElements = 0;
    std::vector<bool> firstFlags;
    std::vector<int32_t> fetched;
    int transfersBegun = 0;
    int transfersEnded = 0;
    int processReads = 0;
    std::vector<uint8_t> sentParameters;
    std::vector<uint8_t> sentSystem;
    std::vector<uint8_t> sentProcess;

private:
    int read_ = 0;
    int32_t plainRead_ = 0;
};

// A project folder with a structure list, the fakes around a value interface and the engine that
// records what reaches it. The clock is the rig's while it lives.
struct ProtocolRig {
    explicit ProtocolRig(const std::string& structList) {
        // The folder and the structure list are in place before make() can build an interface on
        // them.
        FDsetProjectFolder(project.path());
        project.write("struct.lst", structList);
        // The global clock keeps a pointer into this rig, so the time can still be changed
        // afterwards. Rigs must not overlap, because the end of one takes the clock away from the
        // other.
        platform::setClock(&clock);
        clock.time = {2026, 3, 7, 13, 45, 30, 0};
    }
    // Without this the global clock would point at a destroyed member.
    ~ProtocolRig() { platform::setClock(nullptr); }

    CommInterfaceOptions options() {
        CommInterfaceOptions o;
        o.plugIn = plugIn;
        o.application = application;
        o.protocolPlugIn = protocolPlugIn;
        o.window = window;
        return o;
    }
    std::unique_ptr<CCommInterface> make(bool withEngine = true) {
        // Without an engine the interface gets a null pointer, the case of a download with nowhere
        // to record.
        return std::make_unique<CCommInterface>(&connection, withEngine ? &engine : nullptr, options());
    }

    TempFolder project;
    FundelRun fundel;
    platform::FakeClock clock;
    struct_tables tables;
    enginetest::FakeEngine engine;
    ProtocolConnection connection;
    std::shared_ptr<FakePlugInAnswers> plugIn = std::make_shared<FakePlugInAnswers>();
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::shared_ptr<FakeProtocolPlugIn> protocolPlugIn = std::make_shared<FakeProtocolPlugIn>();
    std::shared_ptr<FakeProtocolWindow> window = std::make_shared<FakeProtocolWindow>();
};
