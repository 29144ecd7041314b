#pragma once

// The texts of the HTML documentation that need no open page: the captions in the documentation
// language, the conversion of a description's control characters, the escape of names put into
// markup, the time and date texts, and the conversion of the element tables into the tab-separated
// elemente.txt.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
struct LocalTime;
}

// Caption `n` (0 to 18) in language 1 German, any other English; "Text fehlt" for other numbers.
// Windows-1252 text.
std::string_view getDokuCaption(int n, int16_t language);

// "\n" (backslash, n) a blank, "\i" pairs italics, CR dropped, LF "<br>", tab a blank.
std::u16string steuerzeichen2html(std::u16string text);

// "&", "<" and ">" as entities, for names that the writer itself puts between tags.
std::u16string escapeMarkup(std::u16string_view text);
std::string escapeMarkup(std::string_view text);

// "HH:MM:SS".
std::string timeText(const platform::LocalTime& time);
// Language 1 "DD.MM.YYYY", else "Friday, May 03, 2024" (English names whatever the desktop's
// locale).
std::string dateText(const platform::LocalTime& time, int16_t language);
// The date line of the start page: language 1 "3. Mai 2024<br> \n", else the English long date.
std::string startPageDateText(const platform::LocalTime& time, int16_t language);

// The leading decimal number of a text as the C library's atof reads it; 0 without one.
double leadingNumber(std::string_view text);

// The heading of one element table: the text of the "<h3 ...>" element of the text before it, else
// that whole text.
std::string extractHeading(std::string_view prefix);

// The header line of elemente.txt.
extern const std::string_view elementTextHeader;

// The element tables of elemtab.htm (Windows-1252) as the tab-separated text of elemente.txt: one block
// per table, its heading after "***", a tab after each cell; text outside tables is dropped.
std::string tablesToText(std::string text);
