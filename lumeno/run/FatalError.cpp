#include "lumeno/run/FatalError.h"

#include "fundel/Fundel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

struct FatalFormat {
    int16_t code;
    std::string_view format;
};

// Every code the library ends a run with has its row, so that the end always says what went wrong.
constexpr std::array<FatalFormat, 20> fatalFormats{{
    {-105, "Import: unexpected expression (%s)"},
    // The text is the whole message: a free text of its caller's.
    {-100, "%s"},
    // The error handler's file errors come formatted from their numbered text.
    {-39, "%s"},
    // The version check's texts are whole messages too.
    {-38, "%s"},
    {-32, "getFile: couldn't open \"%s\""},
    {-31, "ExportFile: couldn't open \"%s\" for Export"},
    {-30, "File %s undefined\n"},
    {-29, "Condstack is full"},
    {-28, "Elementname \"%s\" is too long"},
    {-27, "missing Bitmap \"%s\""},
    {-24, "Error in Formula: %s"},
    {-23, "too many Constants in Formula: %s"},
    {-22, "too many Element references in Formula: %s"},
    {-21, "Formula too long: %s"},
    {-20, "undefined VisMNumDef \"%s\""},
    {-19, "undefined VisBinIcon \"%s\""},
    {-16, "unbound Element \"%s\" in Formula"},
    {-13, "undefined Picture \"%s\""},
    {-12, "missing Element \"%s\""},
    {-11, "undefined Device \"%s\""},
}};

constexpr int32_t fatalRuntimeMessage = 10028;
constexpr int quitExitCode = 1;

} // namespace

void requestQuit(int exitCode) {
    {
        QuitState& s = quitState();
        std::lock_guard lock(s.mutex);
        s.requested = exitCode;
    }
    lumenoHost().requestQuit(exitCode);
}

std::optional<std::string_view> fatalFormat(int16_t code) {
    const auto it =
        std::find_if(fatalFormats.begin(), fatalFormats.end(), [code](const FatalFormat& f) { return f.code == code; });
    if (it == fatalFormats.end()) {
        return std::nullopt;
    }
    return it->format;
}

std::string formatFatalError(int16_t code, const std::string& text) {
    const std::optional<std::string_view> found = fatalFormat(code);
    if (!found) {
        return text;
    }
    // Filled by hand rather than by printf: the text comes from the model and may hold "%".
    const std::string_view format = *found;
    const std::size_t place = format.find("%s");
    if (place == std::string_view::npos) {
        return std::string(format);
    }
    return std::string(format.substr(0, place)) + text + std::string(format.substr(place + 2));
}

void reportFatalError(int16_t code, const std::string& text, std::string context, bool endProcess) {
    // A model-check number ends the run with its own text, in the project's language, so that the
    // log, the modelling tool and the operator read what went wrong rather than the bare argument.
    reportFatalMessage(code >= 0 ? errHandler().formatMessage(code, text) : formatFatalError(code, text),
                       std::move(context), endProcess);
}

void reportFatalMessage(std::string message, std::string context, bool endProcess) {
    // The line below that reports the message is its one entry in the log.
    errHandler().send(ErrHandler::Severity::LastMessage, message.ends_with('\n') ? message : message + "\r\n");
    if (isExportMode()) {
        if (context.empty() || context == " ") {
            context = systemSettings().settingsContext;
        }
        // The modelling tool reads one message per line.
        if (message.size() > 2) {
            std::erase_if(message, [](char c) { return c == '\n' || c == '\r'; });
        }
        errHandler().sendMessage(message, context, ErrHandler::freeText);
    } else if (showRuntimeMessage(fatalRuntimeMessage, platform::windows1252ToUtf16(message), {}, 0) == 0) {
        // Another message's box is still open, so this one is not shown: the log holds it all the same.
        errHandler().send(ErrHandler::Severity::Log, message.ends_with('\n') ? message : message + "\r\n");
    }
    requestQuit(quitExitCode);
    if (endProcess) {
        FDCloseQuellanFile();
        std::_Exit(quitExitCode);
    }
}

void reportUnwrittenFile(const std::string& name) {
    constexpr int16_t fileNotOpened = -31;
    const OutputFailure failure = FDlastOutputFailure();
    // A file that was not made through the output files has no reason kept: its place is said.
    const bool known = failure.name == name && !failure.path.empty();
    const std::string path =
        platform::utf8ToWindows1252((known ? failure.path : FDgetOutputFolder() / platform::toOsPath(name)).string());
    std::string message = formatFatalError(fileNotOpened, name) + " (" + path;
    if (known && !failure.reason.empty()) {
        message += ": " + failure.reason;
    }
    reportFatalMessage(message + ")", path, false);
}

std::optional<int> requestedQuitCode() {
    QuitState& s = quitState();
    std::lock_guard lock(s.mutex);
    return s.requested;
}

void connectFatalErrorReporter() {
    errHandler().setFatalErrorReporter([](int code, const std::string& text, const std::string& context, bool exitNow) {
        reportFatalError(static_cast<int16_t>(code), text, context, exitNow);
    });
}

QuitState& quitState() {
    return RunBinding<QuitState>::current();
}
