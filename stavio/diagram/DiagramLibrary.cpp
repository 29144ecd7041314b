/*
 * Sets up what the diagrams of a run share, turns handles back into diagrams and frees the
 * diagrams. A handle is a list position, so freeing empties the entries without removing them;
 * otherwise later handles would reach the wrong diagram.
 */
#include "stavio/diagram/DiagramLibrary.h"

#include "stavio/diagram/DiagramColours.h"
#include "stavio/diagram/DiagramRoots.h"
#include "stavio/diagram/StavioMessageSink.h"

namespace {

platform::Font arial(std::int32_t height, std::int32_t weight) {
    platform::Font font;
    font.face = "Arial";
    font.height = height;
    font.weight = weight;
    return font;
}

} // namespace

DiagramLibrary::DiagramLibrary(const std::filesystem::path& paletteFile)
    : colourNames(diagramColourNames()), palette(readDiagramPalette(paletteFile)),
      smallFont(arial(12, platform::fontweight::normal)), textFont(arial(14, platform::fontweight::normal)),
      boldFont(arial(14, platform::fontweight::bold)), markerPen(platform::Pen::solid(platform::rgb(255, 0, 0), 3)),
      messages(std::make_unique<LogAndStandardErrorSink>()) {}

DiagramLibrary::~DiagramLibrary() {
    // Done here so that diagrams and viewers go while the message sink still exists; as the last
    // member declared, it would otherwise be destroyed first.
    freeDiagrams(*this);
}

void freeDiagrams(DiagramLibrary& library) {
    for (auto& diagram : library.stateMachines) {
        diagram.reset();
    }
    for (auto& diagram : library.activities) {
        diagram.reset();
    }
    library.objectViewers.clear();
}

DiagramRoot* diagramOf(int handle) {
    if (handle == 0) {
        return nullptr;
    }
    DiagramLibrary& library = diagramLibrary();
    const auto bits = static_cast<std::uint32_t>(handle);
    const std::uint32_t index = bits & ~activityHandleBit;
    const auto entry = [index](const auto& list) -> DiagramRoot* {
        // Handle 0x80000002 gives index 2 and so activities[1]. Index 0 is refused before the
        // subtraction could wrap, and a freed entry yields null.
        return index >= 1 && index <= list.size() ? list[index - 1].get() : nullptr;
    };
    return (bits & activityHandleBit) ? entry(library.activities) : entry(library.stateMachines);
}
