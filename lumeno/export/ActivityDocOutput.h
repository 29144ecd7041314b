#pragma once

// What the activity section of a module's documentation page is written through: the HTML
// writer's pages, its documentation picture and its node tables on one side, the diagram
// library's drawing on the other. Texts are 8-bit in the model's code page; the pieces that the
// section puts together are HTML already.

#include "platform/DcTypes.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

class DomElement;
namespace platform {
class Dc;
}

class ActivityDocWriter {
public:
    virtual ~ActivityDocWriter() = default;

    virtual void writeModulePage(std::string_view text) = 0;
    virtual void writeElementTable(std::string_view text) = 0;
    // The picture that the diagrams are drawn into; null while the writer has none.
    virtual platform::Dc* diagramPicture() = 0;
    // Saves the picture's upper left width x height under `name`, a path relative to the
    // documentation page's folder that ends in "." (the writer adds its picture type).
    virtual bool savePicture(std::string_view name, int16_t width, int16_t height) = 0;
    // Shows the picture saved under `name` (the file name without folder and type) on the module page.
    virtual void insertPicture(std::string_view name, int16_t width, int16_t height) = 0;
    // A node's table: its title row, a section spanning `rows` entries, an entry, the table's end.
    virtual void tableTitle(std::string_view title) = 0;
    virtual void tableSection(std::string_view name, int rows) = 0;
    virtual void tableEntry(std::string_view key, std::string_view text) = 0;
    virtual void tableEnd() = 0;

    // The file names (lower case) that the diagram pictures of this writer's export took.
    std::set<std::string> diagramPictureNames;
};

class DiagramDocDrawer {
public:
    virtual ~DiagramDocDrawer() = default;

    // Builds a new diagram of `element`; its handle, 0 when the element was refused.
    virtual int build(const DomElement& element) = 0;
    // Draws the diagram in the context's current mapping; its size in its own units.
    virtual platform::Size draw(int handle, platform::Dc& dc) = 0;
};

// Neither is owned; the section writes nothing while one is missing.
struct ActivityDocOutput {
    ActivityDocWriter* writer = nullptr;
    DiagramDocDrawer* diagrams = nullptr;
    // The definition whose activities are written; their pictures are named by it.
    std::string definition;
};
