/*
 * Forms the base of a singly linked chain of actions, each owning its successor. Most calls on the
 * head run down the chain: the base has nothing of its own to add and passes on to the next, and
 * the end answers null, empty or 0. setSurface and append walk the links in a loop instead. For
 * target data, beginRecord starts a record with link and type, and writeRecord puts it out.
 */
#include "lumeno/behaviour/Action.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"

// Unlinks one action at a time; left to the members, destruction would nest with each link and a
// long chain could exhaust the stack. The assignment takes the successor before it deletes the old
// action.
Action::~Action() {
    std::unique_ptr<Action> rest = std::move(next_);
    while (rest) {
        rest = std::move(rest->next_);
    }
}

int16_t Action::getType() const {
    return 0;
}

// copyBaseInto takes null as the end, so a copied chain stops before an action that does not
// override this.
std::unique_ptr<Action> Action::clone() const {
    return nullptr;
}

Modul* Action::getOpenModul() {
    return next_ ? next_->getOpenModul() : nullptr;
}

Surface* Action::getTargetSurface() {
    return next_ ? next_->getTargetSurface() : nullptr;
}

std::string Action::getEditElemName(Modul* modul) {
    return next_ ? next_->getEditElemName(modul) : std::string();
}

void Action::flagElemRefs(Modul* modul) {
    if (next_) {
        next_->flagElemRefs(modul);
    }
}

void Action::setAttributeW(std::string_view, std::u16string_view) {}

void Action::setAttribute(std::string_view name, std::string_view value) {
    if (name == "DID") {
        did_ = value;
    }
}

void Action::writeTargetData(CodeWriter* writer) {
    if (next_) {
        next_->writeTargetData(writer);
    }
}

void Action::registerElemRefs(CodeWriter* writer) {
    if (next_) {
        next_->registerElemRefs(writer);
    }
}

void Action::execute(Modul* modul) {
    if (next_) {
        next_->execute(modul);
    }
}

void Action::check(Modul* modul) {
    if (next_) {
        next_->check(modul);
    }
}

int16_t Action::getEditBufferSize(Modul* modul) {
    return next_ ? next_->getEditBufferSize(modul) : 0;
}

std::string Action::getCallSurfaceText() {
    return next_ ? next_->getCallSurfaceText() : std::string();
}

bool Action::allowedOffController(int16_t type) {
    switch (type) {
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 13:
    case 17:
    case 21:
        return true;
    default:
        return false;
    }
}

// A null surface changes nothing. An action that is not allowed still gets the surface, and its
// message carries its own context.
void Action::setSurface(Surface* surface) {
    // A chain is long only in generated models; a loop keeps the stack flat.
    for (Action* action = this; action && surface; action = action->next_.get()) {
        action->surface_ = surface;
        if (!allowedOffController(action->getType()) && surface->getType() != Surface::SURFACE_CTR) {
            errHandler().sendMessage("this action is not supported in SURFACE_VIS!", action->context_,
                                     ErrHandler::freeText);
        }
    }
}

void Action::append(std::unique_ptr<Action> action) {
    Action* last = this;
    while (last->next_) {
        last = last->next_.get();
    }
    last->next_ = std::move(action);
}

void Action::takeDid(std::string_view contextWord, std::string_view value) {
    did_ = value;
    ErrHandler& handler = errHandler();
    handler.pushContext(contextWord);
    handler.pushAttribute("DID", value);
    context_ = handler.getContextPath();
    // One pop for the context word and one for the attribute; the path above is read while both
    // still stand.
    handler.popContext();
    handler.popContext();
}

Action::Action(const Action& other) {
    other.copyBaseInto(*this);
}

// The successors are copied through clone, each bringing its own rest, while the surface pointer
// is shared.
void Action::copyBaseInto(Action& copy) const {
    copy.did_ = did_;
    copy.context_ = context_;
    copy.surface_ = surface_;
    copy.next_ = next_ ? next_->clone() : nullptr;
}

TargetRecord Action::beginRecord(CodeWriter* writer, std::size_t shortSize, std::size_t longSize) const {
    TargetRecord record(shortSize, longSize, TargetLayout::ofRun());
    record.setLink(writer->takeDataRef());
    record.setType(getType());
    return record;
}

// Both outputs get the same bytes, so the record must be complete by now.
void Action::writeRecord(CodeWriter* writer, const TargetRecord& record) {
    writer->writeCtrBinData(record.bytes());
    writer->writeDocBinData(record.bytes());
}
