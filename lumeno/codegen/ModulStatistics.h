#pragma once

// The counts of a design compilation that the PC simulation build of the controller program
// reads: elements by kind, elements per module, state machines, activities, sequence diagrams,
// signal levels and C functions. The block is compiled only outside the controller (___CTR___).

#include <cstdint>
#include <string>

class ModulStatistics {
public:
    void countENum() { ++counts_.numeric; }
    void countEBin() { ++counts_.binary; }
    void countEStr() { ++counts_.string; }
    void countETim() { ++counts_.time; }
    void countEDat() { ++counts_.date; }
    // A binary element whose record the export left out (it is not used and nothing asks for it).
    void countEBinNotEmitted() { ++binaryNotEmitted_; }
    int32_t binaryCount() const { return counts_.binary; }
    int32_t binaryNotEmittedCount() const { return binaryNotEmitted_; }
    void countElement() { ++moduleElementCount_; }
    void addStateMachines(int16_t n) { stateMachines_ += n; }
    void addActivities(int16_t n) { activities_ += n; }
    void addSeqDiagrams(int16_t n) { seqDiagrams_ += n; }
    void addSignalebenen(int16_t n) { signalLevels_ += n; }
    void addCFuncs(int16_t n) { cFunctions_ += n; }

    // The module's name and its element count join the lists; the count starts again.
    void closeModul(const std::string& moduleName);
    // The five kind counts join the element-number list.
    void appendElemNumbers();
    // The block as it stands, ended. The lists stay open, so that a later block of the same run
    // (the next target, the simulation export) holds what was collected before as well and still
    // compiles.
    std::string block() const;
    // The counts start again; the lists stay.
    void clear();

private:
    struct KindCounts {
        int32_t numeric = 0;
        int32_t binary = 0;
        int32_t string = 0;
        int32_t time = 0;
        int32_t date = 0;
    };
    std::string elemNumbersText_ = "#ifndef ___CTR___\r\nlong ElemNumbers[] = { ";
    std::string nodeNamesText_ = "char NodeNames[] = \"";
    std::string moduleCountText_ = "long G_moduleCount[] = {";
    KindCounts counts_;
    int32_t signalLevels_ = 0;
    int32_t cFunctions_ = 0;
    int32_t stateMachines_ = 0;
    int32_t activities_ = 0;
    int32_t seqDiagrams_ = 0;
    int32_t moduleElementCount_ = 0;
    int32_t binaryNotEmitted_ = 0;
};
