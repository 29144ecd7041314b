#pragma once

// A parameter set saved as an XML file: the root SDL holds PAR_HEADER (the image header's three
// texts) and PARAMETERS, one entry per value (ELEMENT, PROC_ELEM or SYS_ELEM by its kind) with its
// Name and Wert. The parameter reader takes the file back. The text is UTF-8 with CR LF line ends,
// each element on a line of its own, indented by one tab per level below the root.

#include "interfaces/PlugInHost.h"

#include <filesystem>
#include <string>
#include <vector>

// The bytes of the file.
std::string parameterXmlText(const parHeader& header, const std::vector<parValue>& values);

// Writes the file whole; false when it could not be written, which the log tells.
bool writeParameterXml(const std::filesystem::path& path, const parHeader& header, const std::vector<parValue>& values);
