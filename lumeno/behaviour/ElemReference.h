#pragma once

// Actions and surface objects name elements by the reference texts of the model: module paths,
// instance indices given as numbers or by another element ("Pump[$Sel].On"), the "$" prefix and
// the "~" search through the whole tree. The design compilation turns such a text into the C
// expression by which the code of the module being written reaches the element.

#include <cstddef>
#include <string>
#include <string_view>

class CodeWriter;

// The longest reference that the controller's tools and the objects' stored records take; a longer
// one is a model error.
constexpr std::size_t longestElemRef = 149;

// Reports a reference longer than that under `context`. Actions check their references with the
// same text as the expansion, so that the handler sends each place once.
void checkElemRefLength(std::string_view reference, std::string_view context);

// The C expression of `reference` for the writer's current module; empty when it cannot be
// expanded, "NULL" for an element reached only through a module pointer (its packed address is
// left in the writer). A "$" prefix is dropped from `reference` and a "$" index is replaced by the
// index element's C variable, in place. Problems are reported under `context`; the compilation
// goes on.
std::string expandElemReference(CodeWriter& writer, std::string& reference, std::string_view context);
