#pragma once

// What the suites of the model export share: the written form of what was appended to a
// document's root, one element a line without the indentation.

#include "lumeno/export/XmlExport.h"

#include <xercesc/dom/DOMDocument.hpp>

#include <string>

namespace xmlexporttest {

// The lines between <SDL> and </SDL>, each without its line break and tabs, joined by "|".
inline std::string body(const XmlExport& xml) {
    const std::string text = serialiseXml(*xml.document(), XmlEncoding::Latin1).bytes;
    const std::size_t start = text.find("<SDL>");
    const std::size_t end = text.rfind("\r\n</SDL>");
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    std::string lines;
    for (std::size_t at = start + 5; at < end;) {
        at = text.find_first_not_of("\r\n\t", at);
        const std::size_t next = std::min(text.find("\r\n", at), end);
        lines += (lines.empty() ? "" : "|") + text.substr(at, next - at);
        at = next;
    }
    return lines;
}

} // namespace xmlexporttest
