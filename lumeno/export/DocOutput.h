#pragma once

// Where the elements write their share of the documentation and of the XML export: the element
// table of the HTML writer's open documentation file, and the export document.

#include "lumeno/export/XmlExport.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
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

// The menu page of the documentation that lists the surfaces' pictures per module.
class HtmlVisMenu {
public:
    virtual ~HtmlVisMenu() = default;
    virtual void writeVisMenuAll(std::u16string_view text) = 0;
};

struct DocOutput {
    // Not owned; null while no documentation is written.
    HtmlElementTable* htmlTable = nullptr;
    HtmlVisMenu* visMenu = nullptr;
    // The HTML documentation export of the documentation jobs; 0 when it is done. Unset while the
    // build has none.
    std::function<int()> generateDocumentation;
    // The number of the last signal picture of the documentation: the pictures are numbered on
    // over every module page of the run.
    int16_t signalPictureNumber = 0;
};
// The current run's.
DocOutput& docOutput();

// A piece of an element's documentation entry; nothing while no documentation is written.
void writeElementTableText(std::u16string_view text);
