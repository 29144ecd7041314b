#pragma once

// Where the elements write their share of the documentation and of the XML export: the element
// table of the HTML writer's open documentation file, and the export document.

#include "lumeno/export/XmlExport.h"
#include "platform/DcTypes.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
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
    // The file names (lower case) that the diagram pictures of the run's documentation took.
    std::set<std::string> diagramPictureNames;
};
// The current run's.
DocOutput& docOutput();

// A file name for the picture of the diagram `diagram` of the definition `definition` that no
// other picture of the run's documentation has: "<definition>_<diagram>", characters other than
// letters, digits, "_" and "-" as "_", and "_2", "_3" ... added while the name (in any letter case)
// is taken. Without folder and type.
std::string diagramPictureName(std::string_view definition, std::string_view diagram);

class ActivityDocWriter;
// Saves the picture of the diagram `diagram` (a "StateMachine" or an "Activity", `kind`) of
// `size` under its file name (diagramPictureName) in the documentation's picture folder and shows
// it on the module page. A renamed picture is a warning; a picture that draws nothing or cannot be
// written is an error, and the page then links no picture. `context` is the diagram's place.
void writeDiagramPicture(ActivityDocWriter& writer, std::string_view kind, std::string_view definition,
                         std::string_view diagram, platform::Size size, std::string_view context);

// A piece of an element's documentation entry; nothing while no documentation is written.
void writeElementTableText(std::u16string_view text);
