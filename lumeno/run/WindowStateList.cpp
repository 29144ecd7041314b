/*
 * Keeps the position, zoom and open state of windows in a linked list during a run and carries
 * them to the next run in a text file. readWindowStatesAscii loads the file text once, and
 * findWindowStateEntry parses single entries out of it on request. At the end,
 * beginWindowStatesAscii switches recordViewWindowState from the list to a pending text, so views
 * must report between it and endWindowStatesAscii to be stored as open. endWindowStatesAscii then
 * adds the closed records and the version mark and writes everything at once.
 */
#include "lumeno/run/WindowStateList.h"

#include "fundel/Fundel.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <charconv>

namespace {

constexpr const char* fileName = "Windowstates.ascii";
constexpr std::string_view versionMark = "Version 1";
// The modes that neither read nor write the file.
constexpr uint16_t modesWithoutFile = MODE_EXPORT_CTR | MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_EXPORT_XML;

void log(const std::string& text) {
    errHandler().send(ErrHandler::Severity::Log, text + "\r\n");
}

bool sameKey(const WindowState& state, const WindowStateKey& key) {
    return state.moduleName == key.moduleName && state.surfaceNumber == key.surfaceNumber &&
           state.surfaceType == key.surfaceType && state.moduleView == key.moduleView;
}

// The key as the file's first line of a pair ends, which tells "1" from "10": each value stands
// between a blank and a comma or the line end.
std::string searchText(const WindowStateKey& key) {
    // Module "Pump", surface "3", type 1 and view 0 give " Pump, 3, 1, 0". The writer and the
    // look-up both use this text, so a change of its form makes entries of existing files
    // unfindable.
    return " " + key.moduleName + ", " + key.surfaceNumber + ", " + std::to_string(key.surfaceType) + ", " +
           std::to_string(key.moduleView);
}

std::string zoomText(double zoom) {
    // The longest double in fixed form has 309 digits before the point; with sign, point and 15
    // decimals that is 326 characters. to_chars ignores the locale and writes a point, which
    // matters because a comma separates the fields.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, zoom, std::chars_format::fixed, 15);
    return error == std::errc{} ? std::string(buffer, end) : std::string("100.000000000000000");
}

} // namespace

WindowStateList& windowStateList() {
    return RunBinding<WindowStateList>::current();
}

WindowState* findWindowState(WindowState* first, const WindowStateKey& key) {
    for (WindowState* state = first; state; state = state->next.get()) {
        if (sameKey(*state, key)) {
            return state;
        }
    }
    return nullptr;
}

void storeWindowState(const WindowStateKey& key, const WindowStateRect& rect, int16_t open) {
    WindowStateList& list = windowStateList();
    // Looking for the key first keeps the list at one record per key.
    WindowState* state = findWindowState(list.head.get(), key);
    if (!state) {
        auto fresh = std::make_unique<WindowState>();
        fresh->moduleName = key.moduleName;
        fresh->surfaceNumber = key.surfaceNumber;
        fresh->surfaceType = key.surfaceType;
        fresh->moduleView = key.moduleView;
        // The old list must move behind the new record before head takes that record over; the
        // other way round, the old records would be lost.
        fresh->next = std::move(list.head);
        list.head = std::move(fresh);
        // fresh is empty after the move, so the record is reached through the list that now owns
        // it.
        state = list.head.get();
    }
    state->left = rect.left;
    state->top = rect.top;
    state->right = rect.right;
    state->bottom = rect.bottom;
    state->zoom = rect.zoom;
    state->setOpen(open);
}

std::string windowStatePair(const WindowStateKey& key, const WindowStateRect& rect, bool open) {
    // The mark follows the zoom after a blank, without a comma, and so belongs to the fifth field:
    // "(10, 20, 300, 400, 100.000000000000000 open)".
    return "Modul, SurfaceNr, SurfaceTyp, ModulView:" + searchText(key) + "\r\n" +
           "links, oben, rechts, unten, zoom: (" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
           std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ", " + zoomText(rect.zoom) +
           (open ? " open)\r\n" : " closed)\r\n");
}

std::optional<WindowStateEntry> findWindowStateEntry(std::string_view fileText, const WindowStateKey& key) {
    // The first hit counts. Open entries are written ahead of closed ones, so a key that has both
    // is read as open.
    const std::size_t at = fileText.find(searchText(key));
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // The search starts at the key and so reaches the second line of the same pair, where the
    // values stand.
    const std::size_t opening = fileText.find('(', at);
    if (opening == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t closing = fileText.find(')', opening);
    if (closing == std::string_view::npos) {
        return std::nullopt;
    }
    // Each field runs from the character after its separator up to the next comma; the fifth, the
    // zoom, takes the rest. A field that is missing reads 0, and the last one there decides.
    std::string_view rest = fileText.substr(opening + 1, closing - opening - 1);
    WindowStateEntry entry;
    int16_t* const corners[] = {&entry.rect.left, &entry.rect.top, &entry.rect.right, &entry.rect.bottom};
    std::string_view lastField;
    bool more = true;
    // For "(10, 20)" the second field finds no comma, so more becomes false: left is 10, top is
    // 20, right and bottom keep 0, the zoom keeps 100 and hasZoom stays false.
    for (int16_t* corner : corners) {
        if (!more) {
            break;
        }
        const std::size_t comma = rest.find(',');
        lastField = rest.substr(0, comma);
        *corner = static_cast<int16_t>(platform::atoiC(lastField));
        more = comma != std::string_view::npos;
        rest = more ? rest.substr(comma + 1) : std::string_view{};
    }
    if (more) {
        lastField = rest;
        entry.hasZoom = true;
        entry.rect.zoom = platform::atofC(rest);
    }
    // "closed" does not contain "open", and an entry with neither word counts as closed.
    entry.open = lastField.find("open") != std::string_view::npos;
    return entry;
}

WindowStateKey structurePanelStateKey() {
    // A module's C name is an identifier: the blank keeps this one apart from every module's.
    return {"Structure panel", "0", -1, 0};
}

void readWindowStatesAscii() {
    WindowStateList& list = windowStateList();
    if (list.fileRead) {
        return;
    }
    // Set before the attempt, so a missing or unreadable file is logged once and not tried again.
    list.fileRead = true;
    const std::filesystem::path path = FDresolveFile(fileName, false);
    if (path.empty() || !platform::isReadableFile(path)) {
        log(std::string("couldn't open ") + fileName);
        return;
    }
    platform::FileContent content = platform::readWholeFile(path);
    if (!content.error.empty()) {
        log(std::string("ReadWindowstates: couldn't read ") + fileName + " for Init");
        return;
    }
    // The writer puts the mark last, so a text without it is ignored, without a log line, and
    // fileText stays empty.
    if (content.bytes.find(versionMark) == std::string::npos) {
        return;
    }
    list.fileText = std::move(content.bytes);
}

void beginWindowStatesAscii() {
    WindowStateList& list = windowStateList();
    if (hasMode(modesWithoutFile) || list.writing) {
        return;
    }
    // On failure writing stays false: views that close later go to the list, and
    // endWindowStatesAscii returns at once.
    if (FDresolveFile(fileName, true).empty() || !FDistErrofFileSchreibbar()) {
        log(std::string("couldn't write file ") + fileName);
        return;
    }
    list.writing = true;
    list.pending.clear();
}

void recordViewWindowState(const WindowStateKey& key, const WindowStateRect& rect) {
    WindowStateList& list = windowStateList();
    if (list.writing) {
        // The list is left alone here, so an older closed record of the same key still follows
        // later in the file.
        list.pending += windowStatePair(key, rect, true);
    } else {
        storeWindowState(key, rect, 0);
    }
}

void endWindowStatesAscii() {
    WindowStateList& list = windowStateList();
    if (!list.writing) {
        return;
    }
    // Cleared before the write, so that a failed write also ends the phase and a second call does
    // nothing.
    list.writing = false;
    for (const WindowState* state = list.head.get(); state; state = state->next.get()) {
        // Records whose open value is not 0 are left out of the file.
        if (state->open == 0) {
            const WindowStateKey key{state->moduleName, state->surfaceNumber, state->surfaceType, state->moduleView};
            list.pending +=
                windowStatePair(key, {state->left, state->top, state->right, state->bottom, state->zoom}, false);
        }
    }
    list.pending += versionMark;
    const std::filesystem::path path = FDresolveFile(fileName, true);
    if (path.empty() || !platform::writeFileAtomic(path, list.pending)) {
        log(std::string("couldn't write file ") + fileName);
    }
    list.pending.clear();
}
