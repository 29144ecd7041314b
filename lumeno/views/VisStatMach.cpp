/*
 * Marks the active states of a state machine's diagram, from the machine down into its nested unit
 * states. setActiveNode collects the watched elements and the chain; update compares them with
 * their last values and, after a change, lets searchActiveState rebuild current_. The first
 * element's text selects the top-level state, and the chain supplies the texts for the levels
 * below. Both current_ and previous_ map a machine's name to its node, which lets update unmark
 * just the nodes that are no longer active.
 */
#include "lumeno/views/VisStatMach.h"

#include "interfaces/DomElement.h"
#include "lumeno/elements/Element.h"
#include "platform/Codec.h"
#include "stavio/Stavio.h"

#include <utility>

namespace {

std::string attributeText(const DomElement& element, std::u16string_view name) {
    const std::optional<std::u16string_view> value = element.attribute(name);
    return value ? platform::utf16ToWindows1252(*value) : std::string();
}

// A state element of the machine or of one of its unit states; the previous state of a machine
// is none.
bool isStateElementName(std::string_view name) {
    // The second test is needed because "OldStat" itself contains "Stat".
    return name.find("Stat") != std::string_view::npos && name.find("OldStat") == std::string_view::npos;
}

} // namespace

VisStatMach::VisStatMach(std::shared_ptr<const DomElement> machine) : DiagramPicture(std::move(machine)) {}

// Elements beyond maxStateElements are not taken, but the chain is replaced on every call, even by
// null.
void VisStatMach::setActiveNode(Element* element, Element* chain) {
    if (element && count_ < maxStateElements) {
        states_[count_++] = element;
    }
    chain_ = chain;
}

void VisStatMach::fitDiagram(CWnd* window) {
    measureAndFit();
    VisObj::fitDiagram(window);
}

void VisStatMach::update(const DrawContext& ctx) {
    bool changed = !evaluated_;
    // Runs through all elements without stopping at the first change; a last value left stale
    // would report another change at the next update.
    for (std::size_t i = 0; i < count_; ++i) {
        const double value = states_[i]->getShownValue();
        const int32_t state = states_[i]->getState();
        if (value != lastValues_[i] || state != lastStates_[i]) {
            lastValues_[i] = value;
            lastStates_[i] = state;
            changed = true;
        }
    }
    // evaluated_ is set only in here, so the first marking waits until there is both an element
    // and a diagram.
    if (changed && count_ > 0 && element_) {
        evaluated_ = true;
        for (const auto& [machine, node] : current_) {
            previous_[machine] = node;
        }
        current_.clear();
        // Must run before the unmarking below, because it nulls the entries of previous_ whose
        // nodes are still active. The other watched elements only trigger this search; their texts
        // are not read here.
        searchActiveState(states_[0]->getValueSelText(), *element_);
        for (const auto& entry : previous_) {
            if (entry.second) {
                setActVisNode(handle_, entry.second, 0);
            }
        }
        previous_.clear();
        for (const auto& entry : current_) {
            setActVisNode(handle_, entry.second, 1);
        }
        // Taking a node off the marked ones leaves it the diagram's current node, which is framed
        // too: with nothing active now, no node may stay current.
        if (current_.empty()) {
            setActVisNode(handle_, nullptr, 0);
        }
        repaint(ctx);
    }
    serveRedraw(ctx);
}

bool VisStatMach::searchActiveState(std::string_view text, const DomElement& parent) {
    const std::string machine = attributeText(parent, u"Name");
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        const DomElement& child = parent.child(i);
        const std::u16string_view tag = child.name();
        const bool subMachine = tag == u"SUBMACHINE";
        const bool container = tag == u"UNITSTATE" || tag == u"CONCURREGION";
        if (tag != u"STATE" && !subMachine && !container) {
            continue;
        }
        const std::string name = attributeText(child, u"Name");
        // A sub-machine's states are expanded into its reference under names that start with it.
        const bool active = text == name || (subMachine && text.size() > name.size() + 1 && text.starts_with(name) &&
                                             text[name.size()] == '_');
        if (!active) {
            continue;
        }
        const auto previous = previous_.find(machine);
        if (previous != previous_.end() && sameElement(previous->second, &child)) {
            // Still active: it stays marked rather than being taken off and put back.
            previous->second = nullptr;
        }
        current_[machine] = &child;
        // The nested search files its node under the container's own name. Its result is not used,
        // so the container stays marked even when no inner state matches.
        if (container) {
            searchActiveState(unitStateText(machine, name), child);
        }
        return true;
    }
    return false;
}

// Machine M and state Run look for M_Run: an element named StatM_Run matches, OldStatM_Run does
// not. The first match in chain order decides, and without one the text is empty.
std::string VisStatMach::unitStateText(std::string_view machine, std::string_view state) const {
    const std::string joined = std::string(machine) + "_" + std::string(state);
    for (Element* element = chain_; element; element = element->getNext()) {
        const std::string& name = element->getName();
        if (isStateElementName(name) && name.find(joined) != std::string::npos) {
            return element->getValueSelText();
        }
    }
    return {};
}
