/*
 * Implements the actions that ask the operator something or call a function. Attributes arrive
 * first and are kept as numbers or text; check reports what does not fit, writeTargetData turns
 * the values into a record for the controller and the documentation, and execute does the PC's
 * part where there is one. Each of these passes the call along the chain through the base class.
 * The procedure call takes the longest path: its arguments are expanded, its call text is built
 * for the current module, and the writer returns the case number that the record carries.
 */
#include "lumeno/behaviour/CallActions.h"

#include "lumeno/model/Function.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/surface/Surface.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t messagePasswordCleared = 30027;
constexpr int32_t messageAskOk = 30026;
constexpr int messageElementNotFound = 3;
constexpr int messageMissingDiagOn = 112;
constexpr int messageMissingKaliOn = 113;
constexpr int messageCallInSubnode = 199;

constexpr std::array<int16_t, 7> diagnosisFunctions = {0, 1, 2, 3, 6, 36, 37};
constexpr std::array<int16_t, 3> calibrationFunctions = {4, 5, 7};

constexpr std::string_view outerStep = "_\\";

// Keeps the low 16 bits of the number, so "70000" is stored as 4464.
int16_t readShort(std::string_view value) {
    return static_cast<int16_t>(platform::atoiC(value));
}

template <std::size_t N> bool isOneOf(const std::array<int16_t, N>& numbers, int16_t number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

} // namespace

// --- PASSWORD -----------------------------------------------------------------------------------

void ActionPassword::setAttribute(std::string_view name, std::string_view value) {
    if (name == "Level") {
        accessLevel = readShort(value);
    } else if (name == "NumJump") {
        numJump = readShort(value);
    } else {
        ActionKind::setAttribute(name, value);
    }
}

void ActionPassword::writeTargetData(CodeWriter* writer) {
    // The rest of the chain has to be written before beginRecord, which takes the reference that
    // the successor's record left in the writer.
    Action::writeTargetData(writer);
    // The frame takes 4 bytes with short links (2 for the link, 2 for the type) and 6 with long
    // ones. Two 16-bit fields follow, which makes 8 bytes, or 10 of the 12 in the long form, whose
    // last two stay zero.
    TargetRecord record = beginRecord(writer, 8, 12);
    record.putShort(record.at(4, 6), accessLevel);
    record.putShort(record.at(6, 8), numJump);
    writeRecord(writer, record);
}

// --- PSWD_CLR -----------------------------------------------------------------------------------

void ActionPassword_Clear::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    // The action has no values of its own, so the record is the bare frame; the long form ends
    // with two zero bytes.
    writeRecord(writer, beginRecord(writer, 4, 8));
}

void ActionPassword_Clear::execute(Modul* modul) {
    showRuntimeMessageNr(messagePasswordCleared);
    setAccessLevel(0);
    Action::execute(modul);
}

// --- ASKOK --------------------------------------------------------------------------------------

void ActionAskOk::setAttribute(std::string_view name, std::string_view value) {
    if (name == "DISTANCE") {
        distance_ = value;
        distanceSeen_ = true;
    } else if (name == "TYPE") {
        type_ = value;
        typeSeen_ = true;
    } else {
        ActionKind::setAttribute(name, value);
        // Leaves before the join below, so a DID alone keeps the default "0,0".
        return;
    }
    // Joined anew after each of the two attributes, so their order does not matter: TYPE "2" gives
    // "2", and DISTANCE "5" after it gives "5,2".
    paramText = distanceSeen_ ? distance_ + "," + type_ : type_;
}

void ActionAskOk::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    // The length is reported but not cut: the whole text still goes to the writer, and the record
    // is written.
    if (paramText.size() > longestParamText) {
        errHandler().sendMessage("ASKOK text longer than 149 characters: " + paramText, getContext(),
                                 ErrHandler::freeText);
    }
    TargetRecord record = beginRecord(writer, 6, 8);
    record.putShort(record.at(4, 6), static_cast<int32_t>(writer->addCtrText(std::string_view(paramText))));
    // The controller's bytes must go out before the next step, which overwrites the same field
    // with the documentation's text index.
    writer->writeCtrBinData(record.bytes());
    // The documentation reader takes the index in the PC's order.
    record.putPcShort(record.at(4, 6), static_cast<int32_t>(writer->addDocText(std::string_view(paramText))));
    writer->writeDocBinData(record.bytes());
}

void ActionAskOk::execute(Modul* modul) {
    // The PC does not wait for a confirmation: the rest of the chain runs whatever the answer.
    showRuntimeMessageNr(messageAskOk);
    Action::execute(modul);
}

// --- CFUNC --------------------------------------------------------------------------------------

void ActionCFunc::setAttribute(std::string_view name, std::string_view value) {
    if (name == "FuncNr") {
        funcNr = readShort(value);
    } else {
        ActionKind::setAttribute(name, value);
    }
}

void ActionCFunc::check(Modul* modul) {
    // A system code without any define says nothing about its options.
    if (!defineList().empty()) {
        // A number belongs to one of the two lists at most, so one message at most is sent:
        // function 4 without KALI_ON gives message 113, and a number in neither list needs no
        // define.
        if (isOneOf(diagnosisFunctions, funcNr) && !Define::find("DIAG_ON")) {
            errHandler().sendMessage("DIAG_ON", getContext(), messageMissingDiagOn);
        } else if (isOneOf(calibrationFunctions, funcNr) && !Define::find("KALI_ON")) {
            errHandler().sendMessage("KALI_ON", getContext(), messageMissingKaliOn);
        }
    }
    Action::check(modul);
}

void ActionCFunc::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    TargetRecord record = beginRecord(writer, 6, 8);
    record.putShort(record.at(4, 6), funcNr);
    writeRecord(writer, record);
}

// --- USERFUNC -----------------------------------------------------------------------------------

void ActionUserFunc::setAttribute(std::string_view name, std::string_view value) {
    if (name == "FuncNr") {
        // Kept as text so that check can still tell a text without a number from a real 0.
        funcNrText = value;
    } else {
        ActionKind::setAttribute(name, value);
    }
}

int32_t ActionUserFunc::functionNumber() const {
    return platform::atoiC(funcNrText);
}

void ActionUserFunc::check(Modul* modul) {
    // An empty text has neither digit nor sign and is reported too.
    if (funcNrText.find_first_of("-+0123456789") == std::string::npos) {
        errHandler().sendMessage("UserFunc is not valid (number)", getContext(), ErrHandler::freeText);
    }
    Action::check(modul);
}

void ActionUserFunc::writeTargetData(CodeWriter* writer) {
    Action::writeTargetData(writer);
    TargetRecord record = beginRecord(writer, 6, 8);
    // The number goes into the 16-bit field without the reduction to 8 bits that execute makes.
    record.putShort(record.at(4, 6), functionNumber());
    writeRecord(writer, record);
}

void ActionUserFunc::execute(Modul* modul) {
    // Only the low byte selects the function on the PC: 262 acts like 6, and -1 becomes 255 and so
    // runs as a controller function.
    const int32_t number = functionNumber() & 0xFF;
    if (number >= 1 && number <= 5) {
        requestModusChange(static_cast<int16_t>(number));
    } else if ((number == 6 || number == 7) && modul && getSurface()) {
        // The view is looked up by the surface's name, so setSurface must have run before. A
        // module without a view of that name, or with a null one, gets no message.
        const auto view = modul->views.find(getSurface()->getName());
        if (view != modul->views.end() && view->second) {
            lumenoHost().sendViewMessage(view->second->customView(), number == 6 ? focusOnMessage : focusOffMessage);
        }
    } else if (number >= 100) {
        // Without a connection the function is skipped, and the chain still goes on below.
        if (CConnection* connection = getHostConnection()) {
            connection->execCFunc(number);
        }
    }
    Action::execute(modul);
}

// --- ACN_PROC -----------------------------------------------------------------------------------

void ActionACN_PROC::setAttributeW(std::string_view name, std::u16string_view value) {
    if (name == "Proc") {
        procText = platform::utf16ToWindows1252(value);
    } else if (name == "Desc") {
        descText = value;
    } else if (name == "DID") {
        // Takes the DID itself, because this class's narrow setAttribute goes past ActionKind and
        // would not build the context path from the context word.
        takeDid(contextWord, platform::utf16ToWindows1252(value));
    }
}

void ActionACN_PROC::check(Modul* modul) {
    const std::size_t open = procText.find('(');
    // Looks at the one character before the first bracket: "go (1)" is reported, "go( 1)" is not.
    // The test for a position above 0 keeps the index inside the text when the bracket comes
    // first.
    if (open != std::string::npos && open > 0 && procText[open - 1] == ' ') {
        errHandler().sendMessage("Procedure call: (" + procText + ") contains space", getContext(),
                                 ErrHandler::freeText);
    }
    Action::check(modul);
}

void ActionACN_PROC::writeTargetData(CodeWriter* writer) {
    // Stands before the early returns, so the rest of the chain is written even when this action
    // gets no record. Those returns also come before beginRecord, which leaves the successor's
    // reference for the preceding action to link to.
    Action::writeTargetData(writer);
    // Without an embedded display nothing calls the procedures.
    if (systemSettings().embHmiRequired == 0) {
        return;
    }
    Modul* modul = writer->getCurrentModul();
    if (modul) {
        // Changes procText itself and must come before buildCall, which copies that text. Once the
        // references are replaced, a second run finds no dollar sign among the arguments and
        // changes nothing, provided the C names hold none.
        expandArguments(*modul);
    }
    std::string call;
    if (!buildCall(modul, *writer, call)) {
        return;
    }
    procNr = writer->addAcnProcCase(call, getContext());
    TargetRecord record = beginRecord(writer, 10, 16);
    record.putShort(record.at(4, 6), procNr);
    // The controller's copy is written while the two text fields are still zero; the description
    // and procedure text are indexed for the documentation alone. In the long form the fields fill
    // the record exactly: 6 for the frame, 2 for the case number and 4 for each index make 16.
    writer->writeCtrBinData(record.bytes());
    record.putLinkWide(record.at(6, 8), static_cast<int32_t>(writer->addDocTextW(descText)));
    record.putLinkWide(record.at(8, 12), static_cast<int32_t>(writer->addDocText(std::string_view(procText))));
    writer->writeDocBinData(record.bytes());
}

void ActionACN_PROC::expandArguments(Modul& modul) {
    const std::size_t open = procText.find('(');
    if (open == std::string::npos) {
        return;
    }
    const std::size_t close = procText.find(')', open + 1);
    // Calls without a closing bracket or without a dollar sign behind the opening one stay as the
    // model wrote them.
    if (close == std::string::npos || procText.find('$', open + 1) == std::string::npos) {
        return;
    }
    const std::string arguments = procText.substr(open + 1, close - open - 1);
    std::string expanded;
    std::size_t from = 0;
    // Runs once per item between commas. The last item sets the start one past the length, which
    // ends the loop, and an empty argument list passes once and adds nothing.
    while (from <= arguments.size()) {
        std::size_t comma = arguments.find(',', from);
        if (comma == std::string::npos) {
            comma = arguments.size();
        }
        std::string item = arguments.substr(from, comma - from);
        from = comma + 1;
        if (item.empty()) {
            // Empty items vanish from the rebuilt list together with their comma: "$A,,2" keeps
            // two arguments.
            continue;
        }
        const std::size_t dollar = item.find('$');
        if (dollar != std::string::npos) {
            const Element* element = modul.findElementRef(std::string_view(item).substr(dollar));
            if (!element) {
                errHandler().sendMessage(item, getContext(), messageElementNotFound);
            }
            // Text before the dollar sign is kept, so "&$Speed" becomes "&" and the element's C
            // variable. For an element that is not found only that prefix remains, after the
            // message.
            item = item.substr(0, dollar) + (element ? element->getCVariable() : std::string());
        }
        if (!expanded.empty()) {
            expanded += ',';
        }
        expanded += item;
    }
    if (!arguments.empty() && arguments != expanded) {
        replaceAll(procText, arguments, expanded);
    }
}

void ActionACN_PROC::checkSubnode(Modul& modul) const {
    const std::size_t slash = procText.rfind('\\');
    // The module part keeps its final backslash, as the steps outward are counted from it below;
    // without a backslash it is the text before the last dot, "Pump" for "Pump.go".
    const std::string part =
        slash != std::string::npos ? procText.substr(0, slash + 1) : procText.substr(0, procText.rfind('.'));
    int16_t inIndependent = 0;
    Modul* found = modul.findModulByName(part, &inIndependent);
    // A path that names no module directly is followed outward from the calling one, one enclosing
    // module for each step. The walk stops at the outermost module even if steps are left.
    if (!found && part.find(outerStep) != std::string::npos) {
        found = &modul;
        for (std::size_t at = part.find(outerStep); at != std::string::npos && found->getOuter();
             at = part.find(outerStep, at + outerStep.size())) {
            found = found->getOuter();
        }
    }
    // Reports a call from a module outside an independent part into another module inside one.
    // Calls in the other direction, or within the module itself, pass. This sends a message and
    // does not stop the record.
    if (found && found != &modul && found->isInIndependent() && !modul.isInIndependent()) {
        errHandler().sendMessage(procText, getContext(), messageCallInSubnode);
    }
}

bool ActionACN_PROC::buildCall(Modul* modul, CodeWriter& writer, std::string& call) const {
    // Works on a copy, so procText keeps the model's form for the messages and for the
    // documentation.
    call = procText;
    if (call.find('~') != std::string::npos) {
        errHandler().sendMessage(call + " : $~ is not supported", getContext(), ErrHandler::freeText);
        return false;
    }
    if (!modul) {
        return true;
    }
    const SystemSettings& settings = systemSettings();
    // False here means that the action writes neither a case nor a record; true with an unchanged
    // text, as without a module or a definition, still writes both.
    if (modul->isInIndependent() && settings.ukeOption == 0) {
        return false;
    }
    if (procText.find_first_of("\\.") != std::string::npos) {
        checkSubnode(*modul);
    }
    const ModulDef* def = modul->getDefinition();
    if (!def) {
        return true;
    }
    if (modul->virtualBase) {
        return false;
    }
    if (def->getFirstFunctionList() && def->getInstanceCount() > 1 && settings.esmOption == 0) {
        // Several instances share the code: the call goes to the instance the display shows.
        writer.addAcnProcPrologue();
        const std::size_t open = call.find('(');
        if (open != std::string::npos) {
            // The name is the text before the first bracket. A call without brackets is not looked
            // up and ends in the warning below, like a name that the definition does not know.
            if (const Function* function = def->findFunction(std::string_view(call).substr(0, open))) {
                std::string castType = "CModul";
                // The cast must name the class whose function is called: the base definition's for
                // a function inherited unchanged, otherwise the module's own.
                if (function->inherited && !function->overriding) {
                    castType += def->getBaseDef() ? def->getBaseDef()->getName() : std::string();
                } else {
                    castType += def->getName();
                }
                // The instance goes in front of the call's own arguments. For a definition "Pump"
                // and the C name "pump_go", "go(5)" becomes "pump_go((CModulPump*)pActMod, 5)",
                // and "go()" gets no comma.
                std::string moduleArgument = "(" + castType + "*)pActMod";
                const std::string rest = call.substr(call.rfind('(') + 1);
                // Only what the text holds is looked at: blanks up to its end add no argument.
                const std::size_t first = rest.find_first_not_of(' ');
                if (first != std::string::npos && rest[first] != ')') {
                    moduleArgument += ", ";
                }
                call = function->cName + "(" + moduleArgument + rest;
                return true;
            }
            // After the warning the call is still built, with the path of this one module.
            errHandler().send(ErrHandler::Severity::Warning,
                              "Procedure call( " + procText + " ) : multiple instances!!", getContext());
        }
    }
    return pathCall(*modul, call);
}

// Puts the module's dotted path before the call and removes one level for each step outward. With
// the path "Main.Pump", "go" becomes "$Main.Pump.go()" and "_\go(1)" becomes "$Main.go(1)".
bool ActionACN_PROC::pathCall(Modul& modul, std::string& call) const {
    std::string path = platform::utf16ToWindows1252(modul.getFullName(5));
    std::replace(path.begin(), path.end(), '_', '.');
    if (call.find(outerStep) != std::string::npos) {
        // The view points into the call text, so the steps must be counted before replaceAll
        // changes that text.
        const std::string_view head = std::string_view(call).substr(0, call.rfind('\\') + 1);
        for (std::size_t at = head.find(outerStep); at != std::string_view::npos;
             at = head.find(outerStep, at + outerStep.size())) {
            const std::size_t dot = path.rfind('.');
            // A path without a dot has no level left to remove, so a step too many is reported and
            // the action gets no record.
            if (dot == std::string::npos) {
                errHandler().sendMessage("Function(" + procText + ") not found", getContext(), ErrHandler::freeText);
                return false;
            }
            path.erase(dot);
        }
        replaceAll(call, outerStep, "");
    }
    const std::size_t dollar = call.find('$');
    // The path goes behind the first dollar sign or, without one, to the front. This relies on the
    // arguments having been expanded already, since a reference left among them could be taken for
    // the start of the call.
    call.insert(dollar == std::string::npos ? 0 : dollar + 1, path + ".");
    if (call.find_first_of("()") == std::string::npos) {
        call += "()";
    }
    if (call.find('$') == std::string::npos) {
        call.insert(0, "$");
    }
    return true;
}
