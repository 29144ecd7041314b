#pragma once

// The HTML documentation writer of the display library libpagora.so, as the plug-in library's
// documentation export calls it. Functions that take plain values have C names; those that take
// string objects, and the two forms of html_writeoverview and html_writeMaskoverview, C++ names.
//
// Narrow texts are Windows-1252 (those of the two overview functions UTF-8 while setUnicode(2) is
// in force), decoded through platform/Codec; wide texts are UTF-16 (char16_t).
// Every function that works on the writer does nothing while no export runs (between
// html_ExportHtml and html_delete) and without a library run; html_openModul then answers -1.
// Texts handed in as HTML (html_write, html_writeass, table sections and entries, contents, links)
// are written as they are: the caller escapes the names it puts into them. The writer escapes the
// names it puts into markup itself: the main title, module and page titles, state titles.

#include "interfaces/Export.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Folder codes of the library's documentation and font files.
namespace docfolder {
constexpr int16_t doc = 0;
constexpr int16_t doc2 = 2;
constexpr int16_t base = 1; // any other value than 0 and 2
} // namespace docfolder

extern "C" {
// --- Settings, also before an export -----------------------------------------------------------
PAGORA_API void html_setDokuLang(int16_t language);

// --- The export ----------------------------------------------------------------------------------
// mode 1 the full export, 0 the quick one.
PAGORA_API void html_ExportHtml(int16_t mode);
PAGORA_API void html_setDokumentationstyp(int16_t type);
PAGORA_API void html_writepar();
// Ends the set; answers how many of its files failed (could not be made, written or put in place),
// and how many of the project's palette files its pictures were drawn without because they were
// there but could not be read, each reported or logged; 0 for none and without an export.
PAGORA_API int32_t html_delete();

// --- Texts ---------------------------------------------------------------------------------------
PAGORA_API void html_writeass(const char16_t* text);
PAGORA_API void html_writeactionW(const char16_t* text);
PAGORA_API void html_writepage(const char16_t* text);
PAGORA_API void html_writeallgData(const char16_t* text);
PAGORA_API void writeVisMenuAll(const char16_t* text);
PAGORA_API void html_writeoverviewlistlink(const char16_t* target, const char16_t* text);
PAGORA_API void html_writeoverviewlink(const char16_t* target, const char16_t* text);
PAGORA_API void html_overviewup();
PAGORA_API void html_overviewdown();

// --- Content pages -------------------------------------------------------------------------------
PAGORA_API void html_jpg2Modul(const char* name, int16_t width, int16_t height);
PAGORA_API void html_closeModul();
PAGORA_API void html_openass(const char* file);
PAGORA_API void html_closeass();
PAGORA_API void html_openpage(const char16_t* file, const char16_t* title, const char16_t* modul, int16_t count);
PAGORA_API void html_PageLink(const char16_t* target, const char16_t* text);
// Writes the picture tag of the page's display into `tag` (at most `size` bytes with its zero); an
// empty text when it does not fit; left as it is without a display.
PAGORA_API void html_closepage(char* tag, int32_t size);

// The documentation export wrote the file `relative` (UTF-8, parts joined by "/") below the
// documentation folder of code `folder` beside the writer's pictures: the set lists it with its
// own, so that a later set removes it when that set does not write it again.
PAGORA_API void html_fileWritten(int16_t folder, const char* relative);

// --- State-machine and activity tables -----------------------------------------------------------
PAGORA_API void html_smTableTitle(const char* title);
PAGORA_API void html_smTableSection(const char* text, int16_t rows);
PAGORA_API void html_smTableEntry(const char* name, const char* text);
PAGORA_API void beginSubstate();
PAGORA_API void endSubstate();
PAGORA_API void html_smTableEnde();

// --- Services without an export ------------------------------------------------------------------
// "HH:MM:SS" of the local time into `out` (at most `size` bytes with its zero; an empty text when it
// does not fit; nothing for null); answers hour * 10000 + minute * 100 + second.
PAGORA_API double html_getTimeText(char* out, int32_t size);
// The local date: documentation language 1 "DD.MM.YYYY", else "Friday, May 03, 2024"; as above.
PAGORA_API void html_getDateText(char* out, int32_t size);
// Message text `number` of the message language; as above.
PAGORA_API void html_getMessText(int16_t number, char* out, int32_t size);
// Shows message text `number` as an error and logs it; nothing ends.
PAGORA_API void html_ErrorExit(int16_t number);
}

PAGORA_API void html_write(std::u16string text);
PAGORA_API void html_writeoverview(const char* text);
PAGORA_API void html_writeoverview(const char16_t* text);
PAGORA_API void html_writeMaskoverview(const char* text);
PAGORA_API void html_writeMaskoverview(const char16_t* text);
// 0 when the module page (doc2) was opened, -1 when not.
PAGORA_API int16_t html_openModul(const char* file, std::u16string title, std::u16string info, std::u16string summary);
// Neither text is changed.
PAGORA_API void html_AssToInhalt(std::u16string* target, std::u16string* text);
// The picture tag; left as it is without a display.
PAGORA_API void html_closepage(std::string& tag);
PAGORA_API double html_getTimeText(std::string& out);
PAGORA_API void html_getDateText(std::string& out);
PAGORA_API std::u16string html_steuerzeichen2html(std::u16string text);

// The folder in which the writer opens the files of a folder code: the documentation export makes
// doc and doc2 there before the set starts, and writes its own pages and pictures beside the
// writer's, so that both follow environ.def alike. Empty without a library run.
PAGORA_API std::filesystem::path pagoraDocumentationFolder(int16_t folder);
