#pragma once

// The language the HTML documentation is written in. Its texts are read in that language from
// every table, whatever language the visualisation shows; nothing switches a table for them.

#include <cstdint>
#include <string>
#include <string_view>

// The run's documentation language (the export's language code, else the project's); 1 when the
// run has no settings.
int16_t documentationLanguage();

// TEXT1 to TEXT42 of the dialog text table for n from 0 to 41 in the documentation language, in
// 8 bits; "Text fehlt" beyond.
std::string getNumberedText(int n);

// The text of `key` of the dialog text table in the documentation language; `absent` where the
// table has no text for the key (a table of an older tool folder, or none).
std::u16string documentationDialogText(std::string_view key, std::u16string_view absent);
