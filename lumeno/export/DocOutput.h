#pragma once

// Where the elements write their share of the documentation and of the XML export: the element
// table of the HTML writer's open documentation file, and the export document.

#include <xercesc/util/XercesDefs.hpp>

#include <functional>
#include <string_view>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMElement;
XERCES_CPP_NAMESPACE_END

// The element-table file of the documentation that the HTML writer has open.
class HtmlElementTable {
public:
    virtual ~HtmlElementTable() = default;
    virtual void writeass(std::u16string_view text) = 0;
};

struct DocOutput {
    // Not owned; null while no documentation is written.
    HtmlElementTable* htmlTable = nullptr;
    // The HTML documentation export of the documentation jobs; 0 when it is done. Unset while the
    // build has none.
    std::function<int()> generateDocumentation;
};
// The current run's.
DocOutput& docOutput();

// A piece of an element's documentation entry; nothing while no documentation is written.
void writeElementTableText(std::u16string_view text);

// The XML export document of the module instances.
class XmlExport {
public:
    explicit XmlExport(XERCES_CPP_NAMESPACE::DOMDocument* document) : document_(document) {}

    // A new element of the document, not yet placed.
    XERCES_CPP_NAMESPACE::DOMElement* createElement(std::string_view tag);
    // The value is 8-bit text of the model's code page.
    static void setAttribute(XERCES_CPP_NAMESPACE::DOMElement* node, std::string_view name, std::string_view value);
    // The value is UTF-16 text, kept whole.
    static void setAttribute(XERCES_CPP_NAMESPACE::DOMElement* node, std::string_view name, std::u16string_view value);

private:
    XERCES_CPP_NAMESPACE::DOMDocument* document_;
};
