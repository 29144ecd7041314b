#include "lumeno/model/SignalLinks.h"

#include "lumeno/model/Function.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr std::string_view referenceEnds = " )=;";

// The first of `chars` in a code at or after a position, asked with rising positions: the answer
// before holds as long as it does not lie behind the position asked.
struct NextOf {
    std::string_view chars;
    std::size_t at = 0;
    bool found = false;

    std::size_t from(std::string_view code, std::size_t start) {
        if (!found || (at != std::string_view::npos && at < start)) {
            at = code.find_first_of(chars, start);
            found = true;
        }
        return at;
    }
};

} // namespace

SignalLink::SignalLink(std::string module, std::string toText, std::string fromText)
    : module_(std::move(module)), toText_(std::move(toText)), fromText_(std::move(fromText)) {}

SignalLink::~SignalLink() {
    // A long chain is freed one record after the other, not nested.
    std::unique_ptr<SignalLink> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

void SignalLink::add(std::string_view module, std::string_view toText, std::string_view fromText) {
    SignalLink* link = this;
    while (link->module_ != module) {
        if (!link->next_) {
            link->next_ = std::make_unique<SignalLink>(std::string(module), std::string(toText), std::string(fromText));
            return;
        }
        link = link->next_.get();
    }
    link->toText_ += toText;
    link->fromText_ += fromText;
}

void SignalLink::writeNach(std::string& out) const {
    for (const SignalLink* link = this; link; link = link->next_.get()) {
        out += "nach " + link->module_ + " \r\n" + link->toText_;
    }
}

void SignalLink::writeVon(std::string& out) const {
    for (const SignalLink* link = this; link; link = link->next_.get()) {
        out += "von " + link->module_ + " \r\n" + link->fromText_;
    }
}

std::string signalLinesOfCode(std::string_view code, int depth, std::string_view modul) {
    const std::string prefix(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    std::unique_ptr<SignalLink> chain;
    const auto add = [&chain](std::string_view other, const std::string& to, const std::string& from) {
        if (chain) {
            chain->add(other, to, from);
        } else {
            chain = std::make_unique<SignalLink>(std::string(other), to, from);
        }
    };
    // What each reference asks of the code behind it is found by marks that only move forward, and
    // what it asks of the whole code is known once: a long method body costs its length, not its
    // square.
    constexpr std::size_t none = std::string_view::npos;
    const std::size_t firstAssignment = code.find('=');
    const std::size_t lastStatementEnd = code.rfind(';');
    NextOf referenceEnd{referenceEnds};
    NextOf nextDot{"."};
    NextOf assignmentOrEnd{"=;"};
    // Every "$" counts, the code's first character included.
    for (std::size_t p = code.find('$'); p != none; p = code.find('$', p + 1)) {
        const std::size_t end = referenceEnd.from(code, p + 1);
        if (end == none) {
            continue;
        }
        const std::size_t dot = nextDot.from(code, p + 1);
        if (dot == none || dot >= end) {
            continue;
        }
        const std::string_view other = code.substr(p + 1, dot - p - 1);
        const std::string_view reference = code.substr(p, end - p);
        // An assignment before the end of the statement, which must come.
        const std::size_t mark = assignmentOrEnd.from(code, p + 1);
        if (mark != none && code[mark] == '=' && lastStatementEnd != none && lastStatementEnd > mark) {
            add(other, prefix + std::string(reference) + " (von " + std::string(modul) + ")\r\n", {});
        } else if (firstAssignment != none && firstAssignment <= p) {
            add(other, {}, prefix + std::string(reference) + " (nach " + std::string(modul) + ")\r\n");
        }
    }
    std::string out;
    if (chain) {
        chain->writeNach(out);
        chain->writeVon(out);
    }
    return out;
}

void writeSignalLinks(const Function& first, std::string& out, int depth, std::string_view modul) {
    for (const Function* f = &first; f; f = f->getNext()) {
        out += signalLinesOfCode(f->getCode(), depth, modul);
    }
}

void writeSignalLinks(const FunctionList& group, std::string& out, int depth, std::string_view modul) {
    if (const Function* first = group.getFirstFunction()) {
        writeSignalLinks(*first, out, depth, modul);
    }
}

void writeBeginEndTree(const Modul& modul, std::string& out, int depth) {
    const std::string prefix(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    out += prefix + "Anfang " + modul.getName() + " \r\n";
    if (const ModulDef* definition = modul.getDefinition()) {
        if (const FunctionList* group = definition->getFirstFunctionList()) {
            writeSignalLinks(*group, out, depth, modul.getName());
        }
    }
    for (const Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        writeBeginEndTree(*child, out, depth + 1);
    }
    out += prefix + "Ende " + modul.getName() + " \r\n";
}
