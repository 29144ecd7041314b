#pragma once

// What the main program's small dialogs share: their texts from a text table by key, and the OK
// and "Abbrechen" buttons below their controls.

#include <wx/string.h>

class CLang;
class wxDialog;
class wxSizer;

wxString tableText(const CLang& texts, const char* key);

// Adds OK and the table's "Abbrechen" below `sizer`'s controls, fits the dialog to them and
// centres it.
void finishWithOkCancel(wxDialog* dialog, wxSizer* sizer, const CLang& texts);
