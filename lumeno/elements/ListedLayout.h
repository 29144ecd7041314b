#pragma once

// How the compilation's struct.lst lists an element's value: the type word and size of its line,
// and with its forced type, decimals and kind the layout that every reader of the list (the links,
// the recorder, the tools) reads its bytes by. The value check, the CSV export and the compile's
// range check take the same layout, so that a number one of them takes is a number for all.

#include "interfaces/ElementValueCodec.h"

#include <cstdint>
#include <string_view>

class Assign;
class Element;

// The kinds of assign whose elements the list names FLAG, whatever their keyword.
bool isFlagLikeAssign(int16_t assignType);

// The kind column of the element's line: FLAG for the flag-like assigns, else the assign's keyword.
std::string_view listedKindName(const Assign& assign);

// The layout of the element's line.
ValueLayout listedLayout(const Element& element);

// The layout of a line of `size` bytes for the element: what a record's column of that size holds.
ValueLayout listedLayout(const Element& element, int size);
