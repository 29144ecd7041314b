#include "lumeno/model/HelpElem.h"

#include "lumeno/run/FatalError.h"
#include "lumeno/model/Modul.h"

#include <array>
#include <string_view>

namespace {

// Values that the host supplies at run time: no element of the tree stands for them.
constexpr std::array<std::string_view, 5> hostValues{"PC_SYSTIME", "PC_SYSDATE", "PC_RECTIME", "PC_RECDATE",
                                                     "PC_PWDLEVEL"};

constexpr int16_t elementNotFound = 3;
constexpr int16_t missingElement = -12;
constexpr std::string_view outerStep = "_\\";

Modul* rootOf(Modul* modul) {
    while (modul && modul->getOuter()) {
        modul = modul->getOuter();
    }
    return modul;
}

} // namespace

HelpElem::HelpElem(Modul* modul, Element** slot, std::string context, int16_t flags, std::string reference)
    : reference_(std::move(reference)), slot_(slot), modul_(modul), context_(std::move(context)), flags_(flags) {}

HelpElem::~HelpElem() {
    std::unique_ptr<HelpElem> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

int HelpElem::resolve() {
    Element* scratch = nullptr;
    Element** slot = slot_ ? slot_ : &scratch;
    *slot = nullptr;
    for (std::string_view hostValue : hostValues) {
        if (reference_ == hostValue) {
            return 0;
        }
    }
    *slot = find();
    if (!*slot) {
        reportFatalError(elementNotFound, reference_, context_, false);
        return -1;
    }
    return 0;
}

Element* HelpElem::find() const {
    std::string_view reference = reference_;
    if (reference.starts_with("$~") || reference.starts_with("~")) {
        reference.remove_prefix(reference.front() == '$' ? 2 : 1);
        Modul* root = rootOf(modul_);
        return root ? root->findElementDeep(reference) : nullptr;
    }
    Modul* modul = modul_;
    const bool stepsOut = reference.starts_with(outerStep);
    while (modul && reference.starts_with(outerStep)) {
        modul = modul->getOuter();
        reference.remove_prefix(outerStep.size());
    }
    for (std::size_t backslash = reference.find('\\'); modul && backslash != std::string_view::npos;
         backslash = reference.find('\\')) {
        modul = modul->findModulByPath(reference.substr(0, backslash));
        reference.remove_prefix(backslash + 1);
    }
    if (!modul) {
        if (stepsOut) {
            // A step beyond "Root" binds nothing either: it must not pass for a link that bound.
            reportFatalError(missingElement, reference_, " ", false);
        }
        return nullptr;
    }
    // No deferral any more: a name that cannot be bound now is reported by the lookup itself.
    Element* element = nullptr;
    modul->resolveElementLink(reference, context_, flags_, &element, 1, true);
    return element;
}
