#include "common/app/state/CPasswdList.h"

#include "platform/SecretHash.h"

namespace {

constexpr char hashMarker = '#';
constexpr char olderMarker = '~';
// The older form turns each printable character (! to ~) round that range by an amount that grows
// with its place; every other character stays.
constexpr int printableFirst = 0x21;
constexpr int printableCount = 94;

int olderShift(std::size_t place) {
    return static_cast<int>((7 + place) % printableCount);
}

std::string restoreOlderForm(std::string_view stored) {
    std::string password;
    for (std::size_t i = 1; i < stored.size(); ++i) {
        const int c = static_cast<unsigned char>(stored[i]);
        if (c >= printableFirst && c < printableFirst + printableCount) {
            const int restored = (c - printableFirst - olderShift(i - 1) + printableCount) % printableCount;
            password.push_back(static_cast<char>(restored + printableFirst));
        } else {
            password.push_back(static_cast<char>(c));
        }
    }
    return password;
}

} // namespace

CPasswdList::CPasswdList(SettingsAccess& settings) : settings_(settings) {}

std::string CPasswdList::foldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return folded;
}

std::string CPasswdList::olderStoredForm(std::string_view password) {
    std::string stored(1, olderMarker);
    for (std::size_t i = 0; i < password.size(); ++i) {
        const int c = static_cast<unsigned char>(password[i]);
        if (c >= printableFirst && c < printableFirst + printableCount) {
            stored.push_back(static_cast<char>((c - printableFirst + olderShift(i)) % printableCount + printableFirst));
        } else {
            stored.push_back(static_cast<char>(c));
        }
    }
    return stored;
}

std::string CPasswdList::keyOf(int level) {
    return "Level" + std::to_string(level);
}

std::string CPasswdList::defaultPassword(int level) const {
    // The pattern is a setting: its "%d" is replaced as text, never used as a format.
    std::string pattern = settings_.read(section, patternKey, defaultPattern);
    const std::size_t place = pattern.find("%d");
    if (place != std::string::npos) {
        pattern.replace(place, 2, std::to_string(level));
    }
    return pattern;
}

std::string CPasswdList::storedForm(const Entry& entry) {
    if (entry.hashed) {
        return std::string(1, hashMarker) + entry.hash;
    }
    // An empty password reads back as the level's default one at the next start.
    if (entry.plain.empty()) {
        return "0";
    }
    const std::string hash = platform::hashSecret(foldCase(entry.plain));
    return hash.empty() ? std::string() : std::string(1, hashMarker) + hash;
}

void CPasswdList::load() {
    loaded_ = true;
    for (int level = 1; level <= levelCount; ++level) {
        Entry& entry = entries_[static_cast<std::size_t>(level - 1)];
        entry = Entry{};
        const std::string stored = settings_.read(section, keyOf(level), "0");
        if (stored.size() > 1 && stored.front() == hashMarker) {
            entry.hash = stored.substr(1);
            entry.hashed = true;
            continue;
        }
        if (stored.empty() || stored == "0") {
            entry.plain = defaultPassword(level);
            continue;
        }
        entry.plain = stored.front() == olderMarker ? restoreOlderForm(stored) : std::string();
        if (entry.plain.empty()) {
            entry.plain = defaultPassword(level);
            continue;
        }
        // A password readable from the file is there no longer than this start.
        const std::string rewritten = storedForm(entry);
        if (!rewritten.empty()) {
            settings_.write(section, keyOf(level), rewritten);
        }
    }
}

void CPasswdList::save() {
    if (!loaded_) {
        load();
    }
    for (int level = 1; level <= levelCount; ++level) {
        const Entry& entry = entries_[static_cast<std::size_t>(level - 1)];
        // A level not set in this run is left as the file holds it (its older form was rewritten
        // when the list loaded).
        if (!entry.setInThisRun) {
            continue;
        }
        // A hash that could not be made leaves the key as it was rather than storing the password.
        if (const std::string stored = storedForm(entry); !stored.empty()) {
            settings_.write(section, keyOf(level), stored);
        }
    }
}

bool CPasswdList::matches(int level, std::string_view entry) const {
    if (level < 1 || level > levelCount) {
        return false;
    }
    const Entry& stored = entries_[static_cast<std::size_t>(level - 1)];
    if (stored.hashed) {
        return platform::secretMatches(foldCase(entry), stored.hash);
    }
    return foldCase(entry) == foldCase(stored.plain);
}

bool CPasswdList::setPassword(int level, std::string_view text) {
    if (level < 1 || level > levelCount || text.size() > maxLength) {
        return false;
    }
    Entry& entry = entries_[static_cast<std::size_t>(level - 1)];
    entry = Entry{};
    entry.plain = foldCase(text);
    entry.setInThisRun = true;
    return true;
}
