#pragma once

// The parts of an element field's target record that need no field: the option text as the target
// reads it, the byte string made of it, the kind code of a display definition, the pool type of a
// value and the expansion of "$~" references, which the conditions share.

#include <cstdint>
#include <string>
#include <string_view>

class CodeWriter;
class Element;

// The field's option text rewritten for the target: MD's two hexadecimal digits in decimal and a
// blank, JH as the code of its character (76, 'L', when there is none), the sub-text numbers D, U
// and V above 0 as SD, SU and ST, and the element's own access level (0 or more) as PL in place of
// the field's.
std::string rewriteFieldOptions(std::string_view option, int16_t subTextD, int16_t subTextU, int16_t subTextV,
                                int16_t elementLevel);

// The byte string of a rewritten option text: the total length, a code and its value for each
// known key, and the closing 0 (part of the result). No other byte is 0: the target stops there.
std::string encodeOptionBytes(std::string_view rewritten);

// The kind code of a display definition by its name (a field of the Windows-font definition passes
// its own definition name instead) and the definition's kind. A moving or turning picture
// definition (kinds 36 and 37) adds the define QL_EXTGRA once.
uint16_t fieldKindCode(std::string_view definitionName, int definitionKind);

// The type of the pool slot that holds the element's value.
int16_t varPoolTypeOf(Element* element);

// Rewrites a "$~" (or "~") element reference into the element's C address: looked up below the
// writer's current module, then outwards from it, then below the root. Answers whether an element
// was found; the name keeps its text without the "$~" when none was.
bool expandDollarTildeReference(CodeWriter& writer, std::string& name);
