#pragma once

// The documentation parameters file vLe/docupars.js of the environment folder: one script
// variable per page setting. The values kept in the file itself stay, those of the model are
// written anew, and every other line of the file moves behind them.

#include <optional>
#include <string>
#include <string_view>

struct DocuParamValues {
    std::u16string projectName;
    std::u16string version;
    std::u16string title;
};

// The new file (UTF-16LE without byte-order mark, CR LF) for the old one's bytes, none when there
// is no old file.
std::string rewriteDocuParams(std::optional<std::string_view> oldFile, const DocuParamValues& values);

// A text as the contents of a double-quoted script string, and back.
std::u16string escapeScriptString(std::u16string_view text);
std::u16string unescapeScriptString(std::u16string_view text);

// Rewrites the environment folder's file with the run's project name, version and title; a missing
// folder skips it with a line in the log.
void writeDocuParams();
