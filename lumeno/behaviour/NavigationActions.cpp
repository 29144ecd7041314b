/*
 * Checks what the navigation actions name and writes their fixed-size records for the controller.
 * Setting an attribute stores texts and numbers; check later looks up the module and surface and
 * keeps the pointers that getOpenModul and getTargetSurface hand out. writeTargetData does not use
 * those pointers: it works from the stored texts and the writer's current module, adds rows to the
 * module or element table where needed and puts their indices into the record. The overrides also
 * call the Action version of the method, ahead of the record when writing and after their own work
 * when checking or executing.
 */
#include "lumeno/behaviour/NavigationActions.h"

#include "lumeno/behaviour/ElemReference.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/surface/Surface.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace {

constexpr int messageModuleNotFound = 1;
constexpr int messageElementNotFound = 3;
constexpr int messageSurfaceNotFound = 98;
constexpr int messageBlanksAroundSurfaceName = 169;
// checkIndex leaves modules of this kind alone: their instance is settled at run time, so there is
// no array size to hold the index against.
constexpr int16_t modulPointerSmType = 3;
// A module under a module pointer is named by the pointer's access number in the upper bits.
constexpr int32_t accessNumberFactor = 4096;
// The longest reference that the controller's stored records were laid out for.
constexpr std::size_t longestReference = 149;
// One step out of the current module. ActionOpen::check takes steps off two characters at a time
// and has to change along with this text.
constexpr std::string_view outerStep = "_\\";

bool isBlank(char c) {
    // isspace is defined for unsigned char values and EOF; a plain char above 0x7F can be
    // negative, so it is cast first.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool hasSurroundingBlanks(std::string_view text) {
    // front() and back() need a character to read, hence the test for an empty text first.
    return !text.empty() && (isBlank(text.front()) || isBlank(text.back()));
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Null both for a module without surfaces and for a name that no controller surface has, so
// callers need a single test.
Surface* findCtrSurface(Modul& modul, std::string_view name) {
    Surface* first = modul.getFirstSurface();
    return first ? first->findByTypeAndName(Surface::SURFACE_CTR, name) : nullptr;
}

void warnBlanksAroundSurfaceName(const std::string& surfaceNr, const std::string& context) {
    // The name is used unchanged after the warning, so "5001 " is looked up with its blank.
    if (hasSurroundingBlanks(surfaceNr)) {
        errHandler().send(ErrHandler::Severity::Warning, {messageBlanksAroundSurfaceName, surfaceNr}, context);
    }
}

// The text between the first "[" and the first "]" after it; none without both.
std::optional<std::string_view> bracketIndex(std::string_view reference) {
    // For "Pump[2]" open is 4 and close is 6, which gives "2". "[]" gives an empty text, which is
    // not the same as no index.
    const std::size_t open = reference.find('[');
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t close = reference.find(']', open);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return reference.substr(open + 1, close - open - 1);
}

// A controller surface is named by a number, which the record carries.
void putSurfaceNumber(TargetRecord& record, const std::string& surfaceNr) {
    record.putShort(record.at(4, 6), platform::atoiC(surfaceNr));
}

} // namespace

// --- OPEN ---------------------------------------------------------------------------------------------

Modul* ActionOpen::getOpenModul() {
    // Until check has found the module, the base class answers.
    return fields_.openModul ? fields_.openModul : Action::getOpenModul();
}

Surface* ActionOpen::getTargetSurface() {
    return fields_.targetSurface ? fields_.targetSurface : Action::getTargetSurface();
}

void ActionOpen::setAttribute(std::string_view name, std::string_view value) {
    if (name == "SurfaceNr") {
        fields_.surfaceNr = value;
    } else if (name == "ID") {
        fields_.modulRef = value;
    } else {
        ActionKind::setAttribute(name, value);
    }
}

void ActionOpen::flagElemRefs(Modul* modul) {
    const std::string& reference = fields_.modulRef;
    const std::size_t open = reference.find('[');
    const std::size_t close = reference.find(']');
    // What stands between the brackets can name an element; the rest of the reference names
    // modules. For "Pump[$Sel]" the text passed on is "$Sel".
    if (modul && open != std::string::npos && close != std::string::npos && close > 0 && close > open) {
        const std::string index = reference.substr(open + 1, close - open - 1);
        if (!index.empty()) {
            modul->flagElementsInText(index, 2, getContext());
        }
    }
    Action::flagElemRefs(modul);
}

void ActionOpen::check(Modul* modul) {
    const std::string& reference = fields_.modulRef;
    const std::string& context = getContext();
    if (reference.size() > longestReference) {
        errHandler().sendMessage("Module reference longer than 149 characters: " + reference, context,
                                 ErrHandler::freeText);
    }
    warnBlanksAroundSurfaceName(fields_.surfaceNr, context);
    if (contains(reference, outerStep)) {
        // Climbing out only reaches outer modules, which hold this one; anything after the steps
        // names a module beside it.
        std::string rest = reference;
        // "_\_\Pump" shrinks to "_\Pump" and then to "Pump", which brings the warning; "_\"
        // shrinks to nothing and passes.
        while (contains(rest, outerStep)) {
            rest.erase(0, std::min<std::size_t>(2, rest.size()));
        }
        if (!rest.empty()) {
            errHandler().send(ErrHandler::Severity::Warning,
                              "opening a neighbour module can cause unexpected behaviour", context);
        }
    }
    if (modul) {
        // Replaces the module of an earlier check, even with null, so that a check for another
        // instance does not go on with the old module.
        fields_.openModul = modul->findModulByPath(reference);
        if (fields_.openModul) {
            fields_.targetSurface = findCtrSurface(*fields_.openModul, fields_.surfaceNr);
        }
        checkIndex(modul);
    }
    // Stands outside the module test, so an action that was never resolved is reported without a
    // module too. checkIndex has run by then, so a bad index gets its own report ahead of this
    // one.
    if (!fields_.openModul || !fields_.targetSurface) {
        errHandler().sendMessage(reference + " " + fields_.surfaceNr, context, messageSurfaceNotFound);
    }
    Action::check(modul);
}

// The index of an array instance must name an element or be a number within the array. An index
// beyond the array leaves the instance lookup without a module; the index is checked all the same,
// so that the report says why.
void ActionOpen::checkIndex(Modul* modul) {
    const std::string& reference = fields_.modulRef;
    const std::size_t open = reference.find('[');
    if (open == std::string::npos) {
        return;
    }
    // Looked up by the path before the bracket, because the full reference with a bad index may
    // find no module whose size could be compared.
    Modul* indexed = modul->findModulByPath(std::string_view(reference).substr(0, open));
    if (!indexed || indexed->smType == modulPointerSmType) {
        return;
    }
    const std::size_t close = reference.find(']', open);
    const std::string_view afterOpen = std::string_view(reference).substr(open + 1);
    // In "Pump[$Sel]" the text after the bracket is "$Sel]" and end is 4, so "$Sel" is looked up,
    // with its "$". Without a closing bracket everything from the "$" on is taken.
    if (const std::size_t dollar = afterOpen.find('$'); dollar != std::string_view::npos) {
        const std::size_t end = close == std::string::npos ? afterOpen.size() : close - open - 1;
        const std::string_view element =
            dollar < end ? afterOpen.substr(dollar, end - dollar) : afterOpen.substr(dollar);
        if (!modul->findElementRef(element)) {
            errHandler().sendMessage(reference, getContext(), messageElementNotFound);
        }
        return;
    }
    const std::string_view index =
        afterOpen.substr(0, close == std::string::npos ? afterOpen.size() : close - open - 1);
    // atoiC alone would take "2x" as 2, so each character is tested as well. In an array of size 4
    // the index 5 is reported.
    const bool digitsOnly = std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int32_t value = platform::atoiC(index);
    if (!digitsOnly || value < 0 || value > indexed->arraySize) {
        errHandler().sendMessage(reference, getContext(), messageModuleNotFound);
    }
}

// Settles the record's module reference in one of three forms: a packed pointer number, -1 for an
// empty path, or the index of a module-table row. The path is looked up afresh from the writer's
// current module, not taken from check. False is returned after a report, and the caller then
// writes no record.
bool ActionOpen::modulReference(CodeWriter* writer, int16_t& reference) {
    const std::string& modulRef = fields_.modulRef;
    const std::string& context = getContext();
    Modul* current = writer->getCurrentModul();
    const std::size_t open = modulRef.find('[');
    const std::string_view modulPart = std::string_view(modulRef).substr(0, open);
    Modul* modul = current ? current->findModulByPath(modulPart) : nullptr;
    if (!modul) {
        errHandler().sendMessage(modulRef, context, messageModuleNotFound);
        return false;
    }

    if (modul->isUnderModulPointer()) {
        // Access number 2 gives 8192, so "Ptr[3]" becomes 8195 and a bare "Ptr" stays 8192. The
        // index has the lower twelve bits to itself and must stay below 4096, or it would run into
        // the pointer's number.
        const int32_t pointerBase = modul->getAccessNr() * accessNumberFactor;
        std::string indexText;
        if (open == std::string::npos) {
            fields_.ptrIndex = static_cast<int16_t>(pointerBase);
        } else if (const std::optional<std::string_view> index = bracketIndex(modulRef)) {
            indexText = *index;
            // atoiC gives 0 for a name as well as for "0", so a zero result needs the second look
            // at the text below. "IDX" reads as 0 too and leaves pointerBase as it is.
            const int32_t value = platform::atoiC(indexText);
            // "IDX" stands for the instance that the controller's run-time is at.
            if (value != 0 || contains(indexText, "0") || indexText == "IDX") {
                fields_.ptrIndex = static_cast<int16_t>(pointerBase + value);
            } else {
                // -1 says that an element gives the index; indexElem must then be set, which the
                // test below makes sure of.
                fields_.ptrIndex = -1;
                fields_.indexElem = current->findElementRef(indexText);
            }
        } else {
            // Without a closing bracket there is no index to read; the text after "[" serves for
            // the report.
            indexText = modulRef.substr(open + 1);
        }
        if (fields_.ptrIndex == -1 && !fields_.indexElem) {
            errHandler().sendMessage(indexText, context, messageElementNotFound);
            return false;
        }
        // An index that an element gives is found by the controller's run-time; the record names
        // the pointer alone.
        reference = fields_.ptrIndex != -1 ? fields_.ptrIndex : int16_t{0};
        return true;
    }

    // Nothing stands before the bracket, or the reference is empty: -1 goes into the record and no
    // table row is added.
    if (modulPart.empty()) {
        reference = -1;
        return true;
    }
    std::string line = "\t(struct S_Modul QL_MROM *)&" + modul->buildCNameString() + ",// ActionOpen\r\n";
    // With an index the row needs the address of that instance, so the access text takes the place
    // of the module's plain address.
    if (open != std::string::npos) {
        const std::string access = current->getElemAccessText(modulRef, context, false);
        if (!access.empty()) {
            line = "\t(struct S_Modul QL_MROM *)" + access + ",// ActionOpen\r\n";
        }
    }
    reference = writer->addModulTableEntry(line);
    return true;
}

void ActionOpen::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    int16_t reference = -1;
    // Settled before beginRecord, so that a reference that cannot be resolved leaves no record
    // begun.
    if (!modulReference(writer, reference)) {
        return;
    }
    // With the first number of each pair, the module reference stands at 4 and the surface number
    // at 6 in a record of 8 bytes; the second numbers place the same fields in the other layout. A
    // field that moves has to move in both.
    TargetRecord record = beginRecord(writer, 8, 12);
    record.putShort(record.at(4, 6), reference);
    record.putShort(record.at(6, 8), platform::atoiC(fields_.surfaceNr));
    writeRecord(writer, record);
}

// --- CLOSE --------------------------------------------------------------------------------------------

void ActionClose::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    // CLOSE has no data of its own, so the record goes out as beginRecord made it.
    writeRecord(writer, beginRecord(writer, 4, 8));
}

void ActionClose::execute(Modul* modul) {
    if (!modul) {
        return;
    }
    if (const Surface* shown = getSurface()) {
        // find leaves views untouched when the surface has no view in this module. An entry may
        // also hold a null view, so both are tested before the host is asked to close anything.
        const auto view = modul->views.find(shown->getName());
        if (view != modul->views.end() && view->second) {
            lumenoHost().closeView(view->second->customView());
        }
    }
    Action::execute(modul);
}

// --- GOTOPAGE -----------------------------------------------------------------------------------------

void ActionGotoPage::setAttribute(std::string_view name, std::string_view value) {
    if (name == "PageNr") {
        fields_.pageNr = platform::atoiC(value);
    } else if (name == "Elem_Val") {
        addPairs(value);
    } else {
        ActionKind::setAttribute(name, value);
    }
}

// Each name and each value ends with a comma. The last value may lack its comma ("mode,1", as
// models write a single pair): it is read all the same, since dropping it would send the page
// switch without the value the model sets. A name with nothing after its comma keeps no value.
void ActionGotoPage::addPairs(std::string_view list) {
    std::size_t at = 0;
    while (true) {
        const std::size_t nameEnd = list.find(',', at);
        if (nameEnd == std::string_view::npos) {
            return;
        }
        // Stored before it is known whether a value follows, so there are never more values than
        // names. writeTargetData counts by the values and relies on this when it indexes the
        // names.
        fields_.elemNames.emplace_back(list.substr(at, nameEnd - at));
        std::size_t valueEnd = list.find(',', nameEnd + 1);
        if (valueEnd == std::string_view::npos) {
            const std::string_view rest = list.substr(nameEnd + 1);
            if (rest.find_first_not_of(" \t\r\n") == std::string_view::npos) {
                return;
            }
            // For "mode,1" nameEnd is 4 and no second comma follows, so the value runs to the end
            // of the list and "1" is read.
            valueEnd = list.size();
        }
        fields_.elemValues.push_back(
            static_cast<int16_t>(platform::atoiC(list.substr(nameEnd + 1, valueEnd - nameEnd - 1))));
        // Can lie one past the end after a last value without a comma (7 for "mode,1"); find then
        // answers npos and the loop ends.
        at = valueEnd + 1;
    }
}

void ActionGotoPage::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    const std::string& context = getContext();
    // Counting the values and not the names leaves out a last name that has no value.
    const std::size_t pairs = std::min(fields_.elemValues.size(), recordPairs);
    if (fields_.elemValues.size() > recordPairs) {
        // The controller reads as many pairs as the count announces: more than the record holds
        // would read past it.
        errHandler().send(ErrHandler::Severity::Warning,
                          "GOTOPAGE: only the first 5 of " + std::to_string(fields_.elemValues.size()) +
                              " element/value pairs are used",
                          context);
    }
    // With the first offsets the page is at 4, the count at 6, the five values fill 8 to 17 and
    // the five table indices 18 to 27, which makes the 28 bytes. Changing recordPairs means
    // changing the sizes and offsets too.
    TargetRecord record = beginRecord(writer, 28, 32);
    record.putShort(record.at(4, 6), fields_.pageNr);
    record.putShort(record.at(6, 8), static_cast<int32_t>(pairs));
    Modul* current = writer->getCurrentModul();
    for (std::size_t i = 0; i < pairs; ++i) {
        // A copy, because expandElemReference rewrites its argument in place; the stored name
        // stays as the model has it for the next write.
        std::string reference = fields_.elemNames[i];
        Element* element = current ? current->findElementRef(reference) : nullptr;
        if (!element) {
            // The steps below allow for a null element: the row is still added, but no index is
            // stored back.
            reportFatalError(messageElementNotFound, reference, context, false);
        }
        std::string expanded = expandElemReference(*writer, reference, context);
        // Each row stands on a line of its own in the table's initialiser list.
        expanded += ",// ActionGotoPage\r\n";
        // The element remembers its own table index. It is handed over by pointer, so the writer
        // can change it, and what it leaves there is stored back on the element.
        int16_t elementIndex = element ? element->getTableIndex() : int16_t{-1};
        const int16_t tableIndex = writer->addElementTableEntry(expanded, element ? &elementIndex : nullptr);
        if (element) {
            element->setTableIndex(elementIndex);
        }
        // Two bytes per pair within each of the two arrays: pair 2, counted from 0, has its value
        // at 12 and its table index at 22.
        const auto slot = static_cast<std::size_t>(2 * i);
        record.putShort(record.at(8, 10) + slot, fields_.elemValues[i]);
        record.putShort(record.at(18, 20) + slot, tableIndex);
    }
    writeRecord(writer, record);
}

// --- GOTOSURFACE and CALLSURFACE ----------------------------------------------------------------------

template <class Self> Surface* CtrSurfaceJump<Self>::getTargetSurface() {
    return targetSurface_ ? targetSurface_ : Action::getTargetSurface();
}

template <class Self> void CtrSurfaceJump<Self>::setAttribute(std::string_view name, std::string_view value) {
    if (name == "SurfaceNr") {
        surfaceNr_ = value;
    } else {
        ActionKind<Self>::setAttribute(name, value);
    }
}

template <class Self> void CtrSurfaceJump<Self>::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    TargetRecord record = this->beginRecord(writer, 6, 8);
    putSurfaceNumber(record, surfaceNr_);
    this->writeRecord(writer, record);
}

template <class Self> void CtrSurfaceJump<Self>::check(Modul* modul) {
    const std::string& context = this->getContext();
    warnBlanksAroundSurfaceName(surfaceNr_, context);
    if (surfaceNr_.empty()) {
        errHandler().sendMessage(surfaceNr_, context, messageSurfaceNotFound);
    }
    if (modul) {
        // Without a module an earlier result stands. With one, a failed lookup clears it, and
        // getTargetSurface falls back on the base class.
        targetSurface_ = findCtrSurface(*modul, surfaceNr_);
    }
    if (!targetSurface_) {
        errHandler().sendMessage(surfaceNr_, context, messageSurfaceNotFound);
    }
    Action::check(modul);
}

// The template's method bodies stand in this source file and the header declares these
// instantiations extern, so a further action built on CtrSurfaceJump needs a line in both places
// to link.
template class CtrSurfaceJump<ActionGotoSurface>;
template class CtrSurfaceJump<ActionCallSurface>;

std::string ActionCallSurface::getCallSurfaceText() {
    const std::string& name = getSurfaceNr();
    // The number must be the whole name: "5001a" names no surface that a global key reaches.
    std::size_t end = 0;
    // Passes over the blanks and the sign that a C number parser accepts ahead of the digits, so
    // that this test of the whole name agrees with what strtoulC reads.
    while (end < name.size() && isBlank(name[end])) {
        ++end;
    }
    if (end < name.size() && (name[end] == '+' || name[end] == '-')) {
        ++end;
    }
    const std::size_t digits = end;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') {
        ++end;
    }
    // "5001" ends on its last digit and is returned; "4999" is a whole number too but lies below
    // the limit and goes to the base class. An empty name passes here, reads as 0 and goes the
    // same way.
    const bool wholeNumber = end > digits ? end == name.size() : name.empty();
    if (wholeNumber && platform::strtoulC(name, 10) >= static_cast<uint32_t>(Surface::firstGlobalKeyNumber)) {
        return name;
    }
    return Action::getCallSurfaceText();
}

// --- RETURN -------------------------------------------------------------------------------------------

void ActionReturn::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    // RETURN names no target, so its record carries nothing beyond what beginRecord puts there.
    writeRecord(writer, beginRecord(writer, 4, 8));
}
