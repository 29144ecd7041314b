/*
 * Turns the names in the device, picture and display definition lists into static HTML tables.
 * Each page is built whole as one UTF-16 string and then handed to writePage, which finds the
 * folder and stores it. The three typedefs pages depend on each other: the frameset loads the
 * other two by file name, and the navigation page reaches the tables through their anchors and the
 * frame name "Daten". A change to one of these names has to be made in each builder that uses it.
 */
#include "lumeno/import/TypeDefPages.h"

#include "fundel/Fundel.h"
#include "interfaces/PagoraHtml.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Codec.h"
#include "platform/Paths.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

constexpr std::u16string_view tableOpen = u"<table border=2 cellspacing=0 width=100% bordercolor=black>";
// Opens the html element and closes the head, but leaves the body out, because the frameset page
// must continue with a frameset instead. Whoever uses it closes the html element.
constexpr std::u16string_view headLine = u"<html> <head> <title>TypeDefs</title> <link rel=stylesheet "
                                         u"type=\"text/css\" href=\"ql_styles.css\"> </head>";

// Model names may hold "<" or "&": they are shown as text, never taken as markup.
std::u16string nameRow(const std::string& name) {
    return u"\r\n<tr> <td>" + escapeHtml(platform::windows1252ToUtf16(name)) + u"\r\n </td> </tr>";
}

// Beside the display library's pages, which link to these.
void writePage(const char* name, std::u16string_view text) {
    const std::filesystem::path folder = pagoraDocumentationFolder(docfolder::doc);
    // Checked for each page separately, so a run without the folder logs five lines, one per page.
    if (folder.empty()) {
        FDaddToLogFile(std::string(name) + ": no documentation folder without the display library's run\r\n");
        return;
    }
    std::filesystem::path path = platform::resolveIn(folder, name, true).path;
    // Falls back to the plain name, so the write below gets a path in either case.
    if (path.empty()) {
        path = folder / name;
    }
    // A page that cannot be written is logged; the other pages do not depend on it.
    FDwriteOutputFileAt(path, platform::encodeUtf16Le(text, true));
}

// The template kinds in the order of their tables, by the number each template answers.
struct TemplateKind {
    int16_t type;
    std::u16string_view heading;
};
// The position here sets the order on the page and pairs a kind with its rows; the type number
// alone decides which devices match. A further kind needs a larger array size and its own link in
// navigationPage.
constexpr std::array<TemplateKind, 5> templateKinds{{
    {1, u"\r\n<H1><a name=\"ENUM\">ENUMs </a> </H1>"},
    {2, u"\r\n<H1><a name=\"EBIN\">EBINs </a> </H1>"},
    {3, u"\r\n<H1><a name=\"ESTR\">ESTRs </a> </H1>"},
    {4, u"\r\n<H1><a name=\"ETIM\">ETIMs </a> </H1>"},
    {5, u"\r\n<H1><a name=\"EDAT\">EDATs </a> </H1>"},
}};

// Goes through the device list once, collecting rows per kind, and then joins the tables. A kind
// without devices keeps its heading, so the navigation link to its anchor still has a target.
std::u16string typedefsPage() {
    std::array<std::u16string, templateKinds.size()> rows;
    for (const Device* device = deviceList(); device; device = device->getNext()) {
        for (std::size_t kind = 0; kind < templateKinds.size(); ++kind) {
            // A device whose type is outside 1 to 5 matches no kind and is not listed.
            if (device->getType() == templateKinds[kind].type) {
                rows[kind] += nameRow(device->getId());
            }
        }
    }
    std::u16string page = u"\r\n" + std::u16string(headLine) + std::u16string(tableOpen);
    for (std::size_t kind = 0; kind < templateKinds.size(); ++kind) {
        // The first table was opened together with the head. Kinds 1 to 4 open their own, which
        // gives five openings for the five closings below.
        if (kind > 0) {
            page += u"<br>";
            page += tableOpen;
        }
        page += templateKinds[kind].heading;
        page += u"\r\n";
        page += rows[kind];
        page += kind + 1 < templateKinds.size() ? u"\r\n</table>" : u"\r\n</table> </html>";
    }
    return page;
}

std::u16string framesetPage() {
    return u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\"\r\n"
           u"\"http://www.w3.org/TR/html4/frameset.dtd\">"
           u"\r\n" +
           std::u16string(headLine) +
           u"\r\n<frameset cols=\"250,*\">"
           u"\r\n<frame src=\"typedefs_verweise.htm\" name=\"Navigation\">"
           u"\r\n<frame src=\"typedefs.htm\" name=\"Daten\">"
           u"\r\n<noframes>   <body> <p><a href=\"typedefs_verweise.htm\">Navigation</a> "
           u"<a href=\"typedefs.htm\">TypeDefs</a></p>    </body>  </noframes>"
           u"\r\n</frameset>"
           u"\r\n</html>";
}

// The links load into the frame "Daten" and leave the navigation standing; the last one uses _top
// to replace the whole frameset. Only its label follows the documentation language.
std::u16string navigationPage() {
    return std::u16string(headLine) +
           u"\r\n<body> "
           u"\r\n<h1> TypeDefs</h1> <hr>"
           u"\r\n<p><a href=\"typedefs.htm#ENUM\" target=\"Daten\">ENUMs</a> </p> "
           u"<p> <a href=\"typedefs.htm#EBIN\" target=\"Daten\">EBINs</a></p>"
           u"\r\n<p><a href=\"typedefs.htm#ESTR\" target=\"Daten\">ESTRs</a> </p> "
           u"<p> <a href=\"typedefs.htm#ETIM\" target=\"Daten\">ETIMs</a></p>"
           u"\r\n<p><a href=\"typedefs.htm#EDAT\" target=\"Daten\">EDATs</a> </p>"
           u"\r\n<hr><p><a href=\"printall.htm\" target=_top>" +
           documentationDialogText("Zurueck", u"Back") + u"</a> </p>\r\n</body>\r\n</html>";
}

std::u16string namesPage(std::u16string_view heading, const std::u16string& rows) {
    return std::u16string(tableOpen) + std::u16string(heading) + u"\r\n" + rows + u"\r\n</table>";
}

} // namespace

void writeTypeDefsPages() {
    writePage("typedefs.htm", typedefsPage());
    writePage("typedefsFr.htm", framesetPage());
    writePage("typedefs_verweise.htm", navigationPage());

    // Rows keep the order of the list, and equal names are not merged. An empty list still gives a
    // page with its heading.
    std::u16string pictureRows;
    for (const VisPict* picture = visPictures().head(); picture; picture = picture->getNextPict()) {
        pictureRows += nameRow(picture->getName());
    }
    writePage("pictdefs.htm", namesPage(u"\r\n<H1>PictDefs </H1>", pictureRows));

    std::u16string displayRows;
    for (const VisDef* definition = visDefList().head(); definition; definition = definition->next) {
        displayRows += nameRow(definition->name);
    }
    writePage("visualdefs.htm", namesPage(u"\r\n<H1>VisualDefs </H1>", displayRows));
}
