#pragma once

// A diagram's last drawing as text, for the tools that show what a model's diagrams became:
//
//   DIAGRAM <name> handle=<h> size=<cx>x<cy>
//   <TAG> <name> id=<id> rect=<l>,<t>,<r>,<b>        one line per node in drawing order; the
//     <TAG> <name> id=...                            children of a container two blanks deeper
//   <TAG> from=<name or -> to=<name or -> label=<l>,<t>,<r>,<b> path=<x>,<y>;<x>,<y>... desc=<description>
//                                                    one line per transition or flow; the path is
//                                                    the points its line runs through, first end
//                                                    to last ("-": no line between two nodes)
//   HIT <TAG> <name>  or  HIT -                      only when a point is asked
//
// TAG is the element's name (STATE, TRANSITION, ACTION ...), texts are UTF-8, the handle is decimal
// for a state machine and hexadecimal (0x80000001) for an activity. A transition is hit by its
// label, after the nodes.

#include "interfaces/Export.h"
#include "platform/DcTypes.h"

#include <optional>
#include <ostream>

// Nothing is printed for a handle that names no diagram; answers whether it named one.
STAVIO_API bool printDiagram(std::ostream& out, int handle, std::optional<platform::Point> hit = std::nullopt);
