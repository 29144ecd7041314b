#pragma once

// The one reporter of the library. While the import, the checks and the design compilation
// walk the model they keep a path of the nodes they are in; every report turns a numbered text
// into a line "[category]\t<where>\t<text>\r\n" for the modelling tool, drops lines it has sent
// before and counts the errors. Notes for the log alone go through it as well, so that the line
// sink is the only writer of the log.

#include "lumeno/plugin/ErrorLineSink.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class ErrHandler {
public:
    enum Category : int16_t {
        Common = 0,   // model errors
        Compiler = 1, // errors of the generated code's compilation step
        Warning = 2,  // not counted
    };

    // The number whose argument is the whole message (-100 read as 16 bits).
    static constexpr uint16_t freeText = 65436;

    // How grave a report is, which decides where it goes.
    enum class Severity {
        Error,    // a model error: a "[COMMON]" line, counted
        Compiler, // an error of the generated code's compilation step: a "[COMPILER]" line, counted
        // A "[COMMON.WARN]" line whose text begins "w: ", not counted. At warning level 0 the text is
        // only kept back for the log, once.
        Warning,
        // A file that a compilation cannot do without: ends the run through the fatal-error reporter;
        // without one it is an error line.
        Fatal,
        Log,        // a note for the log alone, written as it is given
        LogAtEnd,   // a note for the log alone, kept back until the run ends
        LastLogLine, // a note for the log alone, also kept as the run's last message
        // Kept as the run's last message, not written: the line that reports the same message is
        // its log entry.
        LastMessage
    };
    // The severity of a category that a caller outside the library names.
    static Severity severityOf(int category);

    // What is said: the text of a numbered message with its argument in its places, or a free
    // text. A wide free text written to the log at once keeps its characters; elsewhere a wide
    // text is narrowed to the code page.
    struct Message {
        int number = freeText;
        std::string_view argument;
        std::u16string_view wideArgument;
        bool wide = false;

        Message(const char* text) : argument(text) {}
        Message(std::string_view text) : argument(text) {}
        Message(const std::string& text) : argument(text) {}
        Message(std::u16string_view text) : wideArgument(text), wide(true) {}
        Message(const std::u16string& text) : wideArgument(text), wide(true) {}
        Message(int number, std::string_view argument) : number(number), argument(argument) {}
        Message(int number, std::u16string_view argument) : number(number), wideArgument(argument), wide(true) {}
    };

    // Where a line stands: none is the current context path; a given one stands as it is, an
    // empty one being the default context, else the current path.
    using Where = std::optional<std::string_view>;

    // Ends the run on a file that a compilation cannot do without: (code, text, context, exit at once).
    // A handler without one (at first, or after null) reports such a file as an ordinary error line.
    using FatalErrorReporter =
        std::function<void(int code, const std::string& text, const std::string& context, bool exitNow)>;

    ErrHandler();
    ErrHandler(const ErrHandler&) = delete;
    ErrHandler& operator=(const ErrHandler&) = delete;

    // --- Settings of the project -------------------------------------------------------------

    // 0 selects the German texts, anything else the English ones.
    void setSystemLanguage(int16_t language) { systemLanguage_ = language; }
    int16_t getSystemLanguage() const { return systemLanguage_; }
    // 0: warnings of the main program only go to the log.
    void setWarningLevel(int16_t level) { warningLevel_ = level; }
    int16_t getWarningLevel() const { return warningLevel_; }
    // Where a line stands when its reporter names no place.
    void setDefaultContext(std::string context) { defaultContext_ = std::move(context); }
    const std::string& getDefaultContext() const { return defaultContext_; }
    void setFatalErrorReporter(FatalErrorReporter reporter);
    // Where sent lines go; null puts back the run's sink, the modelling tool and the log.
    void setLineSink(std::shared_ptr<ErrorLineSink> sink);
    // In a run without windows the errors (not the warnings) are also shown on standard error,
    // where the person who started it reads; the lines for the modelling tool stay as they are.
    void setShowErrorsOnStandardError(bool on);
    // Once the model is loaded and operated, a shown message is the operator's, not a finding of
    // the model: it goes to the log without a model place and not to the modelling tool.
    void setOperated(bool operated) { operated_ = operated; }

    // --- Context ---------------------------------------------------------------------------

    // The model source being read, which leads every context path; none gives the model file's
    // name, and "???" before a model file is read.
    void setSourceName(std::optional<std::string> name);
    const std::optional<std::string>& getSourceName() const { return sourceName_; }
    // The name of the model file being imported, which stands for a source that its model does not
    // name (no DEBUG entry, or a place read before it).
    void setModelFileName(std::string name);

    void pushContext(std::string_view text);
    // Pushes "name value"; an empty "DID" asks once per run for the debug ids to be renewed.
    void pushAttribute(std::string_view name, std::string_view value);
    void pushAttributeStr(const std::string& name, const std::string& value) { pushAttribute(name, value); }
    void pushNumber(int16_t number);
    void popContext();

    // Code blocks whose origin is known report under `text` followed by what is pushed after.
    void setContextBase(std::string_view text);
    void clearContextBase();

    // While it lives, the context path is `path` (an object's model place, kept when it was read)
    // followed by what is pushed after; then the path before comes back, base included.
    class PlaceScope {
    public:
        PlaceScope(ErrHandler& handler, std::string_view path);
        ~PlaceScope();
        PlaceScope(const PlaceScope&) = delete;
        PlaceScope& operator=(const PlaceScope&) = delete;

    private:
        ErrHandler& handler_;
        std::size_t baseDepth_;
        std::string baseText_;
    };

    // While surface objects are copied into a module instance, the place an element reference
    // takes in the context path reads "EDIT" instead of "ELEM".
    void setEditContext() { editContext_ = true; }
    void clearEditContext() { editContext_ = false; }
    bool isEditContext() const { return editContext_; }
    std::string_view getElementReferenceContext() const { return editContext_ ? "EDIT" : "ELEM"; }

    std::string getContextPath() const;
    // Appends "@@@", the context path and "@@@", so that later translation errors of a code
    // text can name where the code came from.
    void appendMarker(std::string& text) const;

    int getErrorCount() const;
    const std::vector<std::string>& getSentLines() const { return sentLines_; }

    // --- Reporting -------------------------------------------------------------------------

    // The text of message `number` with `argument` in its places, in the system language.
    std::string formatMessage(int number, std::string_view argument) const;

    // The one way every message, warning, fatal end and log note of the library goes. Run-time
    // messages of worker threads end here too, and lines are sent one at a time.
    void send(Severity severity, const Message& message, Where where = std::nullopt);

    // Short forms of send, kept for their many callers.
    // An error under the current context path.
    void report(std::string_view argument, int number) { send(Severity::Error, {number, argument}); }
    void reportWithDetail(std::string_view argument, int number, const char* detail);
    // An error under `context`. Answers 0.
    int sendMessage(std::string_view text, std::string_view context, int number) {
        send(Severity::Error, {number, text}, context);
        return 0;
    }
    void reportWide(std::u16string_view argument, std::string_view context, int number) {
        send(Severity::Error, {number, argument}, context);
    }
    void reportCompiler(std::string_view argument, std::string_view context, int number) {
        send(Severity::Compiler, {number, argument}, context);
    }
    void reportFileError(std::string_view argument, std::string_view context, int number) {
        send(Severity::Fatal, {number, argument}, context);
    }
    // The line of a run-time message, which its box has shown already: as sendMessage with a free
    // text and the default context, but never repeated on standard error. Only an error counts: a
    // question or a note the user was shown would otherwise make a clean run end as a failed one.
    void sendShownMessage(std::string_view text, bool isError);

private:
    // Sends one line, unless the same line went out before.
    // `shown`: the person has seen the message already.
    void emit(int category, std::string_view context, std::string_view message, bool shown = false,
              bool counts = true);
    void keepWarningForLog(const std::string& message);
    void writeNote(Severity severity, const Message& message);

    // Guards the context and the sent lines: the import changes the context on the UI thread while
    // a worker's run-time message reads it.
    mutable std::mutex mutex_;
    std::optional<std::string> sourceName_;
    std::string modelFileName_;
    std::vector<std::string> context_{"SDL"};
    std::vector<std::string> sentLines_;
    std::unordered_set<std::string> sentSet_;
    std::string baseText_;
    std::size_t baseDepth_ = 0;
    bool debugIdReported_ = false;
    bool editContext_ = false;
    int errorCount_ = 0;
    bool showErrors_ = false;

    int16_t systemLanguage_ = 0;
    int16_t warningLevel_ = 1;
    std::string defaultContext_;
    bool operated_ = false;
    FatalErrorReporter fatalErrorReporter_;
    std::shared_ptr<ErrorLineSink> lineSink_;
};

// The current run's error handler.
ErrHandler& errHandler();
