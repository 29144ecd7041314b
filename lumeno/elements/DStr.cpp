/*
 * Reads, copies and checks the templates of string elements: setAttr fills the fields, clone
 * appends a filled copy to the run's chain, and checkOwn reports a missing ID or length.
 */
#include "lumeno/elements/DStr.h"

#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

constexpr int messageMissingId = 7;
constexpr int messageMissingLength = 34;

} // namespace

int DStr::setAttr(std::string_view name, std::u16string_view value) {
    if (name == "ID") {
        setId(platform::utf16ToWindows1252(value));
    } else if (name == "MaxChar") {
        maxChar = platform::atoiC(value);
    } else if (name == "Default") {
        defaultText = value;
    }
    return 0;
}

Device* DStr::clone() const {
    DStr* copy = newDStr();
    copyBaseTo(*copy);
    copy->maxChar = maxChar;
    copy->defaultText = defaultText;
    return copy;
}

void DStr::checkOwn() {
    if (getId().empty()) {
        reportHere("EStr", messageMissingId);
    }
    // A length that was not given stays 0 and is reported like a negative one.
    if (maxChar < 1) {
        reportHere("EStr", messageMissingLength);
    }
}

DStr* newDStr() {
    return static_cast<DStr*>(&appendDevice(std::make_unique<DStr>()));
}
