#pragma once

// A parameter set saved as XML: a header element with PARAM_LEN, GERAET_ID and PARAM_VER, and
// entries (ELEMENT, PROC_ELEM, SYS_ELEM) with the attributes Name and Wert, one level below the
// root's children.

#include "interfaces/PlugInHost.h"

#include <filesystem>
#include <string_view>
#include <vector>

// What reading a parameter file came to.
enum class ParamFileResult : int {
    NotFound = -1, // the file cannot be read; nothing was read
    Broken = 0,    // it does not parse; nothing was read
    Read = 1,
};

// Reads the file into `header` and `values` (in document order); an entry without Wert is logged and
// left out. A name from the root ("Root.Pump.Level") comes out as written; a name whose first part
// names a module gets that module's full path from the root. A file that does not parse gives
// nothing and shows the parser's text to the operator.
ParamFileResult readParamFile(const std::filesystem::path& file, parHeader& header, std::vector<parValue>& values);
// The same over the bytes of a file; `where` names it in the log.
ParamFileResult readParamText(std::string_view text, std::string_view where, parHeader& header,
                              std::vector<parValue>& values);
