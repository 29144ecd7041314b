#pragma once

// The head records of the memory-layout list: one per controller target, in the order in which the
// targets were exported. The final step of a target adds its record; the list's writer, which walks
// the model tree, prints them in front of the element lines.

#include <cstdint>
#include <memory>
#include <string>

struct StructLstTarget {
    // The lengths in the order in which a target's final step knows them.
    StructLstTarget(int32_t ioLen, int32_t flagLen, int32_t paramLen, int32_t procLen);
    // The rest of the chain is freed in a loop: a long list must not recurse.
    ~StructLstTarget();
    StructLstTarget(const StructLstTarget&) = delete;
    StructLstTarget& operator=(const StructLstTarget&) = delete;

    int32_t ParamLen = 0;
    int32_t IOLen = 0;
    int32_t FlagLen = 0;
    int32_t ProcLen = 0;
    int16_t Param_align_corr = 0;
    int16_t Proc_align_corr = 0;
    int16_t Alignment = 0;
    std::string CtrID;
    std::unique_ptr<StructLstTarget> next;
};

// What one design compilation keeps for its list: the targets' records and whether the line of
// dashes is still due in the next writing of the file.
class StructLstTargets {
public:
    const StructLstTarget* first() const { return first_.get(); }
    // Appends the record unless one with its CtrID is already there; false when it was dropped.
    bool add(std::unique_ptr<StructLstTarget> target);
    // The simulation export writes the file anew, with a line of dashes of its own.
    void markSeparatorDue() { separatorDue_ = true; }
    // True once per marking: the writer asks when it is about to write the line.
    bool takeSeparator();
    void clear() { first_.reset(); }

private:
    std::unique_ptr<StructLstTarget> first_;
    bool separatorDue_ = true;
};
