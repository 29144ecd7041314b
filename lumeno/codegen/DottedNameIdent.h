#pragma once

// A dotted module path ("_Anlage.Pumpe1.Motor") turned into a C identifier of the generated code.

#include <string>

// Joins the parts with "_", each but the last cut to the Ctr setting NL (the first keeping its
// leading "_" and "\" besides). 1 when the path changed form; 0 for an empty path or one without
// a dot, which stays as it is.
int dottedNameToIdent(std::string& path);
