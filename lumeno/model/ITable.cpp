/*
 * Stores the settings entries of the model file and lays them over the finished module tree. The
 * setAttr methods only keep what an entry carries; apply later walks the chain, and each entry
 * finds its module by comma path and writes its values there. An element entry works in a fixed
 * order: texts, format, communication type, CANopen object, then assign string and Sim equation.
 * To make messages point at the entry, the contexts of element, definition and assign are swapped
 * for a while and put back.
 */
#include "lumeno/model/ITable.h"

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <optional>
#include <utility>

namespace {

constexpr int messageElementNotFound = 3;
constexpr int messageMissingNodeType = 68;
constexpr int messageMissingControllerId = 69;
constexpr int messageMissingDirectory = 70;
constexpr std::string_view moduleEntryArgument = "ITableSM";
// The element has an object in the controller's CANopen dictionary.
constexpr uint16_t canOpenUse = 0x100;

// Assign types whose communicated flag is the number at the start of the assign string: flags
// and the process-data kinds.
bool takesCommunicatedFromText(int16_t assignType) {
    // Types 16 and 24 to 30 inclusive: 24 and 30 pass, 23 and 31 don't. applyComType marks the
    // other types as communicated whatever their text says.
    return assignType == 16 || (assignType >= 24 && assignType <= 30);
}

// Runs `change` with `context` as the assign's context and restores the assign's own after it.
template <typename Change> void withAssignContext(Assign& assign, const std::string& context, Change change) {
    std::string own = assign.getContextPath();
    assign.setContextPath(context);
    change();
    assign.setContextPath(std::move(own));
}

} // namespace

// --- The entry chain ---------------------------------------------------------------------------

ModPath::~ModPath() {
    // A table can hold thousands of entries; freeing them one by one keeps the stack flat.
    std::unique_ptr<ModPath> rest = std::move(next);
    // The move empties next before the old entry is deleted, so each destructor finds no followers
    // and doesn't recurse.
    while (rest) {
        rest = std::move(rest->next);
    }
}

int ModPath::setAttr(std::string_view /*attribute*/, std::u16string_view /*value*/) {
    return 0;
}

void ModPath::apply(Modul* root) {
    for (ModPath* entry = this; entry; entry = entry->next.get()) {
        entry->applyEntry(root);
    }
}

void ModPath::checkTexts() const {
    for (const ModPath* entry = this; entry; entry = entry->next.get()) {
        checkRtxt(entry->description, entry->contextPath);
        checkRtxt(entry->information, entry->contextPath);
    }
}

// Finds nothing and leaves the text alone, which is why SettingsTable::findAssign first skips to
// an element entry.
int ModPath::findAssign(std::string& /*text*/, Modul* /*modul*/, Assign* /*assign*/) {
    return -1;
}

bool ModPath::setCommonAttr(std::string_view attribute, std::u16string_view value) {
    if (attribute == "Name") {
        name = platform::utf16ToWindows1252(value);
    } else if (attribute == "Desc") {
        description = value;
    } else if (attribute == "Info") {
        information = value;
    } else {
        return false;
    }
    return true;
}

Modul* ModPath::findModul(Modul* root, std::string_view parts) {
    Modul* current = root;
    // An empty path answers root itself, and a null root stays null. For "Root,Pump" the first
    // round looks up "Root" and leaves "Pump"; the second finds no comma, looks up "Pump" from
    // there and empties the rest, which ends the loop.
    while (current && !parts.empty()) {
        const std::size_t comma = parts.find(',');
        const std::string_view part = parts.substr(0, comma);
        current = current->findArrayInstance(part);
        parts = comma == std::string_view::npos ? std::string_view() : parts.substr(comma + 1);
    }
    return current;
}

// --- Element entries ---------------------------------------------------------------------------

int ITableElem::setAttr(std::string_view attribute, std::u16string_view value) {
    if (setCommonAttr(attribute, value)) {
        return 0;
    }
    if (attribute == "AssignString") {
        assignString = platform::utf16ToWindows1252(value);
        // Set even for an empty value: an empty assign string still counts as carried and reaches
        // the assign, while an empty Desc, Info or FormatString counts as absent.
        hasAssignString = true;
    } else if (attribute == "Sim") {
        sim = platform::utf16ToWindows1252(value);
        hasSim = true;
    } else if (attribute == "FormatString") {
        formatString = value;
    } else if (attribute == "CF") {
        comType = platform::utf16ToWindows1252(value);
        hasComType = true;
    }
    return 0;
}

int ITableElem::findAssign(std::string& text, Modul* modulOfAssign, Assign* assignOfElement) {
    if (text.empty()) {
        return -1;
    }
    // Matches the whole name, comma path included, and the first match wins. The cast passes over
    // module entries, even when their name is equal. Without a match the text keeps what the
    // caller put in.
    for (ModPath* entry = this; entry; entry = entry->next.get()) {
        auto* elementEntry = dynamic_cast<ITableElem*>(entry);
        if (elementEntry && elementEntry->name == text) {
            text = elementEntry->assignString;
            elementEntry->modul = modulOfAssign;
            elementEntry->assign = assignOfElement;
            return 0;
        }
    }
    return -1;
}

void ITableElem::applyEntry(Modul* root) {
    // Everything before the last comma is the module path: "Root,Pump,Speed" gives "Root,Pump" and
    // "Speed". Without a comma the path is empty and the element is looked up in root.
    const std::size_t lastComma = name.rfind(',');
    const std::string_view path =
        lastComma == std::string::npos ? std::string_view() : std::string_view(name).substr(0, lastComma);
    const std::string elementName = lastComma == std::string::npos ? name : name.substr(lastComma + 1);
    Modul* found = findModul(root, path);
    if (!found) {
        return;
    }
    modul = found;

    // Looked up without waiting: the tree is complete, and a missing element is only this entry's
    // concern.
    if (Element* element = found->findLinkTarget(elementName)) {
        assign = element->getAssign();
        if (!description.empty()) {
            element->setDesc(description);
        }
        if (!information.empty()) {
            element->setInfo(information);
        }
        if (!formatString.empty()) {
            element->parseFormatString(formatString, contextPath);
            ElementDef* definition = element->getDefinition();
            // setStdVal runs with the entry's place in both contexts, so that what it reports
            // leads to the entry. The definition serves other instances too, so its own context
            // must come back afterwards.
            std::string elementContext = element->getErrorContext();
            std::string definitionContext = definition ? definition->contextPath : std::string();
            element->setErrorContext(contextPath);
            if (definition) {
                definition->contextPath = contextPath;
            }
            element->setStdVal();
            element->setErrorContext(std::move(elementContext));
            if (definition) {
                definition->contextPath = std::move(definitionContext);
            }
        }
        if (element->getDefinition() && (hasComType || hasAssignString)) {
            applyComType(*element);
        }
        if (assign && assignString.find("CANOPEN") != std::string::npos) {
            applyCanOpen(*element);
        }
    } else {
        errHandler().sendMessage(elementName, contextPath, messageElementNotFound);
    }

    // This is the found element's assign or, when no element was found, one that an earlier
    // findAssign may have left in the entry.
    if (assign) {
        withAssignContext(*assign, contextPath, [this] {
            if (hasAssignString) {
                assign->setAssignString(assignString.c_str());
            }
            if (hasSim) {
                assign->setSimEquation(sim, modul);
            }
        });
    } else {
        errHandler().send(ErrHandler::Severity::Log, "Kein Assign bei Element " + name + "\r\n");
    }
}

void ITableElem::applyComType(Element& element) const {
    const ElementDef& own = *element.getDefinition();
    // The copy is decoded as the definition was, with what the entry carries in place of the
    // definition's own texts; without a ComType of its own the entry keeps the definition's masks.
    ElementDef copy(own);
    // The entry's own ComType replaces the definition's entirely: the masks start from zero, so
    // none of the copied ones is carried into the new decoding.
    if (hasComType) {
        copy.comTypeP = 0;
        copy.comTypeE = 0;
        copy.comTypeD = 0;
        copy.comTypeB = 0;
        copy.comTypeC = 0;
        copy.comTypeX = 0;
        copy.comType = comType;
    } else {
        copy.comType.clear();
        copy.comTypeLetters = own.comTypeLetters;
    }
    // An empty assign string leaves the definition's text in the copy, although applyEntry still
    // hands the empty one to the assign later.
    if (hasAssignString && !assignString.empty()) {
        copy.assignString = assignString;
    }
    copy.contextPath = contextPath;
    copy.checkComType(contextPath);
    copy.prepareAssign();
    element.takeComTypeFrom(copy);
    if (Assign* elementAssign = element.getAssign()) {
        // The kind comes from the definition, the text from the copy after prepareAssign: it began
        // as the entry's assign string if that was not empty, else as the definition's.
        if (takesCommunicatedFromText(own.assignType)) {
            elementAssign->setCommunicatedFrom(copy.assignString);
        } else {
            elementAssign->setCommunicated(true);
        }
    }
}

void ITableElem::applyCanOpen(Element& element) const {
    // Asked before takeCanOpenEntry, which may give the assign its first entry; afterwards the two
    // cases look the same. Only a new entry adds the use flag.
    const bool hadEntry = assign->getCanOpenEntry() != nullptr;
    CanOpenEntry* entry = ElementDef::takeCanOpenEntry(*assign, assign->getType(), contextPath);
    if (!entry) {
        return;
    }
    if (!hadEntry) {
        element.addUseFlags(canOpenUse);
    }
    entry->parseIndex(assignString, contextPath);
    if (!comType.empty()) {
        entry->parseComType(comType, contextPath);
    }
    ElementDef* definition = element.getDefinition();
    if (!entry->isPdo && definition) {
        definition->markSdoOnly(modul);
    }
}

// --- Module entries ----------------------------------------------------------------------------

int ITableSM::setAttr(std::string_view attribute, std::u16string_view value) {
    if (setCommonAttr(attribute, value)) {
        return 0;
    }
    if (attribute == "CtrID") {
        ctrId = platform::utf16ToWindows1252(value);
        // For example, "7 PTL=A" leaves controller id "7" and PTL text "A". Without "PTL=" the
        // value is kept whole, blanks included.
        if (ctrId.find("PTL=") != std::string::npos) {
            // The last plain word is the controller id, the last "PTL=" word the PTL text.
            const std::string text = std::move(ctrId);
            // A moved-from string has no guaranteed content, and a text of "PTL=" words alone must
            // leave the id empty.
            ctrId.clear();
            std::size_t at = 0;
            while (at < text.size()) {
                const std::size_t start = text.find_first_not_of(' ', at);
                if (start == std::string::npos) {
                    break;
                }
                // find answers npos for the last word; the cap makes that word end with the text,
                // and the loop with it.
                const std::size_t end = std::min(text.find(' ', start), text.size());
                const std::string word = text.substr(start, end - start);
                if (const std::size_t marker = word.find("PTL="); marker != std::string::npos) {
                    ptl = word.substr(marker + 4);
                } else {
                    ctrId = word;
                }
                at = end;
            }
        }
    } else if (attribute == "CtrDIR") {
        ctrDir = platform::utf16ToWindows1252(value);
    } else if (attribute == "SmType") {
        smType = platform::atoiC(platform::utf16ToWindows1252(value));
    }
    return 0;
}

void ITableSM::applyEntry(Modul* root) {
    Modul* found = findModul(root, name);
    if (!found) {
        return;
    }
    modul = found;
    if (!description.empty()) {
        found->setDesc(description);
    }
    if (!information.empty()) {
        found->setInfo(information);
    }
    ErrHandler& errors = errHandler();
    // A missing SmType is reported, but the PTL text below is still applied; the id and folder are
    // not, since they need type 1 or 2.
    if (smType == -1) {
        errors.sendMessage(moduleEntryArgument, contextPath, messageMissingNodeType);
    } else {
        found->smType = static_cast<int16_t>(smType);
        // The module may have become independent: the marks below it and the global data names
        // follow.
        if (root) {
            root->markUnderIndependent(0);
            root->assignGlobalDataNames(0, 1, "");
        }
    }
    // The leading "_" lets propagatePTL override the lists of the sub-modules. It is written even
    // when the entry has no PTL text, leaving just "_"; the context changes only with a text.
    found->ptl = "_" + ptl;
    if (!ptl.empty()) {
        found->ptlContext = contextPath;
    }
    // Export targets need both an id and an output folder. Each is checked on its own: a missing
    // one is reported and leaves the module's value as it was, while the other still takes effect.
    if (smType == 1 || smType == 2) {
        if (ctrId.empty()) {
            errors.sendMessage(moduleEntryArgument, contextPath, messageMissingControllerId);
        } else {
            found->ownCtrId = ctrId;
            found->ctrId = ctrId;
            found->setCtrIDInIndependent(ctrId, ctrId);
        }
        if (ctrDir.empty()) {
            errors.sendMessage(moduleEntryArgument, contextPath, messageMissingDirectory);
        } else {
            found->ctrDir = ctrDir;
        }
    }
}

// --- The run's table ---------------------------------------------------------------------------

ModPath* SettingsTable::last() const {
    ModPath* entry = first.get();
    while (entry && entry->next) {
        entry = entry->next.get();
    }
    return entry;
}

ModPath* SettingsTable::append(ModPath* end, std::unique_ptr<ModPath> entry) {
    ModPath* added = entry.get();
    // `end` must really be the last entry: assigning its next frees whatever was linked there, and
    // a null `end` replaces the whole chain.
    if (end) {
        end->next = std::move(entry);
    } else {
        first = std::move(entry);
    }
    return added;
}

void SettingsTable::apply(Modul* root) {
    if (first) {
        first->apply(root);
    }
}

void connectSettingsTable(SettingsTable& table) {
    assignState().pathTable = &table;
}

std::optional<std::string> SettingsTable::findAssign(const std::string& name, Modul* modul, Assign* assign) {
    // The first element entry searches the rest of the table itself.
    ModPath* entry = first.get();
    while (entry && !dynamic_cast<ITableElem*>(entry)) {
        entry = entry->next.get();
    }
    std::string text = name;
    if (!entry || entry->findAssign(text, modul, assign) != 0) {
        // Not found differs from an entry whose assign string is empty, which answers an empty
        // text.
        return std::nullopt;
    }
    return text;
}
