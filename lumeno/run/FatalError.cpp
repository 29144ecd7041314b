#include "lumeno/run/FatalError.h"

#include "fundel/Fundel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/RuntimeMessages.h"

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

constexpr std::array<FatalFormat, 12> fatalFormats{{
    {-105, "Import: unexpected expression (%s)"},
    {-32, "getFile: couldn't open \"%s\""},
    {-31, "ExportFile: couldn't open \"%s\" for Export"},
    {-30, "File %s undefined\n"},
    {-29, "Condstack is full"},
    {-28, "Elementname \"%s\" is too long"},
    {-27, "missing Bitmap \"%s\""},
    {-24, "Error in Formula: %s"},
    {-19, "undefined VisBinIcon \"%s\""},
    {-13, "undefined Picture \"%s\""},
    {-12, "missing Element \"%s\""},
    {-11, "undefined Device \"%s\""},
}};

constexpr int32_t fatalRuntimeMessage = 10028;
constexpr int quitExitCode = 1;

void requestQuit(int exitCode) {
    {
        QuitState& s = quitState();
        std::lock_guard lock(s.mutex);
        s.requested = exitCode;
    }
    lumenoHost().requestQuit(exitCode);
}

} // namespace

std::string formatFatalError(int16_t code, const std::string& text) {
    const auto it =
        std::find_if(fatalFormats.begin(), fatalFormats.end(), [code](const FatalFormat& f) { return f.code == code; });
    if (it == fatalFormats.end()) {
        return text;
    }
    // Filled by hand rather than by printf: the text comes from the model and may hold "%".
    const std::string_view format = it->format;
    const std::size_t place = format.find("%s");
    if (place == std::string_view::npos) {
        return std::string(format);
    }
    return std::string(format.substr(0, place)) + text + std::string(format.substr(place + 2));
}

void reportFatalError(int16_t code, const std::string& text, std::string context, bool endProcess) {
    reportFatalMessage(code, formatFatalError(code, text), std::move(context), endProcess);
}

void reportFatalMessage(int16_t code, std::string message, std::string context, bool endProcess) {
    errHandler().send(ErrHandler::Severity::LastLogLine, message.ends_with('\n') ? message : message + "\r\n");
    if (isExportMode()) {
        if (context.empty() || context == " ") {
            context = systemSettings().settingsContext;
        }
        const int number = code < 0 ? ErrHandler::freeText : code;
        // The modelling tool reads one message per line.
        if (message.size() > 2) {
            std::erase_if(message, [](char c) { return c == '\n' || c == '\r'; });
        }
        errHandler().sendMessage(message, context, number);
    } else {
        showRuntimeMessageText(fatalRuntimeMessage, message);
    }
    requestQuit(quitExitCode);
    if (endProcess) {
        FDCloseQuellanFile();
        std::_Exit(quitExitCode);
    }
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
