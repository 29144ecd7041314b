#pragma once

// The text of an export document. Each element starts a line of its own (CR LF, then one tab per
// level below the root), an element without children closes with "/>", the file ends with the
// root's closing tag, and text nodes are never written: free text travels in CDATA sections.
// Attributes appear in the order of their names' UTF-16 code units, those with an empty value are
// left out. The declared encoding is the one every byte of the file is in, and every character
// reaches a reader unchanged: what the encoding cannot hold becomes a character reference (in
// CDATA, the section is closed around it), and "]]>" inside CDATA is split across two sections.
// XML 1.0 allows no control character but tab, line feed and carriage return, not even as a
// reference; the others are dropped and counted.

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

enum class XmlEncoding {
    // The model export: one byte per character up to U+00FF.
    Latin1,
    // The parameter files: the target's UTF-8, with its katakana replacement.
    Utf8,
};

struct SerialisedXml {
    std::string bytes;
    // Control characters left out of names, values and CDATA.
    std::size_t droppedControls = 0;
};

// `document` is a document node; its children are written after the declaration.
SerialisedXml serialiseXml(const XERCES_CPP_NAMESPACE::DOMNode& document, XmlEncoding encoding);
