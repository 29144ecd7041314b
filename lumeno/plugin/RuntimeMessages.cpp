/*
 * Turns a message number into a box for the operator and a report to the error handler. The
 * functions that show a message all end in showMessage, which claims the run's single box slot,
 * classifies the number, composes the text, asks heardAlready whether to stay quiet, shows the box
 * and then reports the text. The text getters share the classification and composition but leave
 * the slot, the list of raises and the error handler alone. Box, project title and raises are kept
 * in the current run's RuntimeMessageState.
 */
#include "lumeno/plugin/RuntimeMessages.h"

#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/Placeholders.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Clock.h"
#include "platform/Codec.h"

#include <algorithm>

namespace {

constexpr int32_t styleTopMost = 0x40000;

// Break marks are replaced before the extras go in, so a backslash and n inside an extra, as in a
// path C:\new, are not taken for a line break here. With an empty extra1 the text comes back with
// its placeholders unfilled, whatever extra2 holds.
std::u16string composeText(const std::string& key, std::u16string_view extra1, std::u16string_view extra2) {
    std::u16string stored = dlgTexts().getText(key);
    // The table writes a line break as the two characters backslash and n.
    std::u16string text;
    text.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The bound check keeps a lone backslash at the very end of the text as it is.
        if (stored[i] == u'\\' && i + 1 < stored.size() && stored[i + 1] == u'n') {
            text += u'\n';
            ++i;
        } else {
            text += stored[i];
        }
    }
    if (extra1.empty()) {
        return text;
    }
    return fillPlaceholders<char16_t>(text, {extra1, extra2}, "s");
}

// A box's title: the kind's word of the dialog text table in the current language (the English
// word where the table lacks it) and the message's number.
std::u16string numberedTitle(std::string_view key, std::u16string_view fallback, int32_t number) {
    std::u16string word = dlgTexts().getText(key);
    if (word.empty()) {
        word = fallback;
    }
    return word + u" " + platform::windows1252ToUtf16(std::to_string(number));
}

} // namespace

// Each limit belongs to the lower kind: 20000 gives ERROR0, 20001 WARNING1, 30000 WARNING0 and
// 30018 INFO18. The key takes the remainder, but the title of an error or warning shows the whole
// number, such as "Error 10023" where the table lacks the word.
RuntimeMessageClass classifyRuntimeMessage(int32_t number) {
    const int32_t rest = number % 10000;
    if (number <= 20000) {
        return {RuntimeMessageKind::Error, "ERROR" + std::to_string(rest), numberedTitle("Fehler", u"Error", number)};
    }
    if (number <= 30000) {
        return {RuntimeMessageKind::Warning, "WARNING" + std::to_string(rest),
                numberedTitle("Warnung", u"Warning", number)};
    }
    std::u16string title;
    if (const auto& projectTitle = runtimeMessageState().projectTitle) {
        // Heads the box with the first line of the project title; without a line break find gives
        // npos and substr keeps the whole title.
        title = platform::windows1252ToUtf16(projectTitle->substr(0, projectTitle->find("\r\n")));
    }
    return {RuntimeMessageKind::Information, "INFO" + std::to_string(rest), title};
}

// The box is kept as a bare pointer, so it must outlive its use here or be replaced by null first.
void setRuntimeMessageBox(RuntimeMessageBox* box) {
    runtimeMessageState().box = box;
}

void setRuntimeMessageProjectTitle(std::optional<std::string> title) {
    runtimeMessageState().projectTitle = std::move(title);
}

void setRuntimeMessageNS(int16_t ns) {
    runtimeMessageState().ns = ns;
}

int16_t getRuntimeMessageNS() {
    return runtimeMessageState().ns;
}

namespace {

// Whether the once-rule keeps the message from the screen; notes the raise either way.
bool heardAlready(RuntimeMessageState& s, const void* cause, int32_t number, const std::u16string& text,
                  const std::u16string& title) {
    const uint32_t now = platform::clock().tickCount();
    bool quiet = s.box && s.box->stands(text, title);
    // Without a cause no raise is noted; only a box still standing keeps the message back.
    if (!cause) {
        return quiet;
    }
    const auto same = std::find_if(s.raised.begin(), s.raised.end(), [&](const RuntimeMessageState::Raised& r) {
        return r.cause == cause && r.number == number && r.text == text;
    });
    if (same != s.raised.end()) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it is 32. Quiet raises move the time on too, so of raises at 0, 2000 and 4000 only the
        // first is shown, and one at 7000 is shown again because 3000 is not below the limit.
        quiet = quiet || now - same->at < sameCauseQuietMs;
        same->at = now;
        return quiet;
    }
    // Causes come and go with views and models: those long quiet are forgotten.
    std::erase_if(s.raised, [now](const RuntimeMessageState::Raised& r) { return now - r.at >= sameCauseQuietMs; });
    s.raised.push_back({cause, number, text, now});
    return quiet;
}

int showMessage(const void* cause, int32_t number, std::u16string_view extra1, std::u16string_view extra2,
                int32_t style) {
    RuntimeMessageState& s = runtimeMessageState();
    uint16_t noneOpen = 0;
    // The exchange turns 0 into 1 in one step, so of two threads raising at once one goes on and
    // the other answers 0. The slot also guards the list of raises, which heardAlready changes
    // without a lock, so each return below must first store 0 again. A message dropped here is not
    // noted as a raise.
    if (!s.openBoxes.compare_exchange_strong(noneOpen, 1)) {
        return 0;
    }
    if (style == 0) {
        style = styleTopMost;
    }
    const RuntimeMessageClass message = classifyRuntimeMessage(number);
    const std::u16string text = composeText(message.key, extra1, extra2);
    // Comes after the text and title are composed, because a standing box and an earlier raise are
    // recognised by them.
    if (heardAlready(s, cause, number, text, message.title)) {
        s.openBoxes.store(0);
        return 0;
    }
    // The line sent below is the message's entry in the log, so the headless box does not log it too.
    const int answer =
        s.box ? s.box->show(text, message.title, style) : s.headless.showWithoutLog(text, message.title, style);
    // The slot is freed before the error handler is called, so a message raised during that call
    // is not dropped on account of this one.
    s.openBoxes.store(0);
    errHandler().sendShownMessage(platform::utf16ToWindows1252(text), message.kind == RuntimeMessageKind::Error);
    return answer;
}

} // namespace

int showRuntimeMessage(int32_t number, std::u16string_view extra1, std::u16string_view extra2, int32_t style) {
    return showMessage(nullptr, number, extra1, extra2, style);
}

// Passes no extras, so a placeholder in the text would be shown as the table has it.
int showRuntimeMessageFrom(const void* cause, int32_t number, int32_t style) {
    return showMessage(cause, number, {}, {}, style);
}

int showRuntimeMessageNr(int32_t number) {
    return showRuntimeMessage(number, {}, {}, 0);
}

int showRuntimeMessageStyle(int32_t number, int32_t style) {
    return showRuntimeMessage(number, {}, {}, style);
}

void showRuntimeMessageText(int32_t number, std::string_view extra) {
    showRuntimeMessage(number, platform::windows1252ToUtf16(extra), {}, 0);
}

void showRuntimeNotice(int32_t number, std::string_view extra) {
    // The top-most flag is named here because showMessage supplies it only for a style of 0.
    showRuntimeMessage(number, platform::windows1252ToUtf16(extra), {}, styleTopMost | styleNotice);
}

int showRuntimeMessageWide(int32_t number, std::u16string_view extra) {
    return showRuntimeMessage(number, extra, {}, 0);
}

// The reference goes in as extra1 and the element as extra2, the reverse of the parameter order;
// an empty referenceText therefore leaves both unfilled.
void reportMessage10023(std::string_view elementText, std::string_view referenceText) {
    showRuntimeMessage(10023, platform::windows1252ToUtf16(referenceText), platform::windows1252ToUtf16(elementText),
                       0);
}

int getRuntimeMessageText(int32_t number, std::u16string& text, std::u16string_view extra1,
                          std::u16string_view extra2) {
    text = composeText(classifyRuntimeMessage(number).key, extra1, extra2);
    return 0;
}

int getRuntimeMessageTextA(int32_t number, std::string& text, std::string_view extra1, std::string_view extra2) {
    std::u16string wide;
    getRuntimeMessageText(number, wide, platform::windows1252ToUtf16(extra1), platform::windows1252ToUtf16(extra2));
    text = platform::utf16ToWindows1252(wide);
    return 0;
}

std::string getNumberedText(int n, int32_t language) {
    if (n > 41) {
        return "Text fehlt";
    }
    return platform::utf16ToWindows1252(dlgTexts().getText("TEXT" + std::to_string(n + 1), language));
}

std::string getDialogTextIn(std::string_view key, int32_t language, std::string_view absent) {
    const std::u16string text = dlgTexts().getText(key, language);
    // An empty text counts as a missing one.
    return text.empty() ? std::string(absent) : platform::utf16ToWindows1252(text);
}

std::string getNumberedVisText(int n) {
    return getNumberedText(n, dialogLanguage());
}

RuntimeMessageState& runtimeMessageState() {
    return RunBinding<RuntimeMessageState>::current();
}
