// The exported functions of the HTML documentation writer and the small services that need no
// writer. Each forwards to the run's writer and does nothing without one.

#include "interfaces/PagoraHtml.h"

#include "pagora/display/LibraryCall.h"
#include "pagora/html/DocText.h"
#include "pagora/html/HtmlWriter.h"
#include "platform/Clock.h"
#include "platform/Codec.h"

#include <cstring>
#include <string_view>

namespace {

// Runs f on the run's writer and skips it when there is none. It hands no result back, so an
// export that returns one has to preset it, as html_openModul does.
template <typename F> void onWriter(F&& f) {
    guarded<void>([&](PagoraLibrary& library) {
        if (HtmlWriter* writer = library.html.writer.get()) {
            f(*writer);
        }
    });
}

// A string view must not be built from a null pointer, so null becomes an empty view; the writer
// cannot tell a null text from an empty one.
std::u16string_view wide(const char16_t* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

std::string_view narrow(const char* text) {
    return text ? std::string_view(text) : std::string_view();
}

// The whole text and its zero, or an empty text when they do not fit: a cut date or time would
// show a wrong one.
void copyOut(std::string_view text, char* out, int32_t size) {
    // With no buffer or no room, not even the closing zero can be stored. The test also keeps a
    // negative size from turning into a huge one in the cast below.
    if (!out || size <= 0) {
        return;
    }
    // Equal is already too long, because the zero needs a place: "12:34:56" has 8 characters and
    // fits a size of 9, while a size of 8 yields the empty text.
    if (text.size() >= static_cast<std::size_t>(size)) {
        out[0] = '\0';
        return;
    }
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

// The languages as the library starts with them while no run is bound.
int16_t dokuLanguage() {
    // Whether a run is bound is asked first, because the setting lives in the run; without one the
    // answer is 1, German.
    return pagoraLibraryBound() ? guarded<int16_t>([](PagoraLibrary& library) { return library.html.dokuLang; }) : 1;
}

// Messages follow the language in the run's files object, which is set apart from the
// documentation language above.
int16_t messageLanguage() {
    return pagoraLibraryBound() ? guarded<int16_t>([](PagoraLibrary& library) { return library.files.visLang; }) : 1;
}

// Decodes byte text by the run's mode: the bytes C3 A4 become one letter, a umlaut, in mode 2 and
// two separate Windows-1252 characters in any other mode.
std::u16string overviewText(const char* text) {
    const bool utf8 = guarded<bool>([](PagoraLibrary& library) { return library.html.unicodeMode == 2; });
    return utf8 ? platform::utf8ToUtf16(narrow(text)) : platform::windows1252ToUtf16(narrow(text));
}

} // namespace

extern "C" {

// The language is kept in the run, not in the writer, so it can be set before html_ExportHtml. It
// should be: the constructor already writes captions, and a later change affects only the captions
// fetched after it.
void html_setDokuLang(int16_t language) {
    guarded<void>([&](PagoraLibrary& library) { library.html.dokuLang = language; });
}

void html_ExportHtml(int16_t mode) {
    guarded<void>([&](PagoraLibrary& library) {
        // A set that is still open is finished first, so that no page of it is lost.
        if (library.html.writer) {
            // The failure count of the set finished here is dropped; a caller who wants it must
            // call html_delete before starting the next set.
            library.html.writer->finish();
            library.html.writer.reset();
        }
        // The constructor writes the start pages at once, so title, versions, language and the
        // embedded HMI setting must be in the run's state before this call.
        library.html.writer = std::make_unique<HtmlWriter>(library, mode);
    });
}

void html_setDokumentationstyp(int16_t type) {
    onWriter([&](HtmlWriter& writer) { writer.setDokuTyp(type); });
}

void html_writepar() {
    onWriter([](HtmlWriter& writer) { writer.writePar(); });
}

// Ends the set and returns how much went wrong; 0 means a whole set or no writer at all. Two
// failed files, an unreadable palette count of 1 and an unusable environ.def give 2 + 1 + 1 = 4.
int32_t html_delete() {
    return guarded<int32_t>([](PagoraLibrary& library) {
        if (!library.html.writer) {
            return 0;
        }
        // finish is called by hand because the destructor, which would also finish the set, cannot
        // return the count.
        const int32_t failed = library.html.writer->finish();
        library.html.writer.reset();
        // The set's pictures were drawn without the colours of a palette file that could not be
        // read, or its pages went elsewhere than an environ.def that could not be used meant: the
        // set is not whole.
        return failed + library.unreadablePalettes() + (library.files.environUnusable() ? 1 : 0);
    });
}

void html_writeass(const char16_t* text) {
    onWriter([&](HtmlWriter& writer) { writer.writeAss(wide(text)); });
}

void html_writeactionW(const char16_t* text) {
    onWriter([&](HtmlWriter& writer) { writer.writeActionText(wide(text)); });
}

void html_writepage(const char16_t* text) {
    onWriter([&](HtmlWriter& writer) { writer.writePageText(wide(text)); });
}

void html_writeallgData(const char16_t* text) {
    if (text) {
        onWriter([&](HtmlWriter& writer) { writer.writeAllgemein(wide(text)); });
    }
}

void writeVisMenuAll(const char16_t* text) {
    onWriter([&](HtmlWriter& writer) { writer.writeVisMenu(wide(text)); });
}

// Target and text enter the markup as they stand, so a literal ampersand in the text must already
// be an entity.
void html_writeoverviewlistlink(const char16_t* target, const char16_t* text) {
    onWriter([&](HtmlWriter& writer) {
        writer.writeOverview(u"<li><a href=\"" + std::u16string(wide(target)) + u"\">" + std::u16string(wide(text)) +
                             u"</a></li>\n");
    });
}

// The same link without a list item around it, for places outside a list.
void html_writeoverviewlink(const char16_t* target, const char16_t* text) {
    onWriter([&](HtmlWriter& writer) {
        writer.writeOverview(u"<a href=\"" + std::u16string(wide(target)) + u"\">" + std::u16string(wide(text)) +
                             u"</a>\n");
    });
}

// Opens a nested list inside the one the writer began with the page. Each call needs a matching
// html_overviewdown, or the writer's own closing of the outer list ends the wrong one.
void html_overviewup() {
    onWriter([](HtmlWriter& writer) { writer.writeOverview(u"<ul>\r\n"); });
}

void html_overviewdown() {
    onWriter([](HtmlWriter& writer) { writer.writeOverview(u"</ul>\r\n"); });
}

// Notes a file that was made for this set. The notes count only until the set is finished, when
// they are used to replace the pictures of an earlier run.
void html_fileWritten(int16_t folder, const char* relative) {
    onWriter([&](HtmlWriter& writer) { writer.noteWrittenFile(folder, narrow(relative)); });
}

void html_jpg2Modul(const char* name, int16_t width, int16_t height) {
    onWriter([&](HtmlWriter& writer) { writer.jpg2Modul(narrow(name), width, height); });
}

void html_closeModul() {
    onWriter([](HtmlWriter& writer) { writer.closeModul(); });
}

void html_openass(const char* file) {
    onWriter([&](HtmlWriter& writer) { writer.openAss(narrow(file)); });
}

void html_closeass() {
    onWriter([](HtmlWriter& writer) { writer.closeAss(); });
}

void html_openpage(const char16_t* file, const char16_t* title, const char16_t* modul, int16_t count) {
    onWriter([&](HtmlWriter& writer) { writer.openPage(wide(file), wide(title), wide(modul), count); });
}

void html_PageLink(const char16_t* target, const char16_t* text) {
    onWriter([&](HtmlWriter& writer) { writer.pageLink(wide(target), wide(text)); });
}

void html_closepage(char* tag, int32_t size) {
    onWriter([&](HtmlWriter& writer) {
        // The caller's buffer stays untouched when there is no writer or no display to picture, so
        // it should be preset; a tag that does not fit leaves an empty text.
        if (const std::optional<std::string> made = writer.closePage()) {
            copyOut(*made, tag, size);
        }
    });
}

void html_smTableTitle(const char* title) {
    onWriter([&](HtmlWriter& writer) { writer.smTableTitle(narrow(title)); });
}

void html_smTableSection(const char* text, int16_t rows) {
    onWriter([&](HtmlWriter& writer) { writer.smTableSection(narrow(text), rows); });
}

void html_smTableEntry(const char* name, const char* text) {
    onWriter([&](HtmlWriter& writer) { writer.smTableEntry(narrow(name), narrow(text)); });
}

void beginSubstate() {
    onWriter([](HtmlWriter& writer) { writer.beginSubstate(); });
}

void endSubstate() {
    onWriter([](HtmlWriter& writer) { writer.endSubstate(); });
}

void html_smTableEnde() {
    onWriter([](HtmlWriter& writer) { writer.smTableEnde(); });
}

// These three need no run; what goes wrong is logged like the library's other failures.
double html_getTimeText(char* out, int32_t size) {
    // The 0.0 is what the caller gets when the body fails, which is also the value of midnight.
    return platform::guardExport(
        0.0,
        [&] {
            std::string text;
            // The number does not depend on the buffer: it is returned even when the text is too
            // long for it.
            const double value = html_getTimeText(text);
            copyOut(text, out, size);
            return value;
        },
        logLibraryFailure);
}

void html_getDateText(char* out, int32_t size) {
    platform::guardExport(
        [&] {
            std::string text;
            html_getDateText(text);
            copyOut(text, out, size);
        },
        logLibraryFailure);
}

void html_getMessText(int16_t number, char* out, int32_t size) {
    platform::guardExport([&] { copyOut(getMessText(number, messageLanguage()), out, size); }, logLibraryFailure);
}

void html_ErrorExit(int16_t number) {
    guarded<void>([&](PagoraLibrary& library) { library.files.reportFileError(-37, "", number); });
}

} // extern "C"

// Asks the run's files and not the writer, so the folder is available before a set is started and
// after it has ended.
std::filesystem::path pagoraDocumentationFolder(int16_t folder) {
    return guarded<std::filesystem::path>([&](PagoraLibrary& library) { return library.files.folderOf(folder); });
}

void html_write(std::u16string text) {
    onWriter([&](HtmlWriter& writer) { writer.writeDokuText(text); });
}

// Byte text is decoded by the run's mode first; the overload for UTF-16 passes its text on
// unchanged.
void html_writeoverview(const char* text) {
    onWriter([&](HtmlWriter& writer) { writer.writeOverview(overviewText(text)); });
}

void html_writeoverview(const char16_t* text) {
    onWriter([&](HtmlWriter& writer) { writer.writeOverview(wide(text)); });
}

void html_writeMaskoverview(const char* text) {
    onWriter([&](HtmlWriter& writer) { writer.writeMasks(overviewText(text)); });
}

void html_writeMaskoverview(const char16_t* text) {
    onWriter([&](HtmlWriter& writer) { writer.writeMasks(wide(text)); });
}

int16_t html_openModul(const char* file, std::u16string title, std::u16string info, std::u16string summary) {
    // Stays -1 when there is no writer, so the caller sees the same value as for a page that could
    // not be opened.
    int16_t result = -1;
    onWriter([&](HtmlWriter& writer) { result = writer.openModul(narrow(file), title, info, summary); });
    return result;
}

// Either pointer may be null and then counts as an empty text; the strings are only read.
void html_AssToInhalt(std::u16string* target, std::u16string* text) {
    onWriter([&](HtmlWriter& writer) {
        writer.assToInhalt(target ? std::u16string_view(*target) : std::u16string_view(),
                           text ? std::u16string_view(*text) : std::u16string_view());
    });
}

void html_closepage(std::string& tag) {
    onWriter([&](HtmlWriter& writer) {
        // Without a picture the caller's string keeps what it held before.
        if (std::optional<std::string> made = writer.closePage()) {
            tag = std::move(*made);
        }
    });
}

// Text and number come from one reading of the clock and so agree: 14:05:09 gives "14:05:09" and
// 140509.
double html_getTimeText(std::string& out) {
    const platform::LocalTime time = platform::clock().localTime();
    out = timeText(time);
    return time.hour * 10000.0 + time.minute * 100.0 + time.second;
}

// Without a bound run the date is in the German form, since dokuLanguage then answers 1.
void html_getDateText(std::string& out) {
    out = dateText(platform::clock().localTime(), dokuLanguage());
}

std::u16string html_steuerzeichen2html(std::u16string text) {
    return steuerzeichen2html(std::move(text));
}
