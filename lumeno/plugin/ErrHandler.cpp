/*
 * Builds tab-separated report lines of category tag, place and text, and routes them by severity.
 * send() passes log notes through writeNote() to the sink without a place. Other reports get their
 * text from formatMessage() and by default their place from the context stack; emit() then drops
 * repeats, hands the line to the sink and counts errors. Code walking the model must push and pop
 * the stack in matching pairs. The stack and the sink are used under one non-recursive mutex,
 * which getContextPath() takes itself, so a place must be worked out before locking.
 */
#include "lumeno/plugin/ErrHandler.h"

#include "lumeno/plugin/ErrorTexts.h"
#include "lumeno/plugin/Placeholders.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Codec.h"

#include <mutex>

namespace {

constexpr std::string_view tagCommon = "[COMMON]\t";
constexpr std::string_view tagWarning = "[COMMON.WARN]\t";
constexpr std::string_view tagCompiler = "[COMPILER]\t";

constexpr int codeFileError = -39;

std::string_view categoryTag(int category) {
    switch (category) {
    case ErrHandler::Common:
        return tagCommon;
    case ErrHandler::Warning:
        return tagWarning;
    default:
        return tagCompiler;
    }
}

} // namespace

ErrHandler::ErrHandler() : lineSink_(std::make_shared<FundelLineSink>()) {}

void ErrHandler::setFatalErrorReporter(FatalErrorReporter reporter) {
    fatalErrorReporter_ = std::move(reporter);
}

void ErrHandler::setLineSink(std::shared_ptr<ErrorLineSink> sink) {
    const std::lock_guard lock(mutex_);
    lineSink_ = sink ? std::move(sink) : std::make_shared<FundelLineSink>();
}

void ErrHandler::setShowErrorsOnStandardError(bool on) {
    const std::lock_guard lock(mutex_);
    showErrors_ = on;
}

void ErrHandler::sendShownMessage(std::string_view text, bool isError) {
    if (operated_) {
        // The box was the message: the log keeps it, but it is no finding of the model for the
        // modelling tool, and the place the import read last has nothing to do with it.
        std::string line(categoryTag(Common));
        // The tag already ends in a tab, so this second one leaves the place column empty.
        line += '\t';
        line += formatMessage(freeText, text);
        line += "\r\n";
        const std::lock_guard lock(mutex_);
        lineSink_->addToLog(line);
        if (isError) {
            // This path does not consult sentSet_, so an error shown twice is logged and counted
            // twice.
            ++errorCount_;
        }
        return;
    }
    // The empty context makes emit() choose the default context, or the current path when there is
    // none.
    emit(Common, "", formatMessage(freeText, text), true, isError);
}

void ErrHandler::setSourceName(std::optional<std::string> name) {
    const std::lock_guard lock(mutex_);
    sourceName_ = std::move(name);
}

void ErrHandler::setModelFileName(std::string name) {
    const std::lock_guard lock(mutex_);
    modelFileName_ = std::move(name);
}

void ErrHandler::pushContext(std::string_view text) {
    const std::lock_guard lock(mutex_);
    context_.emplace_back(text);
}

void ErrHandler::pushAttribute(std::string_view name, std::string_view value) {
    // Reported before the push, so the line names the enclosing element, and before the lock,
    // because building that place takes the mutex. The flag is set first and never reset, which
    // keeps it to one report.
    if (name == "DID" && value.empty() && !debugIdReported_) {
        debugIdReported_ = true;
        report("DID", 73);
    }
    std::string element(name);
    element += ' ';
    element += value;
    const std::lock_guard lock(mutex_);
    context_.push_back(std::move(element));
}

void ErrHandler::pushNumber(int16_t number) {
    const std::lock_guard lock(mutex_);
    context_.push_back(std::to_string(number));
}

void ErrHandler::popContext() {
    const std::lock_guard lock(mutex_);
    // A pop on an empty stack is ignored.
    if (!context_.empty()) {
        context_.pop_back();
    }
}

void ErrHandler::setContextBase(std::string_view text) {
    const std::lock_guard lock(mutex_);
    // Entries already on the stack are hidden, not removed: with "SDL" and "A" pushed, a base "X/"
    // and a later push of "B" give "X/B/". The text must bring its own trailing slash. On an empty
    // stack the depth is 0, which getContextPath() reads as no base.
    baseDepth_ = context_.size();
    baseText_ = text;
}

void ErrHandler::clearContextBase() {
    const std::lock_guard lock(mutex_);
    baseDepth_ = 0;
    baseText_.clear();
}

ErrHandler::PlaceScope::PlaceScope(ErrHandler& handler, std::string_view path) : handler_(handler) {
    {
        // The lock ends with this block because pushContext() and setContextBase() take the same
        // mutex.
        const std::lock_guard lock(handler_.mutex_);
        baseDepth_ = handler_.baseDepth_;
        baseText_ = handler_.baseText_;
    }
    // The base stands for the contexts below it, so one is pushed for it to stand for.
    handler_.pushContext("");
    handler_.setContextBase(path);
}

ErrHandler::PlaceScope::~PlaceScope() {
    // Takes off the empty entry of the constructor, so whatever was pushed during the scope must
    // have been popped by now.
    handler_.popContext();
    const std::lock_guard lock(handler_.mutex_);
    handler_.baseDepth_ = baseDepth_;
    handler_.baseText_ = baseText_;
}

std::string ErrHandler::getContextPath() const {
    const std::lock_guard lock(mutex_);
    std::string path;
    std::size_t from = 0;
    // A set source name wins even when it is empty. The view points into the members and holds
    // only under the lock.
    const std::string_view source = sourceName_              ? std::string_view(*sourceName_)
                                    : modelFileName_.empty() ? "???"
                                                             : std::string_view(modelFileName_);
    // The import asks for the path of each element it reads: one allocation each, not one for
    // every part appended.
    std::size_t length = baseDepth_ > 0 ? baseText_.size() : source.size() + 1;
    for (std::size_t i = baseDepth_; i < context_.size(); ++i) {
        length += context_[i].size() + 1;
    }
    path.reserve(length);
    if (baseDepth_ > 0) {
        path = baseText_;
        from = baseDepth_;
    } else {
        // Source "m.xml" with "SDL" and "ID 5" pushed gives "m.xml", a tab and "SDL/ID 5/".
        path = source;
        path += '\t';
    }
    for (std::size_t i = from; i < context_.size(); ++i) {
        path += context_[i];
        path += '/';
    }
    return path;
}

void ErrHandler::appendMarker(std::string& text) const {
    text += "@@@";
    text += getContextPath();
    text += "@@@";
}

std::string ErrHandler::formatMessage(int number, std::string_view argument) const {
    // Callers may pass the free-text number as -100, which becomes 65436 here. That value has the
    // top bit set too, so it must be tested before the check that gives other such numbers, for
    // example -1, an empty text.
    const auto row = static_cast<uint16_t>(number);
    if (row == freeText) {
        return std::string(argument);
    }
    if (row & 0x8000) {
        return {};
    }
    if (row >= errorTextCount) {
        // No caller should get here; the line still says what was meant and where.
        const std::string text = (systemLanguage_ == 0 ? "Unbekannte Meldungsnummer " : "Unknown message number ") +
                                 std::to_string(row) + ": ";
        return text + std::string(argument);
    }
    const ErrorText& text = errorText(row);
    return fillPlaceholders<char>(systemLanguage_ == 0 ? text.german : text.english, {argument}, "sd");
}

ErrHandler::Severity ErrHandler::severityOf(int category) {
    switch (category) {
    case Common:
        return Severity::Error;
    case Warning:
        return Severity::Warning;
    default:
        return Severity::Compiler;
    }
}

void ErrHandler::send(Severity severity, const Message& message, Where where) {
    if (severity == Severity::Log || severity == Severity::LogAtEnd || severity == Severity::LastLogLine ||
        severity == Severity::LastMessage) {
        writeNote(severity, message);
        return;
    }
    // Declared outside the branch because `argument` views it until the text is formatted.
    std::string narrowed;
    std::string_view argument = message.argument;
    if (message.wide) {
        narrowed = platform::utf16ToWindows1252(message.wideArgument);
        argument = narrowed;
    }
    std::string text = formatMessage(message.number, argument);
    // A place given as empty stays empty here and is filled in by emit(); a missing one becomes
    // the current path, so the default context is not used for it.
    const std::string context = where ? std::string(*where) : getContextPath();
    switch (severity) {
    case Severity::Error:
        emit(Common, context, text);
        return;
    case Severity::Compiler:
        emit(Compiler, context, text);
        return;
    case Severity::Warning:
        // Prefixed before the level is tested, so the entry kept for the log carries it as well.
        text = "w: " + text;
        if (warningLevel_ == 0) {
            keepWarningForLog(text);
            return;
        }
        emit(Warning, context, text);
        return;
    case Severity::Fatal:
        if (!fatalErrorReporter_) {
            // The library does not end the process on its own: without the run's reporter the file
            // is one more counted error, and the run decides what follows.
            emit(Common, context, text);
            return;
        }
        // This bypasses emit(): the handler neither counts the report nor remembers its line.
        fatalErrorReporter_(codeFileError, text, context, true);
        return;
    default:
        return;
    }
}

void ErrHandler::keepWarningForLog(const std::string& message) {
    // The line breaks on both sides delimit the entry. The sink's default lookup is a substring
    // search, and without them "w: A" would count as kept once "w: AB" was.
    const std::string entry = "\r\n" + message + "\r\n";
    const std::lock_guard lock(mutex_);
    if (!lineSink_->isKeptForLog(entry)) {
        lineSink_->keepForLog(entry);
    }
}

void ErrHandler::writeNote(Severity severity, const Message& message) {
    if (message.wide && message.number == freeText && severity == Severity::Log) {
        // Written at once, a wide note keeps every character (a project folder's name may hold any).
        const std::lock_guard lock(mutex_);
        lineSink_->writeToLog(message.wideArgument);
        return;
    }
    const std::string text = formatMessage(
        message.number, message.wide ? platform::utf16ToWindows1252(message.wideArgument) : message.argument);
    const std::lock_guard lock(mutex_);
    switch (severity) {
    case Severity::LogAtEnd:
        lineSink_->keepForLog(text);
        return;
    case Severity::LastLogLine:
        lineSink_->writeLastLogLine(text);
        return;
    case Severity::LastMessage:
        lineSink_->keepLastMessage(text);
        return;
    default:
        lineSink_->writeToLog(text);
        return;
    }
}

void ErrHandler::reportWithDetail(std::string_view argument, int number, const char* detail) {
    std::string message = formatMessage(number, argument);
    if (detail) {
        message += " (";
        message += detail;
        message += ')';
    }
    // Goes out as a free text, so the finished message is not looked up or filled a second time.
    send(Severity::Error, message);
}

void ErrHandler::emit(int category, std::string_view context, std::string_view message, bool shown, bool counts) {
    std::string line(categoryTag(category));
    // Offsets rather than a view, since appending to the line may move its characters.
    const std::size_t placeAt = line.size();
    if (!context.empty()) {
        line += context;
    } else if (!defaultContext_.empty()) {
        line += defaultContext_;
    } else {
        line += getContextPath();
    }
    const std::size_t placeEnd = line.size();
    line += '\t';
    line += message;
    line += "\r\n";
    const std::lock_guard lock(mutex_);
    // The whole line is the key: the same text at another place or in another category still goes
    // out, while an exact repeat is neither logged nor counted.
    if (!sentSet_.insert(line).second) {
        return;
    }
    // The sink runs with the mutex held, so it must not call back into methods of this handler
    // that lock.
    lineSink_->sendToModellingTool(line);
    lineSink_->addToLog(line);
    if (showErrors_ && !shown && category != Warning) {
        lineSink_->showOnStandardError(std::string_view(line).substr(placeAt, placeEnd - placeAt), message);
    }
    // Moved last, after the sink calls that read it; sentSet_ holds its own copy.
    sentLines_.push_back(std::move(line));
    if (category != Warning && counts) {
        ++errorCount_;
    }
}

int ErrHandler::getErrorCount() const {
    const std::lock_guard lock(mutex_);
    return errorCount_;
}

ErrHandler& errHandler() {
    return RunBinding<ErrHandler>::current();
}
