#pragma once

// The pictures of the visualisation surfaces in the HTML documentation: each module definition's
// surfaces are opened once, with the first instance that shows them, saved as pictures and listed
// under a heading of that module on the documentation's menu page.

#include <cstdint>
#include <string>
#include <string_view>

class Modul;

// The picture's file name without its extension: the module's instance name, the clock's tick count
// and ".". A character of the instance name that is no letter, digit or "_" becomes "_" and is
// reported, so that the picture stays a plain file of the documentation's picture folder.
std::string surfacePictureName(std::string_view instanceName, uint32_t ticks);

// The elements of this module, its sub-modules and its next siblings with theirs show their
// standard values as the element tables list them, or no value where the tables list none
// (Element::showStandardValue).
void showStandardValues(Modul& modul);

// Writes the pictures of this module's definition (while its documentation mark is -1), then of its
// sub-modules and its next siblings. A surface whose view cannot be opened is left out silently.
// The elements of those modules first show their standard values, as the element tables list them.
void writeSysInfoDoc(Modul& modul);
