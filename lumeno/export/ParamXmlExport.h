#pragma once

// A parameter set saved as an XML file: the root SDL holds PAR_HEADER (the image header's three
// texts) and PARAMETERS, one entry per value (ELEMENT, PROC_ELEM or SYS_ELEM by its kind) with its
// Name and Wert. The parameter reader takes the file back. The text is UTF-8 with CR LF line ends,
// each element on a line of its own, indented by one tab per level below the root.

#include "interfaces/LumenoHost.h"
#include "interfaces/PlugInHost.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The bytes of the file.
std::string parameterXmlText(const parHeader& header, const std::vector<parValue>& values);

// Writes the file whole; false when it could not be written, which the log tells.
bool writeParameterXml(const std::filesystem::path& path, const parHeader& header, const std::vector<parValue>& values);

// The save dialog that asks where a set goes: titled `title`, listing parameter files and, as the
// second choice, every file; opening in the folder that the project setting PATH names and
// proposing the file name of the setting PARFILE (the file saved last). A relative folder is taken
// in `projectFolder`; one that does not exist here, as the default "C:\" does not, gives
// `projectFolder` itself.
SaveFileRequest parameterFileRequest(std::u16string title, std::string_view pathSetting,
                                     std::string_view parFileSetting, const std::filesystem::path& projectFolder);
