/*
 * Builds a linked list with one record of image sizes and alignment values per controller id, held
 * in the run's code writer slot.
 */
#include "lumeno/codegen/StructLstTarget.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/plugin/RunBinding.h"

StructLstTarget::StructLstTarget(int32_t ioLen, int32_t flagLen, int32_t paramLen, int32_t procLen)
    : ParamLen(paramLen), IOLen(ioLen), FlagLen(flagLen), ProcLen(procLen) {}

StructLstTarget::~StructLstTarget() {
    std::unique_ptr<StructLstTarget> rest = std::move(next);
    while (rest) {
        // The next link is released before the old node is deleted, so that node's destructor
        // finds no chain to free.
        rest = std::move(rest->next);
    }
}

bool StructLstTargets::add(std::unique_ptr<StructLstTarget> target) {
    if (!target) {
        return false;
    }
    // Pointing at the link instead of the node lets an empty list and a tail take the same append.
    std::unique_ptr<StructLstTarget>* slot = &first_;
    while (*slot) {
        if ((*slot)->CtrID == target->CtrID) {
            return false;
        }
        slot = &(*slot)->next;
    }
    *slot = std::move(target);
    return true;
}

bool StructLstTargets::takeSeparator() {
    const bool due = separatorDue_;
    separatorDue_ = false;
    return due;
}

void CodeWriter::addStructLstTarget() {
    // Only the run's writer adds to the run's list: a writer of a test or a tool has none.
    if (!tree_ || !RunBinding<CodeWriterSlot>::isBound()) {
        return;
    }
    const std::optional<std::string> ctrId = tree_->exportCtrId();
    if (!ctrId) {
        return;
    }
    // All four arguments are int32_t and their order differs from the fields', so a swapped pair
    // would still compile.
    auto target = std::make_unique<StructLstTarget>(ioImageSize(), flagImageSize(), paramImageSize(), procImageSize());
    target->CtrID = *ctrId;
    target->Param_align_corr = parAlignCorrection();
    target->Proc_align_corr = procAlignCorrection();
    target->Alignment = static_cast<int16_t>(format_.dataAlignment);
    // For a repeated id the earlier record stays and this one is freed.
    codeWriterSlot().structLstTargets.add(std::move(target));
}
