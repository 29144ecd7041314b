#pragma once

// The pages of the HTML documentation that list the names of the model's data-type templates,
// picture definitions and display definitions.

// Writes typedefs.htm, typedefsFr.htm, typedefs_verweise.htm, pictdefs.htm and visualdefs.htm into
// the documentation folder "..\doc" beside the output folder, each as UTF-16LE text with a byte-order
// mark and each replaced whole. A page that cannot be written is left out (the log names it) and
// the others are still written.
void writeTypeDefsPages();
