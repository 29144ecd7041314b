#pragma once

// The text of a page of the HTML documentation, for the tests that read what the export wrote.

#include "platform/Codec.h"
#include "platform/Files.h"

#include <filesystem>
#include <string>

// The page as UTF-8: the writer's pages are UTF-16LE behind a byte-order mark; a page without the
// mark (the type-definition pages) is given as it is.
inline std::string docPageText(const std::filesystem::path& path) {
    const std::string bytes = platform::readFileBytes(path).value_or("");
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        return platform::utf16ToUtf8(platform::decodeUtf16Le(bytes.substr(2)));
    }
    return bytes;
}
