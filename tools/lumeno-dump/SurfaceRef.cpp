/*
 * Turns the text of a surface reference into a module instance and a surface of it, and builds the
 * labels that the dump prints for surfaces. A reference is cut from the left: the module up to the
 * slash, then the debug view's prefix, then the kind's keyword, and the rest is the name. Each
 * part is optional and has a default, and each step narrows what the next one searches.
 */
#include "SurfaceRef.h"

#include "lumeno/model/Modul.h"
#include "lumeno/surface/Surface.h"
#include "platform/Codec.h"

#include <iostream>

namespace {

constexpr std::string_view kindPrefix = "SURFACE_";

// In pre-order, as the tree view lists the modules.
Modul* findModul(Modul& modul, std::u16string_view fullName) {
    if (modul.getFullName(5) == fullName) {
        return &modul;
    }
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        if (Modul* found = findModul(*child, fullName)) {
            return found;
        }
    }
    return nullptr;
}

std::optional<int16_t> kindOfKeyword(std::string_view keyword) {
    // Tries the numbers from 0 until one has no name, so the kinds have to be numbered without a
    // gap to be found.
    for (int16_t type = 0; !surfaceTypeName(type).empty(); ++type) {
        if (surfaceKindKeyword(type) == keyword) {
            return type;
        }
    }
    return std::nullopt;
}

} // namespace

std::string surfaceKindKeyword(int16_t type) {
    std::string keyword = surfaceTypeName(type);
    if (keyword.starts_with(kindPrefix)) {
        keyword.erase(0, kindPrefix.size());
    }
    return keyword;
}

std::string surfaceLabel(int16_t type, std::string_view name) {
    const std::string shownName = platform::windows1252ToUtf8(name);
    if (type == Surface::SURFACE_VIS) {
        return shownName;
    }
    const std::string kind = surfaceKindKeyword(type);
    // A kind without a keyword falls back to its number, so that the label still tells two kinds
    // apart.
    return (kind.empty() ? std::to_string(type) : kind) + ":" + shownName;
}

std::optional<NamedSurface> findNamedSurface(Modul& root, std::string_view reference) {
    Modul* modul = &root;
    std::string_view surfacePart = reference;
    // "Root.Tank/ICON:0" splits at position 9 into "Root.Tank" and "ICON:0"; the colon at 4 then
    // gives the kind ICON and the name "0".
    if (const std::size_t slash = reference.find('/'); slash != std::string_view::npos) {
        const std::string_view modulName = reference.substr(0, slash);
        modul = findModul(root, platform::utf8ToUtf16(modulName));
        if (!modul) {
            std::cerr << "lumeno-dump: the module tree has no module \"" << modulName << "\"\n";
            return std::nullopt;
        }
        surfacePart = reference.substr(slash + 1);
    }
    // "debug:NAME" names a surface of the module's debug view.
    constexpr std::string_view debugPrefix = "debug:";
    if (surfacePart.starts_with(debugPrefix)) {
        Modul* debug = modul->getDebugView();
        if (!debug) {
            std::cerr << "lumeno-dump: the module " << platform::utf16ToUtf8(modul->getFullName(5))
                      << " has no debug view\n";
            return std::nullopt;
        }
        modul = debug;
        surfacePart.remove_prefix(debugPrefix.size());
    }
    // A name that holds a colon after no kind's keyword is a name as it stands.
    int16_t type = Surface::SURFACE_VIS;
    std::string_view name = surfacePart;
    if (const std::size_t colon = surfacePart.find(':'); colon != std::string_view::npos) {
        if (const std::optional<int16_t> kind = kindOfKeyword(surfacePart.substr(0, colon))) {
            type = *kind;
            name = surfacePart.substr(colon + 1);
        }
    }
    Surface* first = modul->getFirstSurface();
    // The reference is UTF-8 while the surfaces keep their names in Windows-1252, hence the
    // conversion before the search.
    Surface* surface = first ? first->findByTypeAndName(type, platform::utf8ToWindows1252(name)) : nullptr;
    if (!surface) {
        std::cerr << "lumeno-dump: the module " << platform::utf16ToUtf8(modul->getFullName(5)) << " has no "
                  << surfaceTypeName(type) << " \"" << name << "\"\n";
        return std::nullopt;
    }
    return NamedSurface{modul, surface};
}
