// The activity section of a module's documentation page: per activity its picture, drawn by the
// diagram library into the HTML writer's picture, its description and a table per node.

#include "lumeno/elements/Element.h"
#include "lumeno/export/ActivityDocOutput.h"
#include "lumeno/export/DiagramPictures.h"
#include "lumeno/model/Activity.h"
#include "lumeno/model/ActivityList.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/DocLanguage.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <algorithm>
#include <filesystem>

namespace {

// Numbers handed to getNumberedText, which supplies the fixed words of the page instead of
// literals here.
constexpr int textActivities = 39;
constexpr int textNoActivities = 40;
constexpr int textActivity = 41;

// Model texts go into the page as text, never as markup.
std::string html(std::string_view text) {
    // Escaping works on the wide text, so the Windows-1252 bytes are widened first and narrowed
    // again afterwards. The result can then be joined directly with the narrow markup around it.
    return platform::utf16ToWindows1252(escapeHtml(platform::windows1252ToUtf16(text)));
}

// Plain ASCII ranges, so the answer does not depend on the locale: an umlaut byte, a blank or a
// dot fails and is replaced in pictureFileName.
bool isPictureNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Counts direct children, not their descendants. writeDocRows announces this number to the writer
// before it sends the entries, so the test here has to stay the same as the one in its two loops.
int countChildren(const ActvObj& node, uint8_t kind) {
    int count = 0;
    for (const ActvObj* child = node.getFirstChild(); child; child = child->getNext()) {
        count += child->kind == kind ? 1 : 0;
    }
    return count;
}

// Doubles as the filter of writeDocRows: a kind that ends in the empty text gets no table, so a
// new node kind stays off the page until it has a case here.
std::string_view tableKind(uint8_t kind) {
    switch (kind) {
    case ActvObj::action:
        return "ACTION";
    case ActvObj::branch:
        return "BRANCH";
    case ActvObj::start:
        return "START";
    default:
        return {};
    }
}

} // namespace

std::string pictureFileName(std::string_view name) {
    std::string file(name);
    // Replaces byte for byte and keeps the length: "Pump 1.a" becomes "Pump_1_a".
    std::replace_if(file.begin(), file.end(), [](char c) { return !isPictureNameChar(c); }, '_');
    return file;
}

std::string Activity::pictureName() const {
    return pictureFileName(name);
}

void ModulDef::writeActivityDoc(ActivityDocOutput& out) const {
    if (!out.writer) {
        return;
    }
    // Written before the sections are looked at, so a definition without any still gets this
    // heading, followed by the text that there are none.
    out.writer->writeModulePage("<h3 class=\"newpage\"><br>" + getNumberedText(textActivities) + ":</h3>\r\n\r\n");
    if (!activityLists_) {
        out.writer->writeElementTable(getNumberedText(textNoActivities) + "\r\n");
        return;
    }
    for (const ActivityList* section = activityLists_.get(); section; section = section->getNext()) {
        // Only the first activity is called, because writeDoc itself goes on through the
        // activities behind it. A section without activities adds nothing.
        if (const Activity* first = section->getFirstActivity()) {
            // The definition's name goes into a copy, so the caller's output keeps the name it
            // came with while the copy still writes through the same writer.
            ActivityDocOutput named = out;
            named.definition = getName();
            first->writeDoc(named);
        }
    }
}

void Activity::writeDoc(ActivityDocOutput& out) const {
    ActivityDocWriter* writer = out.writer;
    platform::Dc* dc = writer ? writer->diagramPicture() : nullptr;
    // All three are needed before the first text goes out: without a writer, its picture or the
    // diagram library the activities leave no partial page, not even their names.
    if (!dc || !out.diagrams) {
        return;
    }
    for (const Activity* activity = this; activity; activity = activity->getNextActivity()) {
        writer->writeModulePage(getNumberedText(textActivity) + ":\r\n");
        writer->writeModulePage(html(activity->name) + "<br>");
        // An activity without a document goes on with handle 0, so its name, description and node
        // tables still appear.
        const int handle = activity->document ? out.diagrams->build(*activity->document) : 0;
        // All activities of the loop draw into the same dc, so each picture has to be written out
        // before the next round draws again. The size returned here is what the written picture is
        // given.
        const platform::Size size = drawDiagramPicture(*out.diagrams, handle, *dc);
        // Named by definition and activity: another definition's activity of the same name keeps
        // its own picture.
        writeDiagramPicture(*writer, "Activity", out.definition, activity->name, size, activity->context);
        writer->writeModulePage("<br><br><br><br><br>" + html(activity->desc));
        if (const ActvObj* first = activity->getFirstChild()) {
            first->writeDocRows(out);
        }
        writer->writeModulePage("<br><br><br>");
    }
}

// Keeps the order of writer calls for each table: title, then each section with its number of
// entries, then exactly that many entries, then the end. Nodes of other kinds are passed over, but
// the walk continues behind them.
void ActvObj::writeDocRows(ActivityDocOutput& out) const {
    ActivityDocWriter* writer = out.writer;
    if (!writer) {
        return;
    }
    for (const ActvObj* node = this; node; node = node->getNext()) {
        const std::string_view kind = tableKind(node->kind);
        if (kind.empty()) {
            continue;
        }
        // The prefix tells the writer that the table is an activity's.
        writer->tableTitle("__ACTIVITY__<tr><td colspan=3><b>" + std::string(kind) + ": " + html(node->name) +
                           "</b></td></tr>\r\n");
        // A section is opened only when it has entries, so a node without code and flow children
        // gets a table with nothing but its title.
        if (const int codes = countChildren(*node, codeNode); codes > 0) {
            writer->tableSection("CODE", codes);
            for (const ActvObj* child = node->getFirstChild(); child; child = child->getNext()) {
                if (child->kind == codeNode) {
                    writer->tableEntry(html(child->name), html(child->code));
                }
            }
        }
        if (const int flows = countChildren(*node, flow); flows > 0) {
            writer->tableSection("FLOW", flows);
            // The word before the flow's target is the page's language, as every other word.
            const std::string target =
                "<br> " + platform::utf16ToWindows1252(escapeHtml(documentationDialogText("DocFlowTarget", u"to"))) +
                ": ";
            for (const ActvObj* child = node->getFirstChild(); child; child = child->getNext()) {
                if (child->kind == flow) {
                    // The left cell joins flow name, word and target: flow "f1" to "Run" gives
                    // "f1<br> to: Run" when the word is "to". The right cell holds the condition,
                    // preformatted, above the flow's code.
                    writer->tableEntry(html(child->name) + target + html(child->newState),
                                       "<pre style=\"font-family:Fixedsys,Courier; padding:10px;\">" +
                                           html(child->cond) + "</pre><br>" + html(child->code));
                }
            }
        }
        writer->tableEnd();
        writer->writeModulePage("<br>");
    }
}
