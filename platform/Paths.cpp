/*
 * Turns names written the Windows way into paths that exist here. resolveIn refuses empty names
 * and Windows absolute ones, lets toOsPath convert the encoding and separators, and puts a
 * relative result under the given folder. findIgnoringCase then walks that path from its root, and
 * findEntry searches a folder only where a component does not exist as written.
 */
#include "platform/Paths.h"

#include "platform/Codec.h"

#include <algorithm>
#include <system_error>

namespace platform {

namespace {

// Locale-free: under an 8-bit desktop locale, tolower() would also fold the bytes of UTF-8 names.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // The lengths must agree first, since std::equal reads as many characters from `b` as `a` has.
    if (a.size() != b.size()) {
        return false;
    }
    // Names on disk are UTF-8; comparing through UTF-16 and the code page's letters would be
    // overkill for what Windows-made projects mix: ASCII letter case.
    return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::optional<std::filesystem::path> findEntry(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    // An empty folder stands for the current one while listing, but the result is still built on
    // `folder`, so a relative path stays relative.
    const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> found;
    for (const auto& entry : it) {
        const std::string candidate = entry.path().filename().string();
        if (equalIgnoringCase(candidate, name)) {
            // Prefer a stable choice when two entries differ only in case.
            if (!found || candidate < found->filename().string()) {
                found = folder / candidate;
            }
        }
    }
    return found;
}

} // namespace

bool isWindowsAbsolutePath(std::string_view name) {
    // A letter and a colon are enough, whatever follows them.
    if (name.size() >= 2 && asciiLower(name[0]) >= 'a' && asciiLower(name[0]) <= 'z' && name[1] == ':') {
        return true;
    }
    return name.size() >= 2 && name[0] == '\\' && name[1] == '\\';
}

std::filesystem::path toOsPath(std::string_view name) {
    std::string utf8 = windows1252ToUtf8(name);
    // In UTF-8 the byte of a backslash never occurs inside a longer character, so replacing after
    // the conversion leaves other letters whole.
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return std::filesystem::path(utf8);
}

std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& path, bool allowMissingLast) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        return path;
    }
    // `current` holds the part already matched, in the spelling found on disk; for a relative path
    // it starts empty.
    std::filesystem::path current = path.root_path();
    const std::filesystem::path relative = path.relative_path();
    auto it = relative.begin();
    while (it != relative.end()) {
        const std::filesystem::path part = *it;
        ++it;
        const bool last = it == relative.end();
        const std::string name = part.string();
        // These are no names to look up; an empty component comes from a trailing slash.
        if (name.empty() || name == "." || name == "..") {
            current /= part;
            continue;
        }
        std::filesystem::path exact = current / part;
        if (std::filesystem::exists(exact, ec)) {
            current = exact;
            continue;
        }
        if (auto match = findEntry(current, name)) {
            current = *match;
            continue;
        }
        // With "Doc/new.txt" and only "doc" on disk, this answers "doc/new.txt". A missing folder
        // in the middle still fails.
        if (last && allowMissingLast) {
            return exact;
        }
        return std::nullopt;
    }
    return current;
}

ResolvedPath resolveIn(const std::filesystem::path& folder, std::string_view name, bool forCreating) {
    if (name.empty()) {
        return {{}, "empty file name"};
    }
    if (isWindowsAbsolutePath(name)) {
        return {{}, "\"" + std::string(name) + "\" is a Windows drive or network path and cannot be found here"};
    }
    std::filesystem::path os = toOsPath(name);
    if (os.is_relative()) {
        os = folder / os;
    }
    // Normalising folds ".." away before the lookup: "..\Doc\x.htm" in "/home/proj" is searched as
    // "/home/Doc/x.htm".
    if (auto found = findIgnoringCase(os.lexically_normal(), forCreating)) {
        return {*found, {}};
    }
    return {{}, "\"" + std::string(name) + "\" not found in \"" + folder.string() + "\""};
}

} // namespace platform
