#pragma once

// Elements as the main program names them: dot-separated module steps from the root module, the
// last part the element.

class Element;

// Each part before the last dot steps into a module (Modul::findModulByPath); the last part is
// found among that module's elements and then its sub-modules'. A path without a dot names an
// element of the root module's tree. Null for an unknown path, a null path or a run without a
// module tree.
Element* findElementByPath(const char* path);
