#pragma once

// What every surface object that carries an action chain does with it: the chain is checked at
// binding, marks and registers the elements it uses, learns its surface, goes with the object's
// copies and writes its target data before the object's record, which names it after the link.

#include "lumeno/behaviour/Action.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/surface/VisObj.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class VisActionList : public VisObj {
public:
    VisActionList() = default;
    // The chain cloned, origin and DID taken.
    VisActionList(const VisActionList& source);

    void emitCTable(CodeWriter* writer) override;
    void bind(Modul* modul) override;
    void registerElementUse(Modul* modul) override;
    void checkSurfaceKind(Surface* surface) override;

    std::unique_ptr<Action> actions;

protected:
    // The reference of the chain's target data, written on a level of its own; 0 without a chain.
    int32_t emitActionData(CodeWriter* writer);
    // A record linked to the object written just before, with `actionRef` after the link.
    static TargetRecord linkedRecord(CodeWriter* writer, int32_t actionRef, std::size_t shortSize,
                                     std::size_t longSize);
    // Lets the rest of the chain emit, then the actions, and starts the linked record.
    TargetRecord beginRecord(CodeWriter* writer, std::size_t shortSize, std::size_t longSize);
    // The larger of the chain's edit buffer and the rest of the surface's.
    int16_t largerEditLength(Modul* modul);
    // The record with the index of the text in the documentation text table in place of the
    // target's, in the PC's byte order.
    void emitWithDocText(CodeWriter* writer, TargetRecord& record, const CLines& lines, std::size_t textIndexAt,
                         int32_t docIndex);
};
