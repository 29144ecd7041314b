/*
 * Builds the assign kinds and gives them their differing answers. makeAssignKind picks the class
 * for a type number; its constructor first lets Assign process the assign string and then,
 * depending on the kind, stores the simulation text as an input or an output equation or ignores
 * it. Flag-like kinds also take from the assign string whether they are communicated. Later calls
 * evaluate the stored equation through Assign::evaluate, decide from the run's modes whether a
 * value may be written by hand, and fetch the description in the language asked for.
 */
#include "lumeno/elements/AssignKinds.h"

#include "lumeno/elements/Element.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/plugin/SimLibrary.h"
#include "platform/Numbers.h"

ALocal::ALocal(const std::string& assignString, Modul* modul) : Assign(assignString, modul) {}

APar::APar(const std::string& assignString, Modul* modul) : Assign(assignString, modul) {}

std::string APar::getDescriptionIn(int32_t language) const {
    // The descriptions fetched by number are written as counted from 1, while the call takes one
    // less: 27 here is passed as 26, and AAin's 1 as 0.
    return getNumberedText(27 - 1, language);
}

AEvt::AEvt(const std::string& assignString, Modul* modul) : Assign(assignString, modul) {}

// The one text serves twice: Assign keeps it with references expanded and marker cut, while the
// equation is compiled from the text as given. The base constructor has to run first because it
// sets the context path the equation takes.
AEval::AEval(const std::string& equationText, Modul* modul) : Assign(equationText, modul) {
    setOutputEquation(equationText, modul);
}

ADin::ADin(const std::string& assignString, const std::string& simText, Modul* modul) : Assign(assignString, modul) {
    // Counts every construction, with or without a simulation text; setSimEquation ignores an
    // empty one.
    ++assignState().dinCount;
    setSimEquation(simText, modul);
}

std::string ADin::getDescriptionIn(int32_t language) const {
    return getNumberedText(3 - 1, language);
}

ADout::ADout(const std::string& assignString, const std::string& simText, Modul* modul) : Assign(assignString, modul) {
    ++assignState().doutCount;
    setSimEquation(simText, modul);
}

std::string ADout::getDescriptionIn(int32_t language) const {
    return getNumberedText(4 - 1, language);
}

AAin::AAin(const std::string& assignString, const std::string& simText, Modul* modul) : Assign(assignString, modul) {
    setSimEquation(simText, modul);
}

std::string AAin::getDescriptionIn(int32_t language) const {
    return getNumberedText(1 - 1, language);
}

AAout::AAout(const std::string& assignString, const std::string& simText, Modul* modul) : Assign(assignString, modul) {
    // setOutputEquation would make an equation even from an empty text, and getEquationKind would
    // then answer 2. The check keeps an output without simulation text at 0.
    if (!simText.empty()) {
        setOutputEquation(simText, modul);
    }
}

std::string AAout::getDescriptionIn(int32_t language) const {
    return getNumberedText(2 - 1, language);
}

ACnt::ACnt(const std::string& assignString, const std::string& simText, Modul* modul) : Assign(assignString, modul) {
    setSimEquation(simText, modul);
}

// The simulation text is accepted only so that the kinds can be made with the same arguments; no
// equation is set, and simText_ keeps its "---". The same holds for the other constructors here
// that leave the parameter unnamed.
APos::APos(const std::string& assignString, const std::string& /*simText*/, Modul* modul)
    : Assign(assignString, modul) {}

ADrv::ADrv(const std::string& assignString, const std::string& /*simText*/, Modul* modul)
    : Assign(assignString, modul) {}

ADinPort::ADinPort(const std::string& assignString, const std::string& /*simText*/, Modul* modul)
    : Assign(assignString, modul) {}

ADoutPort::ADoutPort(const std::string& assignString, const std::string& simText, Modul* modul)
    : Assign(assignString, modul) {
    if (!simText.empty()) {
        setOutputEquation(simText, modul);
    }
}

AFlag::AFlag(const std::string& assignString, const std::string& /*simText*/, Modul* modul)
    : Assign(assignString, modul) {
    // Reads the string as passed in, not the one Assign has expanded and cut. "1" makes the flag
    // communicated and "0" does not. The kinds derived from AFlag get this through its
    // constructor.
    setCommunicatedFrom(assignString);
}

// Does not read the communicated state from the string, so it keeps Assign's default of 1, unlike
// AFlag, AProc and AConst.
ASys::ASys(const std::string& assignString, const std::string& /*simText*/, Modul* modul)
    : Assign(assignString, modul) {}

std::string ASys::getDescriptionIn(int32_t language) const {
    return getNumberedText(28 - 1, language);
}

AIn::AIn(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

AOut::AOut(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

AIo::AIo(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

ATim::ATim(const std::string& assignString, const std::string& /*simText*/, Modul* modul)
    : Assign(assignString, modul) {}

AStat::AStat(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

AKey::AKey(const std::string& assignString, Modul* modul) : Assign(assignString, modul) {
    // Runs after the marker has been cut, so only the remaining text is taken as a key name: "ESC"
    // becomes "27". A text that is no key name stays as it is, and checkKey can report it later.
    replaceAssignString(keyNameToCode(Assign::getAssignString()));
}

AProc::AProc(const std::string& assignString, const std::string& /*simText*/, Modul* modul)
    : Assign(assignString, modul) {
    // AProc is derived from Assign directly, so it has to make this call itself; AConst does the
    // same.
    setCommunicatedFrom(assignString);
}

AConst::AConst(const std::string& assignString, const std::string& /*simText*/, Modul* modul)
    : Assign(assignString, modul) {
    setCommunicatedFrom(assignString);
}

ASema::ASema(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

AMail::AMail(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

AEvent::AEvent(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

AInEvent::AInEvent(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

AOutEvent::AOutEvent(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

ARtc::ARtc(const std::string& assignString, const std::string& simText, Modul* modul)
    : AFlag(assignString, simText, modul) {}

namespace {

// Writing an output by hand is diagnosis: the simulation library decides in the PC application,
// the model's "Diag" element in visualisation.
bool outputWritable(bool needsConnection) {
    LumenoHost& host = lumenoHost();
    // This mode is tested first, so neither the connection nor the "Diag" element matters when it
    // is set.
    if (hasMode(MODE_NOEMB)) {
        return simulationDiagnosisMode() != 0;
    }
    if (!hasMode(MODE_VISUALIZE)) {
        return false;
    }
    // Applies in visualisation only. ADout passes false and can be writable offline; AAout passes
    // true and cannot.
    if (needsConnection && !host.isOnline()) {
        return false;
    }
    // The model's own element: a "Diag" that holds no value (the controller has not sent it yet)
    // opens nothing; the elements answer no value with one of the two markers.
    Element* diag = elementState().diagElement;
    if (!diag) {
        return false;
    }
    // Read anew on each call, so writability follows the element's current value. Both markers are
    // compared separately, because a marker above zero would otherwise pass the last test; zero
    // and negative values keep the output closed.
    const double value = diag->getValue();
    return value != noFloatValue && value != noUnsignedValue && value > 0.0;
}

} // namespace

// Inputs depend on the simulation mode alone; the diagnosis rules of outputWritable are for
// outputs.
bool ADin::isWritable() const {
    return hasMode(MODE_SIMULATE);
}

bool AAin::isWritable() const {
    return hasMode(MODE_SIMULATE);
}

bool ADout::isWritable() const {
    return outputWritable(false);
}

bool AAout::isWritable() const {
    return outputWritable(true);
}

void AEval::evalOutputEquation(double* value) const {
    evaluate(getOutputEquation(), value);
}

void ADout::evalOutputEquation(double* value) const {
    evaluate(getOutputEquation(), value);
}

void ADoutPort::evalOutputEquation(double* value) const {
    evaluate(getOutputEquation(), value);
}

// Answers 0 and leaves `value` alone when the input has no simulation equation, so callers must
// look at the result before using the value.
int ADin::evalInputEquation(double* value) const {
    return evaluate(getInputEquation(), value);
}

int AAin::evalInputEquation(double* value) const {
    return evaluate(getInputEquation(), value);
}

int ACnt::evalInputEquation(double* value) const {
    return evaluate(getInputEquation(), value);
}

// Works on the code the constructor put in place of the name. A name that was not recognised, such
// as "FOO", has no leading number, reads as 0 and is reported with message 58; "ESC" reads as 27
// and passes.
void AKey::checkKey(std::string_view context) const {
    if (platform::atoiC(getAssignString()) == 0) {
        errHandler().sendMessage("AKey", context, 58);
    }
}

// The caller owns the new assign. The numbers must stay as they are, since they are the assign
// type numbers. Types 0, 1, 2 and 23 have no use for the simulation text and drop it.
std::unique_ptr<Assign> makeAssignKind(int16_t type, const std::string& assignString, const std::string& simText,
                                       Modul* modul) {
    const std::string& s = assignString;
    const std::string& q = simText;
    switch (type) {
    case 0:
        return std::make_unique<ALocal>(s, modul);
    case 1:
        return std::make_unique<APar>(s, modul);
    case 2:
        return std::make_unique<AEvt>(s, modul);
    case 3:
        // AEval takes a single text: the simulation text if there is one, else the assign string.
        // With "a" and an empty simulation text the equation is "a"; with "a" and "b" it is "b",
        // and "a" is not kept.
        return std::make_unique<AEval>(q.empty() ? s : q, modul);
    case 6:
        return std::make_unique<ADin>(s, q, modul);
    case 7:
        return std::make_unique<ADout>(s, q, modul);
    case 8:
        return std::make_unique<AAin>(s, q, modul);
    case 9:
        return std::make_unique<AAout>(s, q, modul);
    case 10:
        return std::make_unique<ACnt>(s, q, modul);
    case 11:
        return std::make_unique<APos>(s, q, modul);
    case 12:
        return std::make_unique<ADrv>(s, q, modul);
    case 14:
        return std::make_unique<ADinPort>(s, q, modul);
    case 15:
        return std::make_unique<ADoutPort>(s, q, modul);
    case 16:
        return std::make_unique<AFlag>(s, q, modul);
    case 17:
        return std::make_unique<ASys>(s, q, modul);
    case 18:
        return std::make_unique<AIn>(s, q, modul);
    case 19:
        return std::make_unique<AOut>(s, q, modul);
    case 20:
        return std::make_unique<AIo>(s, q, modul);
    case 21:
        return std::make_unique<ATim>(s, q, modul);
    case 22:
        return std::make_unique<AStat>(s, q, modul);
    case 23:
        return std::make_unique<AKey>(s, modul);
    case 24:
        return std::make_unique<AProc>(s, q, modul);
    case 25:
        return std::make_unique<AConst>(s, q, modul);
    case 26:
        return std::make_unique<ASema>(s, q, modul);
    case 27:
        return std::make_unique<AMail>(s, q, modul);
    case 28:
        return std::make_unique<AEvent>(s, q, modul);
    case 29:
        return std::make_unique<AInEvent>(s, q, modul);
    case 30:
        return std::make_unique<AOutEvent>(s, q, modul);
    case 31:
        return std::make_unique<ARtc>(s, q, modul);
    // This constructor does not set type_, so getType answers 0 for such an assign and not the
    // number passed in.
    default:
        // Types without a kind of their own (4, 5, 13, unknown) get no message.
        return std::make_unique<Assign>(s, modul);
    }
}

// Kinds whose description the tables did not always carry: the table's text where it has one.

std::string ALocal::getDescriptionIn(int32_t language) const {
    // The key finds the table's text, and the German words passed with it are what shows when the
    // table has none, whatever the language.
    return getDialogTextIn("KindLocal", language, "Lokaler Wert");
}

std::string AEvt::getDescriptionIn(int32_t language) const {
    return getDialogTextIn("KindEvent", language, "Ereignis");
}

std::string AEval::getDescriptionIn(int32_t language) const {
    return getDialogTextIn("KindEval", language, "Zwischenergebnis");
}

std::string ACnt::getDescriptionIn(int32_t language) const {
    return getDialogTextIn("KindCounter", language, "Counter (CNT)");
}

// Without an override like this one, the kind would describe itself with Assign's "unbekanntes
// Assign".
std::string AKey::getDescriptionIn(int32_t language) const {
    return getDialogTextIn("KindKey", language, "Taste");
}
