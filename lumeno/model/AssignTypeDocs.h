#pragma once

// The element rows of one assign type over the module tree: the documentation gathers them into one
// element table per assign type.

#include <cstdint>
#include <string>

class Element;
class Modul;

// Writes the element's documentation row with `location` as its module text when it has an assign
// of `type`: the short form for assign type 25, the full form for every other. 1 when it wrote.
int writeElementDocIfAssignType(Element* element, int16_t type, const std::string& location);

// The first element of the module's own list whose assign has `type`; with `recurse` 1, then the
// first in its sub-modules (and theirs) and then in its following siblings. Null when none has.
Element* findElementWithAssignType(Modul* module, int16_t type, int16_t recurse);

// Writes the rows of `type` of the module's elements under its full name; with `recurse` 1 also
// those of its sub-modules and following siblings. With `oncePerDefinition` set, only the first
// instance of a definition met for a type writes its rows. Answers the number of rows written.
int16_t writeAssignTypeDocs(Modul* module, int16_t type, int16_t oncePerDefinition, int16_t recurse);
