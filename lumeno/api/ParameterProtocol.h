#pragma once

// The parameter protocol: a text that lists, module by module, every parameter with its
// description, value and unit, for archiving or comparing parameter sets.

#include <string>

class Element;
class Modul;

// The protocol of `modul`'s tree: each module's sub-modules first, then its heading (CR LF, its C
// name, CR LF) before its first listed element, then a line per parameter (assign type 1), system
// datum (17, while the settings export system parameters) and process datum (24, while they export
// process data).
std::string parameterProtocol(Modul& modul);

// One element's line: name, description, the value with its unit split into number and unit for a
// numeric element, each but the last followed by the CSV separator; CR LF. Empty for an element
// that the protocol does not list.
std::string parameterProtocolLine(Element& element);
