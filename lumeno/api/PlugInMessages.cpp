/*
 * Passes runtime messages, error reports and a few display switches on to the message functions,
 * the error handler and the host state. Message calls go straight through to the numbered-message
 * functions, while error reports and their count go through errHandler(). The logic added here is
 * small: null texts become empty ones, one question can be answered without being shown, and the
 * error count is held within a short. No state is kept here.
 */
#include "interfaces/PlugInMessages.h"

#include "lumeno/api/PlugInRun.h"
#include "lumeno/import/Factory.h"
#include "lumeno/plugin/HostObjects.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include <algorithm>
#include <limits>

namespace {

std::u16string_view textOrEmpty(const char16_t* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

constexpr int32_t questionSaveOnExit = 30018;
constexpr int answerNo = 7;

} // namespace

void piRuntimeMessage(int32_t number) {
    showRuntimeMessageNr(number);
}

// The save-on-exit question is answered with 7 and never shown while getRuntimeMessageNS() gives
// 1. Otherwise the message function decides.
int piRuntimeMessage(int32_t number, int32_t style) {
    if (number == questionSaveOnExit && getRuntimeMessageNS() == 1) {
        return answerNo;
    }
    return showRuntimeMessageStyle(number, style);
}

void piRuntimeMessage(int32_t number, const char* text) {
    showRuntimeMessageText(number, text ? std::string_view(text) : std::string_view());
}

void piRuntimeMessage(int32_t number, const char16_t* text) {
    showRuntimeMessageWide(number, textOrEmpty(text));
}

void piRuntimeNotice(int32_t number, const char* text) {
    showRuntimeNotice(number, text ? std::string_view(text) : std::string_view());
}

int piGetMessageText(int32_t number, std::u16string& text, const char16_t* extra1, const char16_t* extra2) {
    return getRuntimeMessageText(number, text, textOrEmpty(extra1), textOrEmpty(extra2));
}

std::string piGetVisText(short n) {
    return getNumberedVisText(n);
}

void piErrorHSendMessage(std::string text, std::string context, short number, short category) {
    errHandler().send(ErrHandler::severityOf(category), {number, text}, context);
}

short piGetErrorNr() {
    // The count only grows; past the range of the answer it stays "many", never wraps to none.
    const int count = errHandler().getErrorCount();
    // A count of 40000 is answered as 32767; a bare cast would give -25536.
    return static_cast<short>(std::min(count, static_cast<int>(std::numeric_limits<short>::max())));
}

void piSetRuntimeMessageBox(RuntimeMessageBox* box) {
    setRuntimeMessageBox(box);
}

void piShowErrorsOnStandardError(bool on) {
    errHandler().setShowErrorsOnStandardError(on);
}

void piMessagesWithoutModel() {
    errHandler().setOperated(true);
}

void piShowProgressWindow(bool on) {
    hostInterfaces().progressWindow = on;
    // The toolkit goes away after this: a window still shown must go first.
    if (!on) {
        // exists() is asked before current(), and the factory before its progress window, so
        // switching off without a run only clears the flag.
        if (PlugInRun::exists() && PlugInRun::current().factory) {
            PlugInRun::current().factory->progress().close();
        }
    }
}
