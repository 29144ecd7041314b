/*
 * Takes the attributes of a time or date template by name, reports a missing ID and copies the
 * shared fields to another template.
 */
#include "lumeno/elements/TimeDateDevice.h"

#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

namespace {

constexpr int messageMissingId = 7;

} // namespace

int TimeDateDevice::setAttr(std::string_view name, std::string_view value) {
    if (name == "ID") {
        setId(std::string(value));
    } else if (name == "Modus") {
        reportHere(platform::formatC("%s(%s) : 'mode' not supported", tag_, getId().c_str()), ErrHandler::freeText);
    } else if (name == "Type") {
        type = static_cast<int16_t>(platform::atoiC(value));
    } else if (name == "Default") {
        defaultText = value;
    }
    return 0;
}

void TimeDateDevice::checkOwn() {
    if (getId().empty()) {
        reportHere(kindName_, messageMissingId);
    }
}

// The tag and the class name are not copied; the target keeps those it was constructed with.
void TimeDateDevice::copyTo(TimeDateDevice& copy) const {
    copyBaseTo(copy);
    copy.defaultText = defaultText;
    copy.type = type;
}
