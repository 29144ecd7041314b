/*
 * Holds the macro definitions of a run and looks them up by name. A Define is filled through
 * setAttribute, then addDefine checks and if need be renames it before it enters the list. The
 * other free functions and the static methods of Define work on the same list, which RunBinding
 * supplies; only addOrReplaceDefine and addDefineIfMissing first test that one is bound.
 */
#include "lumeno/codegen/Define.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// For text of blanks only, first is the end and last the beginning, so the comparison fails and
// the result is empty.
std::string trimmed(const std::string& text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

// "0x1A", " 0X 1a" and the like: hexadecimal data that the generated C gets in decimal. Answers
// the digits without blanks, or nothing for other data.
std::optional<std::string> hexDigits(const std::string& value) {
    if (value.find_first_of("xX") == std::string::npos) {
        return std::nullopt;
    }
    std::string compact;
    for (char c : value) {
        if (c != ' ') {
            compact += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    // At least one character must follow the prefix, so a bare "0x" stays as it was given.
    if (compact.size() <= 2 || compact.compare(0, 2, "0X") != 0) {
        return std::nullopt;
    }
    return compact.substr(2);
}

} // namespace

// Unknown attributes are ignored and answer 0 like the known ones.
int Define::setAttribute(const std::string& attribute, const std::string& value) {
    if (attribute == "Name") {
        name = value;
    } else if (attribute == "Data") {
        if (const std::optional<std::string> digits = hexDigits(value)) {
            // "0x1A" is stored as "26". The number starts at 0 because sscanf leaves it untouched
            // when no hexadecimal digit leads.
            unsigned long number = 0;
            std::sscanf(digits->c_str(), "%lx", &number);
            data = std::to_string(number);
        } else {
            data = value;
        }
    }
    return 0;
}

const Define* Define::find(std::string_view wanted) {
    return std::as_const(runDefineList()).find(wanted);
}

// A missing define answers -2147483647, which a caller cannot tell from a define that holds this
// very number.
int32_t Define::getValue(std::string_view wanted) {
    const Define* define = find(wanted);
    if (!define) {
        return static_cast<int32_t>(0x80000001u);
    }
    return platform::atoiC(define->data);
}

int32_t Define::setValue(std::string_view wanted, std::string data) {
    Define* define = runDefineList().find(wanted);
    if (!define) {
        return static_cast<int32_t>(0x80000001u);
    }
    define->data = std::move(data);
    return 0;
}

void addDefine(Define define) {
    define.name = trimmed(define.name);
    if (define.name.empty()) {
        // A nameless macro would break the generated header.
        errHandler().sendMessage("Define: Name is empty", define.context, ErrHandler::freeText);
        return;
    }
    // A second define of the same name is reported but kept under a changed name, so the first one
    // stays the one that is found.
    if (Define::find(define.name)) {
        errHandler().sendMessage(define.name, define.context, 105);
        define.name += "_err";
    }
    // DISP_GRA with data "1" goes to the option header, while with "0" it enters the list as
    // DISP_GRA0. Data that is no number counts as 0.
    if (define.name == "DISP_GRA" || define.name == "DISP_TXT") {
        if (platform::atoiC(define.data) != 0) {
            define.optionHeader = true;
        } else {
            define.name += '0';
        }
    }
    runDefineList().pushFront(std::move(define));
}

void addOrReplaceDefine(const std::string& name, const std::string& data, bool optionHeader, bool guarded) {
    if (!RunBinding<DefineList>::isBound()) {
        return;
    }
    // An existing define gets only the new data; its optionHeader and guarded settings stay,
    // whatever was passed.
    if (Define* define = runDefineList().find(name)) {
        define->data = data;
    } else {
        Define added(name, data, "", optionHeader);
        added.guarded = guarded;
        runDefineList().pushFront(std::move(added));
    }
}

void addDefineIfMissing(const std::string& name, const std::string& data, bool optionHeader, bool guarded) {
    if (RunBinding<DefineList>::isBound() && !runDefineList().find(name)) {
        addOrReplaceDefine(name, data, optionHeader, guarded);
    }
}

// The index goes first, as it points into the list.
void DefineList::clear() {
    newestByName_.clear();
    defines_.clear();
}

// The index keeps the address of the stored element, so the container must not move its elements,
// and a name must not change once it is in. For a repeated name the newest entry is found, while
// the older one stays in the list.
Define& DefineList::pushFront(Define define) {
    Define& added = defines_.emplace_front(std::move(define));
    newestByName_.insert_or_assign(added.name, &added);
    return added;
}

const Define* DefineList::find(std::string_view name) const {
    const auto found = newestByName_.find(name);
    return found == newestByName_.end() ? nullptr : found->second;
}

Define* DefineList::find(std::string_view name) {
    const auto found = newestByName_.find(name);
    return found == newestByName_.end() ? nullptr : found->second;
}

const DefineList& defineList() {
    return runDefineList();
}

DefineList& runDefineList() {
    return RunBinding<DefineList>::current();
}
