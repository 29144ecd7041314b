/*
 * Turns the text of a surface condition into one operator character and a constant, tests it on
 * the PC and writes it as a table line for the controller. Binding finds the element, the checks
 * then report faults and replace a selection text by its value, and evaluation and generation read
 * the result. While generating, an IF pushes its condition and name on the writer's condBrackets,
 * an ELSE copies the top entry and an ENDIF removes it. That happens on the way down the chain;
 * the lines are written on the way back, so the last object comes first.
 */
#include "lumeno/actionobj/VisCond.h"

#include "lumeno/behaviour/ElemReference.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/fields/ElemFieldRecord.h"
#include "lumeno/surface/VisState.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int messageElementNotFound = 3;
constexpr int messageMissingName = 36;
constexpr int messageMissingCondition = 66;
constexpr int messageInvalidOperator = 76;
constexpr int messageUnknownSelection = 77;
constexpr int messageMissingPart = 124;
constexpr int messageKeyInCondition = 156;
constexpr int16_t fatalCondStackFull = -29;
constexpr int16_t fatalNameTooLong = -28;
constexpr int16_t assignKey = 23;
// The pool of one unsigned byte, where the controller keeps the condition's last result.
constexpr int16_t conditionStatePool = 6;
constexpr unsigned char sectionSign = 0xA7;

constexpr std::string_view operatorChars = "><!={}&";
constexpr std::string_view numberChars = "-+.0123456789";

bool isPcName(std::string_view name) {
    return name == "PC_SYSTIME" || name == "PC_SYSDATE" || name == "PC_RECTIME" || name == "PC_RECDATE" ||
           name == "PC_PWDLEVEL";
}

// The constant in controller units: a product that misses a whole number only by the binary error
// of the decimal constant (0.29 x 100 is 28.999999999999996) counts as that number, else it is
// truncated.
int32_t controllerUnits(double constant, int32_t decimals) {
    double units = multiplyByTens(constant, decimals);
    const double nearest = std::round(units);
    // The tolerance is relative above 1 and absolute below it. 28.999999999999996 lies within
    // 2.9e-8 of 29 and becomes 29, while 28.995 is too far off and is truncated to 28.
    if (std::fabs(units - nearest) <= 1e-9 * std::max(1.0, std::fabs(units))) {
        units = nearest;
    }
    return platform::truncateToInt32(units);
}

} // namespace

// --- ConditionData --------------------------------------------------------------------------------

void ConditionData::setName(std::string_view name) {
    if (!name.empty() && name.front() == '$') {
        name.remove_prefix(1);
    }
    // Only variableName and targetName are cut to 149 characters; variableText keeps the whole
    // name, though also without its "$".
    variableName = name.substr(0, nameSize - 1);
    targetName = variableName;
    variableText = name;
}

// May be called several times for one condition, as each call adds to the text kept so far. Blanks
// are dropped before the operators are searched, so "> = 10" is first stored as ">=10" and then
// becomes "}10".
void ConditionData::appendCondition(std::string_view text) {
    // A "§" from an earlier call still counts, so a selection text split over two calls keeps its
    // letters from 128 on.
    bool afterSection = condition.find(static_cast<char>(sectionSign)) != std::string::npos;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if ((code >= 33 && code <= 127) || code == sectionSign || (afterSection && code >= 128)) {
            condition += c;
        }
        afterSection = afterSection || code == sectionSign;
    }
    struct Replacement {
        std::string_view pair;
        char single;
    };
    static constexpr std::array<Replacement, 4> replacements{{{">=", '}'}, {"<=", '{'}, {"!=", '!'}, {"==", '='}}};
    for (const Replacement& r : replacements) {
        const std::size_t at = condition.find(r.pair);
        if (at == std::string::npos) {
            continue;
        }
        // The one-character form takes the place of the text's first two characters, wherever the
        // pair was found: the check tells the author when that was not the start.
        misplacedOperator = misplacedOperator || at != 0;
        condition.replace(0, 2, 1, r.single);
    }
}

// The empty case needs its own answer because substr(1) throws on an empty text. The view points
// into `condition` and must not be kept across a change of it.
std::string_view ConditionData::afterOperator() const {
    return condition.empty() ? std::string_view() : std::string_view(condition).substr(1);
}

bool ConditionData::holds() const {
    float v = 0.0F;
    float c = 0.0F;
    if (element) {
        v = static_cast<float>(element->getValue());
        c = static_cast<float>(platform::atofC(afterOperator()));
    } else {
        // Without an element the left side is 1 in simulation and else 0, so "=SIMMODE" holds only
        // in simulation. SIMMODE is tested before the name, and when neither case fits, c stays 0.
        v = (modeFlags() & MODE_SIMULATE) != 0 ? 1.0F : 0.0F;
        if (afterOperator() == "SIMMODE") {
            c = 1.0F;
        } else if (targetName == "PC_PWDLEVEL") {
            v = static_cast<float>(elementState().accessLevel);
            c = static_cast<float>(platform::atoiC(afterOperator()));
        }
    }
    switch (op()) {
    case '=':
        return v == c;
    case '!':
        return v != c;
    case '<':
        return v < c;
    case '>':
        return v > c;
    case '{':
        return v <= c;
    case '}':
        return v >= c;
    case '&': {
        // Every bit of the constant must be set in the value: for "&6" the value 7 holds (7 & 6 is
        // 6) and 4 does not (4 & 6 is 4).
        const int32_t bits = platform::truncateToInt32(c);
        return (platform::truncateToInt32(v) & bits) == bits;
    }
    default:
        // An empty condition ends here too, since op() is 0 for it, and so never holds.
        return false;
    }
}

void ConditionData::checkConstant(const char* faultText, bool pcNamesAllowed) const {
    if (misplacedOperator) {
        errHandler().report(condition, messageInvalidOperator);
    }
    if (condition.size() <= 2) {
        return;
    }
    // The constant starts behind the last operator character, so "=12a" gives "12a". A text
    // without an operator is taken whole.
    const std::size_t lastOperator = condition.find_last_of(operatorChars);
    const std::string constant = lastOperator == std::string::npos ? condition : condition.substr(lastOperator + 1);
    const std::string_view rest = afterOperator();
    if (pcNamesAllowed && (rest == "SIMMODE" || rest == "PC_PWDLEVEL")) {
        return;
    }
    // A selection text is no number and is left to checkAgainstElement(), which needs the bound
    // element.
    if (!constant.empty() && static_cast<unsigned char>(constant.front()) == sectionSign) {
        return;
    }
    // Only the characters are tested, not the form of the number; an exponent such as "1e5" is
    // reported because of its "e".
    if (constant.find_first_not_of(numberChars) != std::string::npos) {
        // `faultText` has to contain "%s": the constant goes between the parts before and behind
        // it, as in "IF: Condition(12a) not allowed ".
        const std::string_view text(faultText);
        const std::size_t place = text.find("%s");
        errHandler().report(std::string(text.substr(0, place)) + constant + std::string(text.substr(place + 2)),
                            ErrHandler::freeText);
    }
}

// Needs a bound element, which is used here without a test; VisCond::checkCondition() makes sure
// of it.
void ConditionData::checkAgainstElement(int keyMessage) {
    if (operatorChars.find(op()) == std::string_view::npos || op() == '\0') {
        errHandler().report(condition, messageInvalidOperator);
    }
    if (element->getAssignType() == assignKey) {
        errHandler().report(variableName, keyMessage);
    }
    const std::size_t section = condition.find(static_cast<char>(sectionSign));
    if (section != std::string::npos) {
        std::string text = condition.substr(section + 1);
        // The element overwrites `text` with the value that belongs to the selection, or with
        // "error". If it turns "On" into "1", "=§On" ends as "=1", the numeric form that holds()
        // and lineValues() read. No "§" is left then, so another call skips this step.
        element->setValueFromText(text);
        if (text == "error") {
            errHandler().report(condition.substr(section + 1), messageUnknownSelection);
        }
        condition = condition.substr(0, 1) + text;
    }
}

ConditionData::LineValues ConditionData::lineValues() const {
    LineValues values{};
    // The blank keeps a 0 byte out of the generated C text, where emitC() prints the operator with
    // %c.
    values.op = condition.empty() ? ' ' : condition[0];
    const double constant = platform::atofC(afterOperator());
    // Only an ENum scales its constant: with 2 decimals "=0.29" becomes 29. For another element or
    // none the cast gives null and the constant is just truncated.
    values.constant = controllerUnits(constant, dynamic_cast<ENum*>(element) ? element->getDecimals() : 0);
    return values;
}

int32_t ConditionData::flagAfterComma() const {
    const std::size_t comma = condition.find(',');
    return comma == std::string::npos ? 0 : platform::atoiC(std::string_view(condition).substr(comma + 1));
}

void ConditionData::bindElement(Modul& modul, const std::string& origin, bool pcNamesAllowed) {
    Modul* owner = nullptr;
    element = modul.findElementRefIndexed(variableName, &owner, origin);
    const bool pcName = pcNamesAllowed && (isPcName(variableName) || condition.find("SIMMODE") != std::string::npos);
    if (!element && !pcName) {
        const ErrHandler::PlaceScope place(errHandler(), origin);
        errHandler().report(variableName, messageElementNotFound);
    }
}

void ConditionData::flagElement(Modul* modul, uint16_t flags, const std::string& origin) const {
    if (modul && !variableName.empty()) {
        modul->flagElementsInText(variableName, flags, origin);
    }
}

std::string conditionReference(CodeWriter& writer, std::string_view name, std::string_view context) {
    std::string reference(name);
    return expandElemReference(writer, reference, context);
}

// --- VisCond --------------------------------------------------------------------------------------

VisCond::VisCond(int16_t kind) : kind_(kind) {}

// Unlike setName() this keeps a leading "$" and leaves variableText empty.
VisCond::VisCond(int16_t kind, std::string_view name, std::string_view condition) : kind_(kind) {
    data.variableName = name.substr(0, ConditionData::nameSize - 1);
    data.targetName = data.variableName;
    data.condition = condition;
}

// The base is built anew, so origin and DID have to be taken over by hand. The copied element
// pointer leads to the same element as the source's.
VisCond::VisCond(const VisCond& source) : VisObj(), data(source.data), kind_(source.kind_) {
    setOrigin(source.getOrigin());
    setDid(source.getDid());
}

void VisCond::setAttr(std::string_view name, std::string_view value) {
    if (name == "VAR") {
        data.setName(value);
    } else if (name == "BEDING") {
        data.appendCondition(value);
    } else if (name == "nummer") {
        // Replaces the condition where BEDING would append to it; page 3 gives "=3".
        data.condition = "=" + std::string(value);
        data.variableName = "page in surface";
        data.targetName = data.variableName;
    } else if (name == "UPDATE") {
        data.updateFlag = static_cast<int16_t>(platform::atoiC(value));
    }
}

void VisCond::refreshElement(Modul* modul) {
    if (modul) {
        Modul* owner = nullptr;
        data.element = modul->findElementRefAtRuntime(data.variableName, &owner);
    }
}

VisObj::ConditionRole VisCond::refreshCondition(Modul* modul) {
    // The lookup comes before the role is answered, so a conditionHolds() that follows reads the
    // element found for this moment.
    refreshElement(modul);
    switch (kind_) {
    case opening:
        return ConditionRole::opening;
    case elseBranch:
        return ConditionRole::elseBranch;
    case closing:
        return ConditionRole::closing;
    default:
        return ConditionRole::none;
    }
}

// --- Binding and checks --------------------------------------------------------------------------

void VisCond::bind(Modul* modul) {
    // Only an IF looks for its element; an ELSE gets the IF's from the bracket stack during
    // generation.
    if (modul && kind_ == opening) {
        data.bindElement(*modul, getOrigin(), true);
    }
    VisObj::bind(modul);
}

void VisCond::registerElementUse(Modul* modul) {
    data.flagElement(modul, 8, getOrigin());
    VisObj::registerElementUse(modul);
}

void VisCond::checkCondNesting(int16_t& depth, int16_t& minimum) {
    if (kind_ == opening) {
        ++depth;
    } else if (kind_ == closing) {
        --depth;
    }
    // The minimum keeps what the final depth hides: from 0, an ENDIF followed by an IF ends at 0
    // again, but the minimum stays at -1.
    if (depth < minimum) {
        minimum = depth;
    }
    VisObj::checkCondNesting(depth, minimum);
}

void VisCond::check() {
    {
        // The block ends the scope of this place before the base class's check runs.
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        // One count for the whole check run: brackets are matched across the surfaces too.
        int16_t& open = visState().openConditions;
        if (kind_ == opening) {
            ++open;
            const std::string_view rest = data.afterOperator();
            if (data.condition.empty()) {
                // The missing condition is reported first, and the name is only asked for when
                // there is a condition. SIMMODE and PC_PWDLEVEL need no name, as holds() can
                // answer for them without an element.
                errHandler().report("VisCond", messageMissingCondition);
            } else if (data.variableName.empty() && rest != "SIMMODE" && rest != "PC_PWDLEVEL") {
                errHandler().report("VisCond", messageMissingName);
            }
        } else if (kind_ == elseBranch && open < 1) {
            // An ELSE needs an open IF but leaves the count as it is; only the ENDIF below lowers
            // it, and does so even when it reports.
            errHandler().report("", messageMissingPart);
        } else if (kind_ == closing && --open < 0) {
            errHandler().report("", messageMissingPart);
        }
        data.checkConstant("IF: Condition(%s) not allowed ", true);
    }
    VisObj::check();
}

void VisCond::checkCondition() {
    if (kind_ == opening && data.element) {
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        data.checkAgainstElement(messageKeyInCondition);
    }
    VisObj::checkCondition();
}

void VisCond::checkSurfaceKind(Surface* surface) {
    if (surface) {
        VisObj::checkSurfaceKind(surface);
    }
}

// --- Generation ----------------------------------------------------------------------------------

bool VisCond::enterBrackets(CodeWriter& writer) {
    std::vector<CondBracket>& stack = writer.condBrackets;
    // The test comes before the push, so the 98th level still fits and the 99th IF is refused with
    // nothing changed.
    if (kind_ == opening && stack.size() >= maxBracketDepth) {
        reportFatalError(fatalCondStackFull, "", getOrigin(), false);
        return false;
    }
    // A name that is too long is reported but does not stop the pass. The length is that of the
    // name before a "~" reference is expanded.
    if (data.targetName.size() > maxTargetName) {
        reportFatalError(fatalNameTooLong, data.targetName, getOrigin(), false);
    }
    if (!data.targetName.empty() && data.targetName.front() == '~') {
        expandDollarTildeReference(writer, data.targetName);
        // Tells registerReference() that the name is already expanded, so that it is not expanded
        // a second time.
        data.tildeFlag = 1;
        if (kind_ == elseBranch) {
            data.variableName = data.targetName.substr(0, ConditionData::nameSize - 1);
        }
    }
    if (kind_ == opening) {
        // The flag travels inside the condition text: "}10" becomes "}10,1", from which an ELSE
        // gets its updateFlag back. Each call appends again, which does no harm because
        // flagAfterComma() starts at the first comma.
        data.condition += data.updateFlag == 1 ? ",1" : ",0";
        stack.push_back({data.condition, data.targetName, data.element, data.tildeFlag});
    } else if (!stack.empty()) {
        // An ELSE and an ENDIF take the IF's name as variableText, so that emitC() asks for access
        // under that name. Without an open IF they stay unchanged and the function still answers
        // true.
        const CondBracket& top = stack.back();
        if (kind_ == elseBranch) {
            data.condition = top.condition;
            data.targetName = top.targetName;
            data.variableText = top.targetName;
            data.element = top.element;
            data.tildeFlag = top.tildeFlag;
            data.updateFlag = static_cast<int16_t>(data.flagAfterComma());
        } else {
            data.variableText = top.targetName;
            stack.pop_back();
        }
    }
    return true;
}

void VisCond::emitC(CodeWriter* writer) {
    if (!enterBrackets(*writer)) {
        return;
    }
    // The bracket has to be entered before this call, because the ELSE and ENDIF further down the
    // chain look for their IF on the stack.
    emitNext(writer);
    Modul* modul = writer->getCurrentModul();
    // On this way out takeDataRef() is not called and lastVisObjName stays, so the object written
    // next links past this condition.
    if (!modul || !modul->isElemAccessible(data.variableText) || writer->getDataRefDepth() != 0) {
        return;
    }
    const ConditionData::LineValues values = data.lineValues();
    const std::string slot = ", " + writer->varPool().allocate(conditionStatePool, false);
    const int caseNumber = data.variableName.empty() ? 0 : registerReference(*writer, *modul);
    const std::string path = writer->getModulPath();
    const int32_t number = writer->nextVisObjNumber();
    // Reads the name of the object written before; it must come before lastVisObjName is set to
    // this object's own name below.
    const std::string next = writer->takeDataRef() != 0 ? "(CVisObj QL_MROM*)" + writer->lastVisObjName : "NULL";
    writer->addVisCode(platform::formatC(
        "QL_CONST CVisCond QL_MROM %s_%d = {{VTYPE_COND, %s},%d, %d, '%c', %d, %d %s};\r\n", path.c_str(), number,
        next.c_str(), kind_, caseNumber, values.op, data.flagAfterComma(), values.constant, slot.c_str()));
    writer->lastVisObjName = "&" + path + "_" + std::to_string(number);
}

void VisCond::emitCTable(CodeWriter* writer) {
    // Only the first pass stops at a full stack; this one goes on with the rest of the chain.
    const bool entered = enterBrackets(*writer);
    VisObj::emitCTable(writer);
    Modul* modul = writer->getCurrentModul();
    if (!entered || !modul || !modul->isElemAccessible(data.variableText) || writer->getDataRefDepth() != 0 ||
        data.variableName.empty()) {
        return;
    }
    registerReference(*writer, *modul);
}

int VisCond::registerReference(CodeWriter& writer, Modul& modul) {
    // A tilde reference was expanded by the bracket pass already.
    std::string reference =
        data.tildeFlag != 0 ? data.targetName : conditionReference(writer, data.targetName, getOrigin());
    // Read after the reference was made, since conditionReference() leaves the code in the writer
    // when it answers "NULL". A code of 26 then becomes the reference "0x1a".
    const int code = writer.elemReferenceCode;
    if (reference == "NULL") {
        reference = platform::formatC("0x%x", static_cast<unsigned>(code));
    }
    // Cleared so that the next reference does not pick up this one's code.
    writer.elemReferenceCode = -1;
    return modul.addValueCase(reference, code);
}
