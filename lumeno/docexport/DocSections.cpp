// The sections of the documentation pages: element tables, public functions, sub-module links,
// methods, signal pictures and the state-machine heading.

#include "lumeno/docexport/DocExport.h"

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/export/DocPageWriter.h"
#include "lumeno/model/AssignTypeDocs.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/SurfacePicture.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/surface/VisObj.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int textSubModules = 17;
constexpr int textNoSubModules = 18;
constexpr int textNoMethods = 19;
constexpr int textSignals = 20;
constexpr int textStateMachines = 21;
constexpr int textNoStateMachines = 22;
// The signal picture's bitmap holds this many columns and rows.
constexpr int32_t signalPictureColumns = 2000;
constexpr int32_t signalPictureRows = 2000;
// Room kept around what a signal surface draws.
constexpr int32_t signalPictureMargin = 10;

// Numbered text n of the pages is key TEXTn.
std::u16string pageText(int n) {
    return platform::windows1252ToUtf16(getNumberedText(n - 1));
}

std::u16string wide(std::string_view text) {
    return platform::windows1252ToUtf16(text);
}

// Used only to learn whether there is a public function at all, so the search ends at the first
// one in any group.
const Function* findPublicFunction(const ModulDef& def) {
    for (const FunctionList* group = def.getFirstFunctionList(); group; group = group->getNext()) {
        for (const Function* f = group->getFirstFunction(); f; f = f->getNext()) {
            if (f->typ == "PUBLIC") {
                return f;
            }
        }
    }
    return nullptr;
}

} // namespace

// The first element of the type supplies the heading and the class word for the whole table. If
// there is none, or it has no assignment, nothing is written and the result is 0, so a type that
// is not in use leaves no empty table.
int16_t writeElementTable(DocPageWriter& writer, Modul& modul, int16_t assignType, bool newPageHeading,
                          bool oncePerDefinition, bool ownPage) {
    // The ownPage flag goes to this search and again to writeAssignTypeDocs. Both have to get the
    // same value, or the heading could come from an element that the rows do not cover.
    Element* first = findElementWithAssignType(&modul, assignType, ownPage ? 1 : 0);
    if (!first || !first->getAssign()) {
        return 0;
    }
    const Assign& assign = *first->getAssign();
    const std::u16string heading = escapeHtml(wide(assign.getDescriptionIn(documentationLanguage())));
    const std::string classWord = assign.getClassText();
    // The contents list each table page once, under the heading it is written beneath; a table of
    // a module page has no page of its own.
    if (ownPage) {
        // The name in the contents entry and the one given to openElementPage are put together
        // separately and must stay equal, or the entry leads nowhere.
        writer.addContentsEntry(u"Tab_" + wide(classWord) + u".htm", u"<h2>" + heading + u"</h2> ");
    }
    if (ownPage) {
        // The writer opens the page in its element-table folder (doc).
        writer.openElementPage("Tab_" + classWord + ".htm");
    }
    writer.writeass((newPageHeading ? u"<h4 class=\"newpage\">" : u"<h4>") + heading + u"</h4> \n");
    writer.writeass(u"<table border=2 cellspacing=0 width=100% bordercolor=black>\n");
    // The call takes no writer and returns only the number of rows. It has to stay between the
    // opening and the closing table tag, because its rows belong there.
    const int16_t rows = writeAssignTypeDocs(&modul, assignType, oncePerDefinition ? 1 : 0, ownPage ? 1 : 0);
    writer.writeass(u"</table> \n");
    writer.writeass(u"<br><br><br><br><br>");
    // Closed only if it was opened above; otherwise the module page stays open for its next
    // section.
    if (ownPage) {
        writer.closeElementPage();
    }
    return rows;
}

void writePublicFunctions(ModulDef& def, DocPageWriter& writer) {
    // Checked before anything is written, so a definition without public functions gets neither
    // heading nor table.
    if (!findPublicFunction(def)) {
        return;
    }
    writer.writeass(u"<h3>" + documentationDialogText("DocPublicFunctions", u"Public Functions") + u"</h3> \n");
    writer.writeass(u"<table border=2 cellspacing=0 width=100% bordercolor=black>\n");
    std::string name;
    Modul* instance = def.firstInstance(name);
    // The table is labelled with the name of the first instance, or with an empty text if the
    // definition has none.
    const std::string label = instance ? instance->getFullNameNarrow(2) : std::string();
    if (const FunctionList* groups = def.getFirstFunctionList()) {
        groups->writeHtmlTable("PUBLIC", label);
    }
    writer.writeass(u"</table> \n");
    writer.writeass(u"<br><br><br><br><br>");
}

// Links the direct children only; deeper modules are linked from the pages of their own parents.
void writeSubModuleLinks(Modul& modul, DocPageWriter& writer) {
    writer.write(u"<h3 class=\"newpage\"><br>");
    writer.write(pageText(textSubModules));
    writer.write(u":</h3>\r\n\r\n");
    if (!modul.getFirstChild()) {
        writer.writeass(pageText(textNoSubModules) + u"\r\n");
        return;
    }
    const int16_t language = systemSettings().getDokuLanguage();
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        ModulDef* def = child->getDefinition();
        // The definition supplies the page name and the second half of the link text, so a child
        // without one cannot be linked. Virtual children are left out.
        if (child->virt != 0 || !def) {
            continue;
        }
        std::u16string info;
        child->getInfoLang(info, language);
        // Built by the same function that names the page file, so the link matches even where
        // characters of the name were replaced.
        std::u16string link = u"<a href=\"" + wide(modulePageFile(def->getName())) + u"\">";
        if (child->entryMark != 0) {
            link += u'\u00BB';
        }
        // The child's own information comes first and its definition's second, both escaped: "Pump
        // left" and "Pump" read "Pump left - Pump".
        link += escapeHtml(info) + u" - " + escapeHtml(def->getInfo()) + u"</a><br>\n";
        writer.writeass(link);
    }
}

void writeMethodsSection(ModulDef& def, DocPageWriter& writer) {
    writer.write(u"<h3 class=\"newpage\"><br>" + documentationDialogText("DocMethods", u"Methodes") +
                 u":</h3>\r\n\r\n");
    const FunctionList* groups = def.getFirstFunctionList();
    // Only functions of the cFunction type count here; a definition with groups but none of that
    // type gets the text for no methods.
    if (groups && groups->countFunctions(Function::cFunction) > 0) {
        groups->writeHtmlCode();
    } else {
        writer.writeass(pageText(textNoMethods) + u"\r\n");
    }
}

// For each signal surface the whole drawing is made in a bitmap of its own, the used part is
// copied into the writer's picture, and that is saved and then placed in the page. A surface that
// fails is reported and skipped, and the others still follow.
void writeSignalPictures(Modul& modul, DocPageWriter& writer) {
    platform::Dc* dc = writer.signalPicture();
    if (!dc || !modul.getFirstSurface()) {
        return;
    }
    // A reference into the run's output state, so the numbers run on from module to module. A
    // local counter would give the second module the file names of the first.
    int16_t& pictureNumber = docOutput().signalPictureNumber;
    // The step searches from the following surface on; searching from the current one would find
    // it again and never end. The last surface has no successor and ends the loop.
    for (Surface* surface = modul.getFirstSurface()->findByType(Surface::SIGNAL); surface;
         surface = surface->getNext() ? surface->getNext()->findByType(Surface::SIGNAL) : nullptr) {
        VisObj* first = surface->getFirstVisObj();
        // A surface without objects is passed over before a number is taken, as is one that draws
        // nothing.
        if (!first) {
            continue;
        }
        ViewState view;
        view.modul = &modul;
        view.surface = surface;
        // The picture is cut to what the surface draws, its objects and their connections, wherever
        // they lie: a connection may stand left of or above the surface's origin.
        const WholeSurface whole =
            drawWholeSurface(modul, view, surface->getName(), Surface::SIGNAL, {}, platform::rgb(255, 255, 255));
        platform::Bitmap* target = dc->bitmap();
        if (!whole.error.empty() || !target) {
            errHandler().send(ErrHandler::Severity::Error,
                              {ErrHandler::freeText,
                               "Doku-Export: the signal picture of " + surface->getName() +
                                   " could not be drawn: " + (whole.error.empty() ? "no bitmap" : whole.error)});
            continue;
        }
        if (whole.drawn.isEmpty()) {
            continue;
        }
        // The drawn area widened by the margin. Its size, and not that of the surface, decides how
        // large the saved picture is.
        const platform::Rect part = shownPart(whole, {}, signalPictureMargin);
        copyPixels(whole.bitmap, part, *target);
        // The smallest of the part, the fixed limit and the target bitmap: with a target 2000
        // wide, a part of 640 columns is saved as 640 and one of 2400 as 2000. The limit also
        // keeps both values within the 16 bits they are cast to.
        const int32_t width = std::min({part.right - part.left, signalPictureColumns, target->width()});
        const int32_t height = std::min({part.bottom - part.top, signalPictureRows, target->height()});
        // Raised before saving, so a picture that could not be written uses up its number. If 7
        // fails, the next surface gets 8.
        pictureNumber = static_cast<int16_t>(pictureNumber + 1);
        const int number = pictureNumber;
        if (!writer.saveSignalPicture(platform::formatC("..\\doc2\\jpg\\signal%d.", number),
                                      static_cast<int16_t>(width), static_cast<int16_t>(height))) {
            errHandler().send(
                ErrHandler::Severity::Error,
                {ErrHandler::freeText, platform::formatC("Doku-Export: the picture signal%d.png of ", number) +
                                           surface->getName() + " could not be written"});
            continue;
        }
        // Heading and picture are written only after the file was saved, so the page does not
        // point to a picture that failed. The name here must carry the same number as the saved
        // file.
        writer.write(u"<h3 class=\"newpage\">");
        writer.write(pageText(textSignals));
        writer.write(u": ");
        writer.write(escapeHtml(wide(surface->getName())));
        writer.write(u"</h3>");
        writer.insertPicture(platform::formatC("signal%d", number), static_cast<int16_t>(width),
                             static_cast<int16_t>(height));
    }
}

// The heading is always written. Below it come the machines, or the text for none if the
// definition has no list; with a list but no diagram drawer nothing follows.
void writeStateMachineSection(ModulDef& def, DocExportContext& context) {
    DocPageWriter& writer = context.writer;
    writer.write(u"<h3 class=\"newpage\"><br>");
    writer.write(pageText(textStateMachines));
    writer.write(u":</h3>\r\n\r\n");
    if (def.getFirstStateMachineList()) {
        if (context.diagrams) {
            writeStateMachineDoc(def, writer, *context.diagrams);
        }
    } else {
        writer.writeass(pageText(textNoStateMachines) + u"\r\n");
    }
}
