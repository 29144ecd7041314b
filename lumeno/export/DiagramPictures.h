#pragma once

// The pictures of the state machines and activities on the module pages of the documentation.

#include "platform/DcTypes.h"

#include <string>
#include <string_view>

class ActivityDocWriter;
class DiagramDocDrawer;

namespace platform {
class Dc;
}

// The white border around a diagram's picture: what the diagram draws at its edges (the title
// tag, a frame, a label) stays off the picture's edge.
constexpr int32_t diagramPictureMargin = 10;

// Draws the diagram of `handle` into the writer's picture (2000 x 2000 pixels) on white, inside a
// border of diagramPictureMargin, shrunk to fit when it is larger; answers the size of the part
// that shows it, border included, or (0, 0) when the diagram draws nothing.
platform::Size drawDiagramPicture(DiagramDocDrawer& diagrams, int handle, platform::Dc& dc);

// A file name for the picture of the diagram `diagram` of the definition `definition` that no
// other picture of the writer's export has: "<definition>_<diagram>", characters other than
// letters, digits, "_" and "-" as "_", and "_2", "_3" ... added while the name (in any letter case)
// is taken. Without folder and type.
std::string diagramPictureName(ActivityDocWriter& writer, std::string_view definition, std::string_view diagram);

// Saves the writer's picture of the diagram `diagram` (a "StateMachine" or an "Activity", `kind`)
// of `size` under its file name (diagramPictureName) in the documentation's picture folder and
// shows it on the module page. A renamed picture is a warning; a picture that draws nothing or
// cannot be written is an error, and the page then shows no picture. `context` is the diagram's
// place in the model.
void writeDiagramPicture(ActivityDocWriter& writer, std::string_view kind, std::string_view definition,
                         std::string_view diagram, platform::Size size, std::string_view context);
