/*
 * Binds a condition to a model element, checks it, and writes it with its action chain for the
 * controller. ConditionData carries the names, the condition text and the bound element from one
 * pass to the next; checkCondition works on the element that binding leaves there. Both generation
 * passes resolve the target name to a reference and add a value case for it, and both leave the
 * object out when its element is not accessible. emitC works from the back of the object chain:
 * what follows is written first, so that this object can link to it.
 */
#include "lumeno/actionobj/VisActionCondition.h"

#include "lumeno/behaviour/Action.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>

namespace {

constexpr int messageMissingName = 36;
constexpr int messageMissingCondition = 66;
constexpr int messageTildeNotAllowed = 115;
constexpr int messageKeyInActionCond = 155;
constexpr int16_t conditionStatePool = 6;

// The assigns whose elements a "~" reference may name in an action condition.
bool admitsTilde(int16_t assignType) {
    constexpr std::array<int16_t, 7> admitted{1, 16, 17, 18, 19, 20, 31};
    return std::find(admitted.begin(), admitted.end(), assignType) != admitted.end();
}

} // namespace

VisActionCondition::VisActionCondition(const VisActionCondition& source) : VisActionList(source), data(source.data) {}

void VisActionCondition::setAttr(std::string_view name, std::string_view value) {
    if (name == "VAR") {
        data.setName(value);
    } else if (name == "BEDING") {
        data.appendCondition(value);
    } else if (name == "UPDATE") {
        data.updateFlag = static_cast<int16_t>(platform::atoiC(value));
    } else if (name == "DID") {
        setDid(std::string(value));
    }
}

// --- Binding and checks --------------------------------------------------------------------------

void VisActionCondition::bind(Modul* modul) {
    if (modul) {
        data.bindElement(*modul, getOrigin(), false);
    }
    VisActionList::bind(modul);
}

void VisActionCondition::registerElementUse(Modul* modul) {
    data.flagElement(modul, 4, getOrigin());
    VisActionList::registerElementUse(modul);
}

void VisActionCondition::check() {
    {
        // The reports below pass no place of their own; the scope holds this object's origin for
        // them and ends before the base class checks.
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        if (data.variableName.empty()) {
            errHandler().report("VisACond", messageMissingName);
        }
        if (data.condition.empty()) {
            errHandler().report("VisACond", messageMissingCondition);
        }
        data.checkConstant("ActionCond: Condition(%s) not allowed ", false);
    }
    VisObj::check();
}

void VisActionCondition::checkCondition() {
    // Without a bound element there is nothing to compare the condition with, and this pass
    // reports nothing about that.
    if (data.element) {
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        data.checkAgainstElement(messageKeyInActionCond);
        // The test for an empty name has to come first, because front() on an empty string is
        // undefined. A "~" name bound to an element of assign type 17 passes; with type 2 it is
        // reported.
        if (!data.targetName.empty() && data.targetName.front() == '~' && !admitsTilde(data.element->getAssignType())) {
            errHandler().report(data.targetName, messageTildeNotAllowed);
        }
    }
    VisObj::checkCondition();
}

void VisActionCondition::checkSurfaceKind(Surface* surface) {
    // A null surface ends the call here and reaches neither the actions nor the base class.
    if (!surface) {
        return;
    }
    // A wrong kind is reported but does not stop the pass: the actions still get the surface
    // below.
    if (surface->getType() != Surface::SURFACE_CTR) {
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        errHandler().report("ActionCondition:  only in SURFACE_CTR supported (" + data.condition + ")",
                            ErrHandler::freeText);
    }
    VisActionList::checkSurfaceKind(surface);
}

// --- Generation ----------------------------------------------------------------------------------

void VisActionCondition::emitC(CodeWriter* writer) {
    Modul* modul = writer->getCurrentModul();
    if (!modul || !modul->isElemAccessible(data.variableText)) {
        // The object and its actions are left out, but the objects behind it still have to be
        // written.
        emitNext(writer);
        return;
    }
    // Forwards, then writes the actions' data: the record links to both.
    TargetRecord record = beginRecord(writer, 4, 8);
    // No line patterns are handed over, because the C line below takes more values than name,
    // number, next object and block.
    emitRecord(writer, record, nullptr, false);
    const int32_t block = getBinDataOffset();

    if (!data.targetName.empty() && data.targetName.front() == '~') {
        data.tildeFlag = 1;
    }
    // emitCTable resolves and cuts the name in the same way; the two have to agree, or the passes
    // would add value cases under different names.
    data.variableName =
        conditionReference(*writer, data.targetName, getOrigin()).substr(0, ConditionData::nameSize - 1);
    // The pool slot and, below, the object number are taken before the test for an empty
    // reference, so an object that gets no line takes them too.
    const std::string slot = ", " + writer->varPool().allocate(conditionStatePool, false);
    const ConditionData::LineValues values = data.lineValues();
    const std::string path = writer->getModulPath();
    const int32_t number = writer->nextVisObjNumber();
    // Without a reference there is no line, so the objects before it link past it.
    if (data.variableName.empty()) {
        return;
    }
    const int caseNumber = modul->addValueCase(data.variableName, writer->elemReferenceCode);
    // The code belongs to this one value case; left standing, it would be handed on with the next
    // object's case.
    writer->elemReferenceCode = -1;
    // A link whose low 16 bits are 0 means that no object follows. Otherwise lastVisObjName still
    // names the object written just before, which is the next one in the chain.
    const bool atEnd = (record.getLink() & 0xFFFF) == 0;
    const std::string next = atEnd ? "NULL" : writer->lastVisObjName;
    // The last two placeholders have no comma between them because slot brings its own.
    writer->addVisCode(platform::formatC("QL_CONST CVisActionCondition QL_MROM %s_%d = {{VTYPE_ACTIONCOND, "
                                         "(CVisObj QL_MROM*)%s}, KSML_BIN_DATA(DVisActionCondition, %d), %d, "
                                         "'%c', %d, %d %s};\r\n",
                                         path.c_str(), number, next.c_str(), block, caseNumber, values.op,
                                         data.updateFlag, values.constant, slot.c_str()));
    // Set after the line is built, since the line needs the old value. With path "M" and number 3
    // the object written next links to "&M_3".
    writer->lastVisObjName = "&" + path + "_" + std::to_string(number);
}

void VisActionCondition::emitCTable(CodeWriter* writer) {
    // Goes to VisObj and not to VisActionList, which would register the actions' elements at once;
    // here that waits until the condition's element has proved accessible, just as emitC writes no
    // actions without it.
    VisObj::emitCTable(writer);
    Modul* modul = writer->getCurrentModul();
    if (!modul || !modul->isElemAccessible(data.variableText)) {
        return;
    }
    if (actions) {
        actions->registerElemRefs(writer);
    }
    data.variableName =
        conditionReference(*writer, data.targetName, getOrigin()).substr(0, ConditionData::nameSize - 1);
    if (!data.variableName.empty()) {
        modul->addValueCase(data.variableName, writer->elemReferenceCode);
        writer->elemReferenceCode = -1;
    }
}
