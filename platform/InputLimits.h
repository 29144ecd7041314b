#pragma once

// How much a project's input may hold. Each limit lies far beyond what a real project reaches, so
// that only broken or hostile input meets it; it is refused before it costs more memory or time.

#include <cstddef>
#include <cstdint>

namespace platform {

// A project's file (the model file, settings, tables, window states, pictures): the import's
// benchmark model of a thousand times the sample's bulk is 16 MB. Also keeps the model, the XML
// library's buffer and the document below a few hundred megabytes together.
inline constexpr std::uint64_t maxProjectFileBytes = 64ULL << 20;

// One attribute value or one text of the model, in UTF-16 code units, after entities are expanded.
// The longest a model holds (formulas, setting lists, descriptions) are a few kilobytes.
inline constexpr std::size_t maxXmlAttributeChars = std::size_t{1} << 20;
inline constexpr std::size_t maxXmlTextChars = std::size_t{1} << 20;

// How deep the elements of a model may lie inside one another, the document element at level 1.
// State machines, the deepest the model writes, are read to 64 levels below their module; the
// readers and everything that later walks what they read may then go down level by level.
inline constexpr std::size_t maxXmlNesting = 256;

// Entities of an internal DTD: no generated model declares any. Every expansion gives at most one
// replacement text, so together they stay within one attribute's limit.
inline constexpr std::size_t maxEntityExpansions = 1000;
inline constexpr std::size_t maxEntityTextChars = 1000;
static_assert(maxEntityExpansions * maxEntityTextChars <= maxXmlAttributeChars);

} // namespace platform
