#pragma once

#include "platform/DcTypes.h"

#include <filesystem>

class wxPrintData;

namespace platform {

// Proposes printing into `file` (a PDF) in the toolkit's print dialog: its printer "Print to File"
// chosen and the file named, so that a desktop without a printer still prints. The user may choose
// another printer or file there. Nothing changes where the toolkit has no such printer.
void proposePrintToFile(wxPrintData& data, const std::filesystem::path& file);

// The sheet that `data` prints on, in tenths of a millimetre and turned as it prints (landscape
// wider than high): its chosen paper, else the toolkit's default paper (the locale's), else A4.
Size paperOf(const wxPrintData& data);

} // namespace platform
