#pragma once

// The surfaces that the dump's views name: MODULE/SURFACE, MODULE a full name as the tree view
// prints it ("Root.Tank"), SURFACE a name or KIND:NAME with the keyword of its kind ("ICON:0").
// Without a module the surface is the root's, without a kind a visualisation surface.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Modul;
class Surface;

// A module instance and its own copy of one of its surfaces.
struct NamedSurface {
    Modul* modul = nullptr;
    Surface* surface = nullptr;
};

// The surface that `reference` names in the tree below `root`; nullopt, with a message on standard
// error naming the module or surface that is missing.
std::optional<NamedSurface> findNamedSurface(Modul& root, std::string_view reference);

// The keyword of a surface kind as a reference writes it: the model's keyword without "SURFACE_"
// ("VIS", "ICON", "CTR", "PRINT", "SIGICON", "SIGNAL").
std::string surfaceKindKeyword(int16_t type);

// How the dump names a surface beside its module, as a reference names it: a visualisation surface
// by its name, any other kind as "<KIND>:<name>", since names repeat across kinds.
std::string surfaceLabel(int16_t type, std::string_view name);
