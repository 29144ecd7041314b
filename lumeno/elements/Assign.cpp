/*
 * Turns an assign string into what an element keeps about its place on the controller, and holds
 * the equations that go with it. The constructor expands path references, cuts off the marker and
 * then records the error context, which equations set later are compiled with. The kinds derived
 * from Assign call the setters from their own constructors and hand a stored equation to evaluate,
 * which asks the host for the number. Replaced input equations and the path table live in the
 * run's shared AssignState. Translating key names at the end needs none of this state.
 */
#include "lumeno/elements/Assign.h"

#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/Formula.h"

#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Numbers.h"

#include <array>
#include <cctype>
#include <cmath>
#include <utility>

AssignState& assignState() {
    return RunBinding<AssignState>::current();
}

Assign::Assign(int16_t type) : type_(type) {}

// The path table gets `this` while the object is still being built: a virtual call on it would
// reach Assign's own version, and the assign string is still empty.
Assign::Assign(const std::string& assignString, Modul* modul) {
    std::string copy = assignString;
    if (!hasMode(MODE_IMPORT_XML)) {
        // A failed expansion keeps the reference; whoever parses the string reports it.
        expandPathRefs(copy, modul, this);
    }
    applyMarkers(copy, false);
    contextPath_ = errHandler().getContextPath();
}

Assign::~Assign() = default;

// "CTR" is looked for first, so a text with both markers is not a gamma one. A marker is found
// anywhere in the text, and whatever stands before it is dropped.
void Assign::applyMarkers(const std::string& text, bool keepOnBareGamma) {
    inGamma_ = 0;
    if (const std::size_t ctr = text.find("CTR"); ctr != std::string::npos) {
        assignString_ = text.substr(ctr + 3);
        onController_ = 1;
        return;
    }
    if (const std::size_t gamma = text.find("GAMMA"); gamma != std::string::npos) {
        onController_ = 1;
        inGamma_ = 1;
        // The marker and one separator.
        const std::size_t start = gamma + 6;
        // "GAMMA 12" starts at 6 and leaves "12". "GAMMA" alone, or with just its separator,
        // leaves nothing, and then keepOnBareGamma chooses between the old string and an empty
        // one.
        if (start < text.size()) {
            assignString_ = text.substr(start);
        } else if (!keepOnBareGamma) {
            assignString_.clear();
        }
        return;
    }
    assignString_ = text;
    onController_ = 0;
}

std::string Assign::getDescription() const {
    return getDescriptionIn(dialogLanguage());
}

int16_t Assign::setAssignString(const char* text) {
    applyMarkers(text ? text : "", true);
    return 0;
}

void Assign::setSimEquation(const std::string& simText, Modul* modul) {
    if (simText.empty()) {
        return;
    }
    AssignState& state = assignState();
    if (inputEquation_) {
        // Views may still hold the old equation's results; it goes with the run.
        state.retiredEquations.push_back(std::move(*inputEquation_));
    }
    // The old AssignEquation object is destroyed by this assignment, so a pointer from an earlier
    // getInputEquation() ends here; the retired entry keeps its Formula alive.
    inputEquation_ = std::make_unique<AssignEquation>(
        AssignEquation{simText, modul, contextPath_, std::make_shared<Formula>(simText, modul, contextPath_)});
    simText_ = simText;
}

// Unlike an input equation, a replaced output equation is not retired, and simText_ stays as it
// was. An empty text is not filtered out here, so callers check for it where it can occur.
void Assign::setOutputEquation(const std::string& text, Modul* modul) {
    outputEquation_ = std::make_unique<AssignEquation>(
        AssignEquation{text, modul, contextPath_, std::make_shared<Formula>(text, modul, contextPath_)});
}

int16_t Assign::getEquationKind() const {
    if (outputEquation_) {
        return 2;
    }
    return inputEquation_ ? 1 : 0;
}

void Assign::evalOutputEquation(double* /*value*/) const {}

int Assign::evalInputEquation(double* /*value*/) const {
    return 0;
}

// `value` is written only when the answer is 1. A result of exactly 2^63 (9223372036854775808) is
// stored as 0.0.
int Assign::evaluate(const AssignEquation* equation, double* value) {
    if (!equation) {
        return 0;
    }
    const std::optional<double> result = lumenoHost().evaluate(*equation);
    if (!result) {
        return 0;
    }
    *value = *result == std::ldexp(1.0, 63) ? 0.0 : *result;
    return 1;
}

// Any nonzero low byte counts as communicated: "1" and "2" do, "256" does not, since 256 & 0xFF is
// 0.
void Assign::setCommunicatedFrom(const std::string& rawAssignString) {
    communicated_ = static_cast<uint8_t>(platform::atoiC(rawAssignString) & 0xFF);
}

// The new text is built in `result` and moved over `text` only at the end. Without a module,
// "$PATH_Speed,2" looks up "Root_Speed"; if that entry is "17", the text becomes "17,2".
int16_t Assign::expandPathRefs(std::string& text, Modul* modul, Assign* assign) {
    constexpr std::string_view marker = "PATH_";
    const AssignState& state = assignState();
    std::string result;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t dollar = text.find('$', at);
        if (dollar == std::string::npos) {
            result.append(text, at, std::string::npos);
            break;
        }
        result.append(text, at, dollar - at);
        // A '$' that does not begin a reference fails the whole text. One at the very end is no
        // range error, because compare accepts a position equal to the size.
        if (text.compare(dollar + 1, marker.size(), marker) != 0) {
            return -1;
        }
        const std::size_t nameStart = dollar + 1 + marker.size();
        const std::size_t nameEnd = std::min(text.find_first_of(" ,\t", nameStart), text.size());
        const std::string path = modul ? modul->buildPathName(1) : std::string();
        const std::string name =
            (path.empty() ? std::string("Root") : path) + "_" + text.substr(nameStart, nameEnd - nameStart);
        const std::optional<std::string> entry =
            state.pathTable ? state.pathTable->findAssign(name, modul, assign) : std::nullopt;
        if (!entry) {
            return -1;
        }
        result += *entry;
        // Goes on at the separator, which the next round copies. The inserted entry is not
        // searched for references of its own.
        at = nameEnd;
    }
    text = std::move(result);
    return 0;
}

namespace {

struct KeyName {
    std::string_view name;
    int code;
};

// Names must be in upper case, as keyNameToCode looks them up that way. F11 and F12 stand here
// because 389 and 390 do not follow on from F10's 324.
constexpr std::array<KeyName, 34> keyNames{{
    {"KEYOTHER", 998},   {"KEYABORT", 999},    {"ESC", 27},         {"TAB", 9},           {"CR", 13},
    {"ENTER", 13},       {"SHIFT_TAB", 271},   {"BS", 127},         {"SPACE", 32},        {"F11", 389},
    {"F12", 390},        {"UP", 328},          {"DOWN", 336},       {"LEFT", 331},        {"RIGHT", 333},
    {"PGUP", 329},       {"PGDN", 337},        {"HOME", 327},       {"END", 335},         {"INS", 338},
    {"DEL", 339},        {"CTRL_LEFT", 371},   {"CTRL_RIGHT", 372}, {"CTRL_UP", 580},     {"CTRL_DOWN", 581},
    {"SHIFT_LEFT", 592}, {"SHIFT_RIGHT", 593}, {"SHIFT_UP", 590},   {"SHIFT_DOWN", 591},  {"WHEEL_CW", 651},
    {"WHEEL_CCW", 652},  {"WHEEL_FCW", 653},   {"WHEEL_FCCW", 654}, {"WHEEL_PRESS", 655},
}};

// Names made of a prefix and a number from 1 to `last`, counting up from `first`.
struct KeyRange {
    std::string_view prefix;
    int last;
    int first;
};

constexpr std::array<KeyRange, 4> keyRanges{{
    {"F", 10, 315},
    {"SHIFT_F", 10, 340},
    {"CTRL_F", 10, 631},
    {"AKEY", 5, 801},
}};

std::optional<int> findKeyCode(const std::string& upper) {
    for (const KeyName& key : keyNames) {
        if (key.name == upper) {
            return key.code;
        }
    }
    for (const KeyRange& range : keyRanges) {
        // The name must be longer than the prefix, so `digits` is not empty when front() is read.
        if (upper.size() <= range.prefix.size() || upper.compare(0, range.prefix.size(), range.prefix) != 0) {
            continue;
        }
        const std::string_view digits = std::string_view(upper).substr(range.prefix.size());
        // Refuses "F05" and "F1X". "F7" gives 315 + 7 - 1 = 321.
        if (digits.size() > 2 || digits.front() == '0' ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            continue;
        }
        const int n = platform::atoiC(digits);
        if (n >= 1 && n <= range.last) {
            return range.first + n - 1;
        }
    }
    return std::nullopt;
}

} // namespace

std::string keyNameToCode(const std::string& name) {
    // Tested before upper-casing, so 'a' gives 97 and 'A' gives 65. The signed char makes bytes
    // from 128 up negative: 0xE4 gives -28.
    if (name.size() == 3 && name.front() == '\'' && name.back() == '\'') {
        return std::to_string(static_cast<int>(static_cast<signed char>(name[1])));
    }
    std::string upper = name;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (const std::optional<int> code = findKeyCode(upper)) {
        return std::to_string(*code);
    }
    return name;
}
