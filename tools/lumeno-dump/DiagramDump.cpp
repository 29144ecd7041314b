/*
 * Prints the sequence diagrams and activities of a module definition, each followed by the
 * function that belongs to it. Both entry points look the definition up by name and fail only when
 * it is unknown; a definition without diagrams prints nothing and succeeds. Sequence diagrams are
 * themselves functions and are picked out of the function lists, while an activity is walked node
 * by node and its function is then found by name. Names and conditions pass through oneLine, so
 * that a line break inside them does not split an output line.
 */
#include "DiagramDump.h"

#include "MethodDump.h"

#include "lumeno/model/ActivityList.h"
#include "lumeno/model/Function.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/SeqDiagram.h"
#include "platform/Codec.h"

#include <iostream>
#include <string>

namespace {

ModulDef* definitionNamed(std::string_view name) {
    ModulDef* def = findModulDef(name);
    if (!def) {
        std::cerr << "lumeno-dump: no module definition \"" << name << "\"\n";
    }
    return def;
}

// One line: CRs dropped, line feeds shown as "\n".
std::string oneLine(std::string_view text) {
    // "a", CR, LF, "b" comes out as a\nb with a visible backslash. The conversion to UTF-8 comes
    // last, on the joined text.
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    return platform::windows1252ToUtf8(line);
}

std::string_view nodeTag(uint8_t kind) {
    static constexpr std::string_view tags[] = {"ACTIVITY", "ACTION", "BRANCH", "CODE", "FLOW", "START", "END"};
    // The kind is the index, so the order of the tags must follow the numbers of the node kinds: 2
    // is BRANCH. From 7 on the tag is "?".
    return kind < std::size(tags) ? tags[kind] : std::string_view("?");
}

} // namespace

bool printSequences(std::string_view definition) {
    ModulDef* def = definitionNamed(definition);
    if (!def) {
        return false;
    }
    for (FunctionList* group = def->getFirstFunctionList(); group; group = group->getNext()) {
        for (Function* f = group->getFirstFunction(); f; f = f->getNext()) {
            // The lists also hold functions that are not diagrams; the cast yields null for those.
            const auto* diagram = dynamic_cast<const SeqDiagram*>(f);
            if (!diagram) {
                continue;
            }
            std::string steps;
            std::string events;
            for (const SeqdiagrObj* step = diagram->getFirstStep(); step; step = step->getNext()) {
                steps += (steps.empty() ? "" : ",") + std::to_string(step->getKind());
                if (step->getKind() == SeqdiagrObj::messageStep) {
                    // The kind was checked just before, which is what permits the static_cast.
                    const std::string& event = static_cast<const SeqMESSAGE*>(step)->eventName;
                    // Messages without an event are left out, so `events` can have fewer entries
                    // than `steps` has messages.
                    if (!event.empty()) {
                        events += (events.empty() ? "" : ",") + event;
                    }
                }
            }
            std::cout << "SEQUENCEDIAGRAM " << oneLine(diagram->name) << " TYP=" << oneLine(diagram->typ)
                      << " steps=" << steps << " events=" << oneLine(events) << '\n';
            printFunction(*def, *f);
        }
    }
    return true;
}

bool printActivities(std::string_view definition) {
    ModulDef* def = definitionNamed(definition);
    if (!def) {
        return false;
    }
    const ActivityList* sections = def->getFirstActivityList();
    if (!sections) {
        return true;
    }
    sections->walkActivities([def](Activity& activity, ModulDef*) {
        std::cout << "ACTIVITY " << oneLine(activity.name) << " TYP=" << oneLine(activity.typ) << '\n';
        const auto printNode = [](const ActvObj& node, int depth) {
            // The activity already has its own line above.
            if (node.kind == ActvObj::activityNode) {
                return;
            }
            // Two spaces per level: a node at depth 2 is indented by four.
            std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << nodeTag(node.kind) << ' '
                      << oneLine(node.name);
            if (!node.newState.empty()) {
                std::cout << " new=" << oneLine(node.newState);
            }
            if (!node.cond.empty()) {
                std::cout << " cond=" << oneLine(node.cond);
            }
            std::cout << '\n';
        };
        activity.walkNodes(printNode);
        const FunctionList* groups = def->getFirstFunctionList();
        // An activity without a function of its name ends after its nodes.
        if (Function* f = groups ? groups->findFunction(activity.name) : nullptr) {
            printFunction(*def, *f);
        }
    });
    return true;
}
