// The state-machine part of a definition's module page: per machine its picture, drawn by the
// diagram library into the writer's picture, its description, and a table per machine and state.

#include "lumeno/docexport/DocExport.h"

#include "interfaces/DomElement.h"
#include "lumeno/elements/Element.h"
#include "lumeno/export/DiagramPictures.h"
#include "lumeno/export/DocPageWriter.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/DocLanguage.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <algorithm>
#include <string>

namespace {

// Both numbers go to getNumberedText as they stand. The pageText helpers of the other export
// sources subtract one first, so 4 here is the text that pageText would fetch with 5.
constexpr int textNewState = 4;
constexpr int textMachine = 5;
constexpr std::string_view preBlock = "<pre style=\"font-family:Fixedsys,Courier; padding:10px;\">";

std::string narrow(std::u16string_view text) {
    return platform::utf16ToWindows1252(text);
}

// A missing attribute reads as an empty text, so a node without it still gets its row or heading,
// with nothing in that place.
std::string attribute(const DomElement& node, std::u16string_view name) {
    return narrow(node.attribute(name).value_or(u""));
}

// Markup characters of a narrow text escaped.
std::string escaped(std::string_view text) {
    // escapeHtml works on UTF-16, so the narrow text is widened, escaped and narrowed again.
    return narrow(escapeHtml(platform::windows1252ToUtf16(text)));
}

// The node names that get a table of their own. Counting and writing both ask this function, so
// the count in a section heading and the entries below it agree.
bool isState(std::u16string_view name) {
    return name == u"STATE" || name == u"UNITSTATE" || name == u"CONCURREGION";
}

// Looks at direct children only; what a nested state holds is counted when that state's own table
// is written.
int countNamed(const DomElement& node, std::u16string_view name) {
    int count = 0;
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        count += node.child(i).name() == name ? 1 : 0;
    }
    return count;
}

int countStates(const DomElement& node) {
    int count = 0;
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        count += isState(node.child(i).name()) ? 1 : 0;
    }
    return count;
}

// Writes the tables of one machine and numbers its transitions across all of them. The writer is
// held by reference and must outlive the object.
class StateTables {
public:
    explicit StateTables(DocPageWriter& writer) : writer_(writer) {}

    // Writes the machine's own table first, then one for each direct state, each after a line
    // break. The counter restarts here and runs on from table to table: a machine with two
    // transitions of its own and a state with one shows (1), (2) and (3).
    void writeMachine(const DomElement& machine) {
        transitionCounter_ = 0;
        writeTable(machine, true);
        for (std::size_t i = 0; i < machine.childCount(); ++i) {
            if (isState(machine.child(i).name())) {
                writer_.writeModulePage("<br>");
                writeTable(machine.child(i), false);
            }
        }
    }

private:
    // Calls itself for nested states, so a substate's table is complete before the actions and
    // transitions of its parent. Its transitions therefore get the lower numbers: a state with one
    // transition, around a substate with two, shows (1) and (2) inside and (3) outside.
    void writeTable(const DomElement& node, bool topLevel) {
        writer_.tableTitle(topLevel ? std::string() : attribute(node, u"Name"));
        // For the machine itself the count is forced to zero, because writeMachine gives its
        // states separate tables; counted here, they would be written twice.
        const int subStates = topLevel ? 0 : countStates(node);
        if (subStates > 0) {
            writer_.tableSection("SUBSTATE", subStates);
            for (std::size_t i = 0; i < node.childCount(); ++i) {
                if (isState(node.child(i).name())) {
                    writer_.beginSubstate();
                    writeTable(node.child(i), false);
                    writer_.endSubstate();
                }
            }
        }
        writeActions(node, u"DURING", "DURING");
        writeActions(node, u"ENTER", "ENTER");
        if (const int transitions = countNamed(node, u"TRANSITION"); transitions > 0) {
            writer_.tableSection("TRANSITION", transitions);
            for (std::size_t i = 0; i < node.childCount(); ++i) {
                const DomElement& t = node.child(i);
                if (t.name() != u"TRANSITION") {
                    continue;
                }
                // Raised before use, so the first transition is (1).
                ++transitionCounter_;
                // Only the attributes are escaped; the break between them is added afterwards and
                // stays markup. With Desc "a<b" and NewState "S2" the key holds "(1) a&lt;b<br> ",
                // the numbered text and ": S2".
                const std::string key = "(" + std::to_string(transitionCounter_) + ") " +
                                        escaped(attribute(t, u"Desc")) + "<br> " + getNumberedText(textNewState) +
                                        ": " + escaped(attribute(t, u"NewState"));
                // The condition's block is written even when Cond is empty, while getCodeHtml adds
                // nothing for a transition without code.
                const std::string text = std::string(preBlock) + escaped(attribute(t, u"Cond")) + "</pre>" + "<br>" +
                                         getCodeHtml(t.cdataText());
                writer_.tableEntry(key, text);
            }
        }
        writer_.tableEnd();
    }

    // Without a node of this kind the section is left out altogether, heading included.
    void writeActions(const DomElement& node, std::u16string_view kind, std::string_view section) {
        const int count = countNamed(node, kind);
        if (count == 0) {
            return;
        }
        writer_.tableSection(section, count);
        for (std::size_t i = 0; i < node.childCount(); ++i) {
            const DomElement& action = node.child(i);
            if (action.name() == kind) {
                writer_.tableEntry(escaped(attribute(action, u"Desc")), getCodeHtml(action.cdataText()));
            }
        }
    }

    DocPageWriter& writer_;
    int transitionCounter_ = 0;
};

} // namespace

std::string getCodeHtml(std::u16string_view code) {
    if (code.empty()) {
        return {};
    }
    std::string text;
    // Escaping comes first and the enclosing tags are added last, so markup in the code shows as
    // text and the block's own tags still work. A tab gives four blanks whatever its column.
    for (const char c : escaped(narrow(code))) {
        if (c == '\t') {
            text += "    ";
        } else {
            text += c;
        }
    }
    return std::string(preBlock) + text + "</pre>";
}

void writeStateMachineDoc(const ModulDef& def, DocPageWriter& writer, DiagramDocDrawer& diagrams) {
    // Fetched once and drawn on for every machine. Without it the whole part is left out,
    // descriptions and tables included.
    platform::Dc* dc = writer.diagramPicture();
    if (!dc) {
        return;
    }
    for (const StateMachineList* section = def.getFirstStateMachineList(); section; section = section->getNext()) {
        for (const StateMachine* machine = section->getFirstMachine(); machine; machine = machine->getNextMachine()) {
            const DomElement* node = machine->diagram.get();
            // A machine without a parsed diagram, or whose root node has another name, is passed
            // over without a heading.
            if (!node || node->name() != u"MACHINE") {
                continue;
            }
            const std::string name = attribute(*node, u"Name");
            writer.writeModulePage(getNumberedText(textMachine));
            writer.writeModulePage(":\r\n");
            writer.writeModulePage(escaped(name));
            writer.writeModulePage("<br>");
            // Each machine must be drawn and written out before the next one is drawn, since all
            // of them use the same picture. The size returned here goes on to writeDiagramPicture.
            const platform::Size size = drawDiagramPicture(diagrams, diagrams.build(*node), *dc);
            // Named by definition and machine: another definition's machine of the same name keeps
            // its own picture.
            writeDiagramPicture(writer, "StateMachine", def.getName(), name, size, def.getContext());
            writer.writeModulePage("<br><br><br><br><br>" + escaped(attribute(*node, u"Desc")));
            // A fresh object for each machine; only the writer carries over to the next.
            StateTables(writer).writeMachine(*node);
            writer.writeModulePage("<br><br><br><br><br><br>");
        }
    }
}
