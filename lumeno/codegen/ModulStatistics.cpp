/*
 * Builds the statistics block as C source from lists that grow as text and counts that restart.
 * The list members already hold the opening of their declarations, so block() only has to close
 * copies of them. closeModul and appendElemNumbers must run before clear(), which drops the
 * figures they turn into text.
 */
#include "lumeno/codegen/ModulStatistics.h"

namespace {

std::string countLine(const char* name, int32_t value) {
    return std::string("long ") + name + " = " + std::to_string(value) + ";\r\n";
}

} // namespace

void ModulStatistics::closeModul(const std::string& moduleName) {
    nodeNamesText_ += moduleName + ",";
    // Each entry ends in a comma because block() appends the running count last: closed modules of
    // 3 and 5 elements with 2 counted since give "3, 5, 2};".
    moduleCountText_ += std::to_string(moduleElementCount_) + ", ";
    moduleElementCount_ = 0;
}

void ModulStatistics::appendElemNumbers() {
    // This order fixes each kind's place in ElemNumbers; every call adds another group of five.
    for (const int32_t count : {counts_.numeric, counts_.binary, counts_.string, counts_.time, counts_.date}) {
        elemNumbersText_ += std::to_string(count) + ", ";
    }
}

std::string ModulStatistics::block() const {
    // Five times -1, as long as one group of counts, ends the array.
    std::string text = elemNumbersText_ + "-1, -1, -1, -1, -1};\r\n";
    text += countLine("G_anzSignalebenen", signalLevels_);
    text += countLine("G_anzSM", stateMachines_);
    text += countLine("G_anzActivity", activities_);
    text += countLine("G_anzSeqDiagram", seqDiagrams_);
    text += countLine("G_anzCFunc", cFunctions_);
    text += moduleCountText_ + std::to_string(moduleElementCount_) + "};\r\n";
    text += nodeNamesText_ + "\";\r\n";
    // Closes the #ifndef that elemNumbersText_ opens with.
    return text + "#endif\r\n";
}

void ModulStatistics::clear() {
    counts_ = {};
    signalLevels_ = 0;
    cFunctions_ = 0;
    stateMachines_ = 0;
    activities_ = 0;
    seqDiagrams_ = 0;
    moduleElementCount_ = 0;
    binaryNotEmitted_ = 0;
}
