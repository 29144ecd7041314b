/*
 * Fills a call table with the HTML exports under their own names. Exports whose arguments
 * WordReader can read from words are wrapped by exportCall, while those that write into a string
 * or buffer of the caller, or that return text, get a handler of their own here. Such a handler
 * checks the number of words, holds the buffer for the length of the call, and gives back UTF-8
 * text in a CallAnswer.
 */
#include "HtmlCalls.h"

#include "ExportCall.h"

#include "interfaces/PagoraHtml.h"
#include "pagora/ModelSettings.h"
#include "platform/Codec.h"

#include <limits>
#include <string>

namespace {

CallAnswer timeText(const CallWords& words) {
    expectWords(words, 0);
    std::string text;
    // The export returns a double and writes the text as well. The cast in the answer drops the
    // fraction, so 12.9 prints as 12, where std::to_string of the double itself would print
    // 12.900000.
    const double value = html_getTimeText(text);
    return {std::to_string(static_cast<long>(value)), platform::windows1252ToUtf8(text)};
}

CallAnswer dateText(const CallWords& words) {
    expectWords(words, 0);
    std::string text;
    html_getDateText(text);
    // The dash fills the place of the result, so the text still comes second in the answer.
    return {"-", platform::windows1252ToUtf8(text)};
}

CallAnswer closePage(const CallWords& words) {
    expectWords(words, 0);
    std::string tag;
    html_closepage(tag);
    return {"-", platform::windows1252ToUtf8(tag)};
}

CallAnswer messText(const CallWords& words) {
    expectWords(words, 1);
    const int32_t number = intWord(words, 0);
    // The same check that WordReader makes for a narrow integer, needed here because this handler
    // reads the word itself. Without it the cast below would turn 40000 into -25536 and ask for
    // another message.
    if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max()) {
        throw CallWordError("word 1 is out of range");
    }
    // The initializer sets all 256 characters to zero, so the answer is an empty text if the
    // export writes nothing. `text` must stay an array, as sizeof gives the export the buffer's
    // size.
    char text[256] = "";
    html_getMessText(static_cast<int16_t>(number), text, sizeof text);
    return {"-", platform::windows1252ToUtf8(text)};
}

CallAnswer controlCharacters(const CallWords& words) {
    expectWords(words, 1);
    // The converted text is the result itself, so it goes first and the out part stays empty.
    return {platform::utf16ToUtf8(html_steuerzeichen2html(platform::utf8ToUtf16(textWord(words, 0)))), {}};
}

} // namespace

void registerHtmlCalls(CallTable& table) {
    // exportCall takes the number and types of the words from the function's signature, so a
    // changed signature changes what an input line must hold without an edit here.
    table.add("AddMainTitle", exportCall(AddMainTitle));
    table.add("AddVersion", exportCall(AddVersion));
    table.add("setEHMI", exportCall(setEHMI));
    table.add("setUnicode", exportCall(setUnicode));
    table.add("html_setDokuLang", exportCall(html_setDokuLang));
    table.add("html_ExportHtml", exportCall(html_ExportHtml));
    table.add("html_setDokumentationstyp", exportCall(html_setDokumentationstyp));
    table.add("html_writepar", exportCall(html_writepar));
    table.add("html_delete", exportCall(html_delete));
    table.add("html_write", exportCall(html_write));
    table.add("html_writeass", exportCall(html_writeass));
    table.add("html_writeactionW", exportCall(html_writeactionW));
    table.add("html_writepage", exportCall(html_writepage));
    table.add("html_writeallgData", exportCall(html_writeallgData));
    table.add("writeVisMenuAll", exportCall(writeVisMenuAll));
    // The cast names one signature, from which exportCall deduces the result and argument types.
    // An overloaded name alone would leave them open.
    table.add("html_writeoverview", exportCall(static_cast<void (*)(const char16_t*)>(html_writeoverview)));
    table.add("html_writeoverviewlistlink", exportCall(html_writeoverviewlistlink));
    table.add("html_writeoverviewlink", exportCall(html_writeoverviewlink));
    table.add("html_overviewup", exportCall(html_overviewup));
    table.add("html_overviewdown", exportCall(html_overviewdown));
    table.add("html_writeMaskoverview", exportCall(static_cast<void (*)(const char16_t*)>(html_writeMaskoverview)));
    table.add("html_openModul", exportCall(html_openModul));
    table.add("html_jpg2Modul", exportCall(html_jpg2Modul));
    table.add("html_closeModul", exportCall(html_closeModul));
    table.add("html_openass", exportCall(html_openass));
    table.add("html_closeass", exportCall(html_closeass));
    table.add("html_AssToInhalt", exportCall(html_AssToInhalt));
    table.add("html_openpage", exportCall(html_openpage));
    table.add("html_PageLink", exportCall(html_PageLink));
    // Added without exportCall, since WordReader has no word for a string that the export fills.
    table.add("html_closepage", closePage);
    table.add("html_smTableTitle", exportCall(html_smTableTitle));
    table.add("html_smTableSection", exportCall(html_smTableSection));
    table.add("html_smTableEntry", exportCall(html_smTableEntry));
    table.add("beginSubstate", exportCall(beginSubstate));
    table.add("endSubstate", exportCall(endSubstate));
    table.add("html_smTableEnde", exportCall(html_smTableEnde));
    table.add("html_getTimeText", timeText);
    table.add("html_getDateText", dateText);
    table.add("html_getMessText", messText);
    table.add("html_ErrorExit", exportCall(html_ErrorExit));
    table.add("html_steuerzeichen2html", controlCharacters);
}
