#include "lumeno/model/Function.h"

#include "lumeno/plugin/ErrHandler.h"

namespace {

// An inlined method is written as one line of statements: line comments become block comments,
// braces and line ends go, and so do the blanks that followed the origin marker's end.
std::string toStatementLine(std::string text) {
    for (std::size_t at = text.find("//"); at != std::string::npos; at = text.find("//")) {
        text[at + 1] = '*';
        const std::size_t lineFeed = text.find('\n', at);
        if (lineFeed == std::string::npos) {
            text += "*/";
        } else {
            text.insert(lineFeed, "*/");
        }
    }
    std::string kept;
    kept.reserve(text.size());
    for (const char c : text) {
        if (c != '{' && c != '}' && c != '\r' && c != '\n') {
            kept += c;
        }
    }
    const std::size_t marker = kept.rfind('@');
    if (marker != std::string::npos) {
        std::size_t end = marker + 1;
        while (end < kept.size() && (kept[end] == ' ' || kept[end] == '\t')) {
            ++end;
        }
        kept.erase(marker + 1, end - marker - 1);
    }
    return kept + "\r\n\r\n";
}

} // namespace

Function::~Function() {
    for (std::unique_ptr<Function> rest = std::move(next_); rest;) {
        rest = std::move(rest->next_);
    }
}

void Function::appendCodeIndented(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;
        }
        if (text[i] == '\n') {
            lines += "\r\n";
        } else {
            lines += text[i];
        }
    }
    const std::string tabs(static_cast<std::size_t>(indent_ > 0 ? indent_ : 0), '\t');
    if (!lines.empty()) {
        lines.insert(0, tabs);
    }
    if (!tabs.empty()) {
        for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) {
            at += 2;
            if (at == lines.size()) {
                break;
            }
            lines.insert(at, tabs);
            at += tabs.size();
        }
    }
    code_ += lines;
}

const std::string& Function::getCodeWithLeadingNewline() {
    if (code_.empty() || code_.front() != '\r') {
        code_.insert(0, "\r\n");
    }
    return code_;
}

void Function::addSignalIconCode(Function& target, std::string_view title, std::string_view description,
                                 std::string_view context) {
    if (typ != "SIGNAL" || queued_.empty()) {
        return;
    }
    target.appendCode("\r\n\r\n");
    target.appendCode("/********************************************************\r\n");
    target.appendCode(" * Signalicon (virtual): ");
    target.appendCodeRaw(title);
    target.appendCodeRaw("\r\n");
    target.appendCode(" * ");
    target.appendCodeRaw(description);
    target.appendCodeRaw("\r\n");
    target.appendCode(" ********************************************************/\r\n");
    {
        const ErrHandler::PlaceScope place(errHandler(), context);
        std::string marker;
        errHandler().appendMarker(marker);
        target.appendCodeRaw(marker);
    }
    std::string text = std::move(queued_.front());
    queued_.pop_front();
    target.appendCodeIndented(toStatementLine(std::move(text)));
}

FunctionList::~FunctionList() {
    for (std::unique_ptr<FunctionList> rest = std::move(next_); rest;) {
        rest = std::move(rest->next_);
    }
}

Function* FunctionList::addFunction(std::unique_ptr<Function> function) {
    if (!function) {
        return nullptr;
    }
    Function* added = function.get();
    if (!functions_) {
        functions_ = std::move(function);
        return added;
    }
    Function* last = functions_.get();
    while (last->getNext()) {
        last = last->getNext();
    }
    last->setNext(std::move(function));
    return added;
}

void FunctionList::addSignalIconCode(Function& target, std::string_view title, std::string_view description,
                                     std::string_view context) {
    if (functions_) {
        functions_->addSignalIconCode(target, title, description, context);
    }
}

FunctionList* FunctionList::findCGroup() {
    for (FunctionList* group = this; group; group = group->getNext()) {
        if (group->lang == "C") {
            return group;
        }
        errHandler().sendMessage("functiondef", group->context, group->lang.empty() ? 23 : 24);
    }
    return nullptr;
}
