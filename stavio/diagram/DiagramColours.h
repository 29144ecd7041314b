#pragma once

// Colours named in a diagram's attributes ("BkCol" and the like).

#include "stavio/diagram/DiagramLibrary.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

class DiagramRoot;

// The 19 colour names that diagrams use.
std::map<std::u16string, platform::Color, std::less<>> diagramColourNames();
// The palette of a 256-colour bitmap file (entries after its 54-byte headers, blue, green, red,
// reserved); what the file lacks stays black.
DiagramPalette readDiagramPalette(const std::filesystem::path& file);
// Empty, "GLOBALBK", "NON" and "UNKNOWN" give the diagram's background colour, "GLOBAL" its
// global colour, digits an entry of the palette (0 to 249, else black), names their colour
// (exactly as written; an unknown name is black).
platform::Color colorFromText(std::u16string_view text, const DiagramRoot& root);
