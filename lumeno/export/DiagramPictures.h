#pragma once

// The pictures of the state machines and activities on the module pages of the documentation.

#include "platform/DcTypes.h"

#include <string>
#include <string_view>

class ActivityDocWriter;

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
