// The order of the HTML documentation export: the parameters file, the module pages, the element
// tables of the main page, the simulated display's share and the surface pictures.

#include "lumeno/docexport/DocExport.h"

#include "interfaces/PagoraHtml.h"
#include "lumeno/docexport/DocuParams.h"
#include "lumeno/elements/Element.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/export/DocPageWriter.h"
#include "lumeno/export/HtmlWriterOutput.h"
#include "lumeno/export/PagoraDocPageWriter.h"
#include "lumeno/export/StavioDocDrawer.h"
#include "lumeno/import/TypeDefPages.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/SimLibrary.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/views/SysInfoPictures.h"
#include "platform/Codec.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

constexpr int textRemarks = 23;
constexpr int textNoElements = 24;
constexpr int textDataTables = 25;
constexpr int textIoTables = 26;
constexpr int16_t pictureSize = 2000;
// The mark clearDocMarks gives every definition before a pass over the tree.
constexpr int16_t docMarkPending = -1;

// In these three lists the order of the types is the order of the tables on the page.
constexpr std::array<int16_t, 8> interfaceTypes{18, 19, 20, 26, 27, 28, 29, 30};
constexpr std::array<int16_t, 3> dataTypes{1, 17, 24};
constexpr std::array<int16_t, 6> ioTypes{8, 9, 10, 6, 7, 25};

// The text constants are one higher than the index getNumberedText takes: 23 fetches index 22.
std::u16string pageText(int n) {
    return platform::windows1252ToUtf16(getNumberedText(n - 1));
}

// Compares plain ASCII ranges, so the answer does not depend on the locale, and an umlaut is not a
// page name character.
bool isPageNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The definition's remark as text: only the line breaks that the model import put after its line
// ends stay markup.
std::u16string remarkHtml(const ModulDef& def) {
    // Only the full sequence of line end and tag counts as a break; a "<br>" standing alone in the
    // remark is escaped. For "a<b", a break and "c", the break is found at 3, "a<b" is escaped,
    // the break is copied, and the search goes on at 3 + 6 = 9, leaving "c" for the return.
    constexpr std::u16string_view lineBreak = u"\r\n<br>";
    const std::u16string rem = platform::windows1252ToUtf16(def.getRem());
    std::u16string html;
    std::size_t at = 0;
    for (std::size_t end = rem.find(lineBreak); end != std::u16string::npos; end = rem.find(lineBreak, at)) {
        html += escapeHtml(std::u16string_view(rem).substr(at, end - at));
        html += lineBreak;
        at = end + lineBreak.size();
    }
    return html + escapeHtml(std::u16string_view(rem).substr(at));
}

void writeTablesHeading(DocPageWriter& writer, int text) {
    writer.write(u"<h2 class=\"newpage\">");
    writer.write(pageText(text));
    writer.write(u"</h2>\r\n\r\n");
}

// The documentation folders and their picture folders, where the display library's writer opens
// its pages; the pages of a folder that cannot be made fail, and the export says so.
void makeDocumentationFolders() {
    for (const int16_t code : {docfolder::doc, docfolder::doc2}) {
        const std::filesystem::path folder = pagoraDocumentationFolder(code);
        if (folder.empty()) {
            continue;
        }
        const std::filesystem::path pictures = folder / "jpg";
        std::error_code error;
        // One call makes the documentation folder and its picture folder. With the error code it
        // does not throw for a folder it cannot make, so a failure is reported and the other
        // folder is still tried.
        std::filesystem::create_directories(pictures, error);
        if (error) {
            errHandler().send(ErrHandler::Severity::Warning,
                              {ErrHandler::freeText, "Doku-Export: folder " +
                                                         platform::utf8ToWindows1252(pictures.string()) +
                                                         " cannot be made: " + error.message()});
        }
    }
}

} // namespace

// The page and the links to it both take their name from here, so a change applies to both. "Pump
// 1.A" gives "Modul_Pump_1_A.htm".
std::string modulePageFile(std::string_view definition) {
    std::string name(definition);
    // all_of is true for an empty name, so that case needs its own test; it is reported too and
    // gives "Modul_.htm".
    if (!std::all_of(name.begin(), name.end(), isPageNameChar) || name.empty()) {
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !isPageNameChar(c); }, '_');
        errHandler().send(ErrHandler::Severity::Warning,
                          {ErrHandler::freeText, "The module page of definition \"" + std::string(definition) +
                                                     "\" is named \"Modul_" + name +
                                                     ".htm\": letters, digits, \"_\" and \"-\" only"});
    }
    return "Modul_" + name + ".htm";
}

// A null start does nothing. The marks belong to the definitions and not to a table, so each new
// pass over the tree has to reset them.
void clearDocMarks(ModulDef* first) {
    for (ModulDef* def = first; def; def = def->getNext()) {
        def->docMark = docMarkPending;
    }
}

// Returns 0 for a finished page and also for a definition without an instance, which gets no page;
// -1 means that the page could not be opened. Texts come partly from the definition and partly
// from its first instance, which stands for all the others.
int16_t writeModulePage(ModulDef& def, DocExportContext& context) {
    DocPageWriter& writer = context.writer;
    const std::string file = modulePageFile(def.getName());
    const int16_t language = systemSettings().getDokuLanguage();
    // Switched before the texts of the page are fetched. Without language texts the page is
    // written with no switch.
    if (LanguageTexts* texts = languageTexts()) {
        texts->setLanguage(language);
    }
    const std::u16string summary = escapeHtml(def.getInfo());
    std::string ignored;
    // Only the instance is wanted here; the string is there because the call asks for one.
    Modul* instance = def.firstInstance(ignored);
    if (!instance) {
        return 0;
    }
    std::u16string description = instance->getDesc();
    // From here to closeModul there is no return, so an opened page is always closed. An early
    // exit added in between would have to close it as well.
    if (!writer.openModul(file, platform::windows1252ToUtf16(def.getName()), escapeHtml(description), summary)) {
        return -1;
    }
    writer.writeass(u"<h3><font color=\"green\">");
    writer.writeass(pageText(textRemarks));
    writer.writeass(u":</font></h3>\r\n");
    writer.writeass(remarkHtml(def));

    int32_t rows = 0;
    writer.writeass(u"<h3><font color=\"green\">" + documentationDialogText("DocInterface", u"Interface"));
    writer.writeass(u":</font></h3>\r\n");
    // These tables stand inside the module page: no page of their own, no new-page heading, and
    // each definition once.
    for (const int16_t type : interfaceTypes) {
        rows += writeElementTable(writer, *instance, type, false, true, false);
    }
    writePublicFunctions(def, writer);
    writer.writeass(u"<h3><font color=\"green\">" + documentationDialogText("DocIntern", u"Intern"));
    writer.writeass(u":</font></h3>\r\n");
    // The flag beside each type is passed on as oncePerDefinition. The order of the pairs is the
    // order of the tables.
    for (const auto& [type, once] : std::array<std::pair<int16_t, bool>, 10>{{{1, true},
                                                                              {17, true},
                                                                              {24, true},
                                                                              {8, false},
                                                                              {9, false},
                                                                              {6, false},
                                                                              {7, false},
                                                                              {16, true},
                                                                              {31, true},
                                                                              {25, true}}}) {
        rows += writeElementTable(writer, *instance, type, false, once, false);
    }
    // The rows of the interface part and the internal part are added up, so this text appears when
    // neither has an element. Public functions do not count.
    if (static_cast<int16_t>(rows) == 0) {
        writer.writeass(pageText(textNoElements) + u"\n");
    }
    writeStateMachineSection(def, context);
    // The diagram drawer is handed on as it is and may be null, as in the export context.
    ActivityDocOutput activities{&writer, context.diagrams, def.getName()};
    def.writeActivityDoc(activities);
    writeSubModuleLinks(*instance, writer);
    writeSignalPictures(*instance, writer);
    writeMethodsSection(def, writer);
    writer.closeModul();
    return 0;
}

// Walks the definitions in list order and stops at the first page that fails, so the definitions
// after it get no page in this run.
int16_t writeModulePages(DocExportContext& context) {
    for (ModulDef* def = modelRoots().definitionList.get(); def; def = def->getNext()) {
        std::string ignored;
        // The instance is asked for here as well as in writeModulePage, which can also be called
        // directly.
        if (def->getVirtualFlag() != 0 || !def->firstInstance(ignored)) {
            continue;
        }
        if (writeModulePage(*def, context) != 0) {
            return -1;
        }
    }
    return 0;
}

// Runs the export in a fixed order: parameters and type pages, the writer's settings, the module
// pages, the tables of the whole tree, the collected texts, the simulated display and the surface
// pictures. Both ways out call finish; a new return has to do so too.
int16_t generateDocumentation(DocPageWriter& writer, DiagramDocDrawer* diagrams) {
    writeDocuParams();
    writeTypeDefsPages();
    const bool full = hasMode(MODE_EXPORT_HTML);
    const SystemSettings& settings = systemSettings();
    writer.exportHtml(full ? 1 : 0);
    writer.setDocumentationType(settings.docTableOption);
    // The pictures are made here for every project: an embedded display's view is not the only
    // one that needs them.
    writer.makePictures(pictureSize, pictureSize);
    // The pictures have to exist before this point: the signal and state-machine sections leave
    // their content out when the writer hands them no picture.
    DocExportContext context{writer, diagrams};
    if (writeModulePages(context) != 0) {
        // The pages written so far are ended, and the failure is counted, not reported as done.
        writer.finish();
        errHandler().send(ErrHandler::Severity::Error,
                          {ErrHandler::freeText, "Doku-Export: a module page could not be opened"});
        return -1;
    }
    ModulDef* definitions = modelRoots().definitionList.get();
    // The tables of the whole tree start with every definition pending, whatever the module pages
    // did to the marks.
    clearDocMarks(definitions);
    Modul* root = runModel().root.get();
    writeTablesHeading(writer, textDataTables);
    // Without a root module both table headings are still written, but there are no tables below
    // them and no surface pictures later.
    if (root) {
        // Data tables list a definition once, the I/O tables below do not. In both groups each
        // table goes to a page of its own.
        for (const int16_t type : dataTypes) {
            writeElementTable(writer, *root, type, true, true, true);
        }
    }
    writeTablesHeading(writer, textIoTables);
    if (root) {
        for (const int16_t type : ioTypes) {
            writeElementTable(writer, *root, type, true, false, true);
        }
    }
    writer.writeCollectedTexts();
    if (full && writer.hasSimulatedDisplay()) {
        // The language setting is passed one lower: 1 becomes 0.
        writer.writeSimulatedDisplay(settings.getDokuLanguage() - 1);
    }
    if (root) {
        clearDocMarks(definitions);
        writeSysInfoDoc(*root);
    }
    // Files that failed while being written show up only in this count, so a run that got this far
    // can still end with -1.
    const int32_t failed = writer.finish();
    if (failed != 0) {
        errHandler().send(ErrHandler::Severity::Error, {ErrHandler::freeText, "Doku-Export: " + std::to_string(failed) +
                                                                                  " documentation files failed"});
        return -1;
    }
    return 0;
}

// The folders come first because the writer opens its pages in them. The output binding is
// declared before the writer, and as locals are destroyed in reverse order it lasts until the
// writer is gone.
int runHtmlDocumentation() {
    makeDocumentationFolders();
    HtmlWriterOutput bound(docOutput());
    PagoraDocPageWriter writer(simEntries().html_sim);
    StavioDocDrawer diagrams;
    return generateDocumentation(writer, &diagrams);
}
