/*
 * Owns the action chain of a surface object, passes the object's preparation steps on to it and
 * lays the common start of its target record. Records are built from the back: beginRecord has the
 * following objects and then the actions written before it takes the link to them. A null chain is
 * allowed throughout and counts as reference 0 and edit length 0.
 */
#include "lumeno/actionobj/VisActionList.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/plugin/ErrHandler.h"

// The base is built afresh instead of copied; of its values the copy takes over just the origin
// and the DID set below.
VisActionList::VisActionList(const VisActionList& source)
    : VisObj(), actions(source.actions ? source.actions->clone() : nullptr) {
    setOrigin(source.getOrigin());
    setDid(source.getDid());
}

void VisActionList::emitCTable(CodeWriter* writer) {
    VisObj::emitCTable(writer);
    if (actions) {
        actions->registerElemRefs(writer);
    }
}

void VisActionList::bind(Modul* modul) {
    if (actions) {
        actions->check(modul);
    }
    VisObj::bind(modul);
}

void VisActionList::registerElementUse(Modul* modul) {
    if (actions) {
        actions->flagElemRefs(modul);
    }
    VisObj::registerElementUse(modul);
}

void VisActionList::checkSurfaceKind(Surface* surface) {
    if (actions) {
        actions->setSurface(surface);
    }
    VisObj::checkSurfaceKind(surface);
}

int32_t VisActionList::emitActionData(CodeWriter* writer) {
    if (!actions) {
        return 0;
    }
    // The level of its own keeps the actions' data from replacing the reference that the following
    // objects left pending. It has to be read before the level is popped.
    writer->pushDataRef();
    actions->writeTargetData(writer);
    const int32_t reference = writer->takeDataRef();
    writer->popDataRef();
    return reference;
}

TargetRecord VisActionList::linkedRecord(CodeWriter* writer, int32_t actionRef, std::size_t shortSize,
                                         std::size_t longSize) {
    TargetRecord record(shortSize, longSize, TargetLayout::ofRun());
    // Takes the reference pending on the current level, so whatever is written between emitNext
    // and this call needs a level of its own.
    record.setLink(writer->takeDataRef());
    record.putLinkWide(record.at(2, 4), actionRef);
    return record;
}

TargetRecord VisActionList::beginRecord(CodeWriter* writer, std::size_t shortSize, std::size_t longSize) {
    emitNext(writer);
    const int32_t actionRef = emitActionData(writer);
    return linkedRecord(writer, actionRef, shortSize, longSize);
}

int16_t VisActionList::largerEditLength(Modul* modul) {
    const int16_t own = actions ? actions->getEditBufferSize(modul) : int16_t{0};
    const int16_t rest = VisObj::maxEditSelLength(modul);
    return own > rest ? own : rest;
}

void VisActionList::emitWithDocText(CodeWriter* writer, TargetRecord& record, const CLines& lines,
                                    std::size_t textIndexAt, int32_t docIndex) {
    // The documentation reads its copy on the PC, whatever the target's byte order.
    emitRecord(writer, record, &lines, false, [&](TargetRecord& copy) {
        // The copy is patched in the width that putLinkWide gave the field; for a menu entry that
        // is 4 bytes at 12 or 2 bytes at 8.
        if (copy.longLinks()) {
            copy.putPcLong(textIndexAt, docIndex);
        } else {
            copy.putPcShort(textIndexAt, docIndex);
        }
    });
}
