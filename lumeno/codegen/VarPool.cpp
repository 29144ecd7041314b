/*
 * Reserves RAM for the generated HMI code and writes the C text that declares it. Pool slots are
 * counted per surface in two pools, index 0 for the shared one and index 1 for proportional fonts;
 * closeSurface folds a surface's count into the maximum and republishes the defines, so it has to
 * follow the surface's last allocation. Help variables are counted per type code, and their
 * externs and definitions are generated from those counts, so they have to be written after the
 * last allocation.
 */
#include "lumeno/codegen/VarPool.h"

#include "lumeno/codegen/DataSegmenter.h"
#include "lumeno/codegen/Define.h"

#include <algorithm>

namespace {

constexpr bool optionHeader = true;

// Bytes a slot takes in a pool. Code 7 falls to the default with the other longs, and so does an
// unknown code, so each code yields a size.
int32_t slotSize(int16_t type) {
    switch (type) {
    case 2:
    case 5:
        return 2;
    case 3:
    case 6:
        return 1;
    default:
        return 4;
    }
}

// The help variables' types as they are declared: the order of the declarations, the C type, the
// name word, the no-value constant and the size.
struct HelpType {
    int16_t code;
    const char* cType;
    const char* word;
    const char* noValue;
    int32_t size;
};
constexpr HelpType declarationOrder[] = {
    {1, "long", "Long_", "LNOVAL", 4},
    {2, "short", "Short_", "SNOVAL", 2},
    {6, "unsigned char", "Byte_", "BNOVAL", 1},
    {4, "unsigned long", "ULong_", "ULNOVAL", 4},
    {5, "unsigned short", "UShort_", "USNOVAL", 2},
    {3, "signed char", "Char_", "CNOVAL", 1},
};
// Kept out of the table above because its variables have to stand inside the QL_PROPFONT block,
// which the writers add after their loop over the table.
constexpr HelpType proportionalLong{VarPool::proportionalType, "long", "PropLong_", "LNOVAL", 4};

// Null means that the code has no help variables. Callers test for it before they index counts_,
// which has eight places, so a code such as -1 or 8 does not reach the array.
const HelpType* helpType(int16_t code) {
    if (code == proportionalLong.code) {
        return &proportionalLong;
    }
    const auto found = std::find_if(std::begin(declarationOrder), std::end(declarationOrder),
                                    [code](const HelpType& t) { return t.code == code; });
    return found == std::end(declarationOrder) ? nullptr : found;
}

std::string helpName(const HelpType& type, int32_t number) {
    return std::string("G_") + type.word + std::to_string(number);
}

std::string segmentText(DataSegmenter* segmenter, int step, int32_t bytes) {
    return segmenter ? segmenter->segmentText(step, bytes) : std::string();
}

} // namespace

// --- VarPool ------------------------------------------------------------------------------------------

void VarPool::clear() {
    surface_ = {};
    maximum_ = {};
    unique_ = {};
}

// The slot starts at the counter's present value; the counter then grows by the size and is
// rounded up for the next slot. With alignment 2, a char at 0 moves the counter to 1 and on to 2,
// so a long after it gets position 2 and leaves the counter at 6.
std::string VarPool::allocate(int16_t type, bool unique) {
    const bool proportional = type == proportionalType;
    int32_t& counter = unique ? unique_[index(proportional)] : surface_[index(proportional)];
    const int32_t position = counter;
    counter += slotSize(type);
    counter = (counter + alignment_ - 1) / alignment_ * alignment_;
    if (!unique) {
        return std::to_string(position);
    }
    // The unique part starts behind the largest surface, and that size can still grow with later
    // surfaces. The text therefore names the define, whose final value counts when the C code is
    // compiled.
    return (proportional ? "QL_UNIQUEPROPPOOL + " : "QL_UNIQUEPOOL + ") + std::to_string(position);
}

std::string VarPool::allocateObject(int32_t bytes, bool proportional) {
    int32_t& counter = surface_[index(proportional)];
    const int32_t start = counter;
    counter += bytes;
    return std::to_string(start);
}

// Surfaces of 12 and 8 bytes leave a maximum of 12. unique_ is not reset, since unique slots
// outlast their surface.
void VarPool::closeSurface() {
    for (const bool proportional : {false, true}) {
        const std::size_t i = index(proportional);
        maximum_[i] = std::max(maximum_[i], surface_[i]);
        surface_[i] = 0;
    }
    publishDefines();
}

void VarPool::publishDefines() const {
    // Rounds bytes up to whole longs: 10 bytes give 3 longs, so a shared length of 12. An unused
    // pool still gets one long, as a C array needs at least one element.
    const auto atLeastOne = [](int32_t bytes) { return std::max((bytes + 3) / 4, 1); };
    addOrReplaceDefine("QL_UNIQUEPOOL", "(VARPOOL_IDX)" + std::to_string(maximum_[0]), optionHeader);
    addOrReplaceDefine("QL_UNIQUEPROPPOOL", "(VARPOOL_IDX)" + std::to_string(maximum_[1]), optionHeader);
    // The shared pool's length counts bytes, the proportional one's counts its longs.
    addOrReplaceDefine("QL_VARPOOL_LENGTH", std::to_string(4 * atLeastOne(maximum_[0] + unique_[0])), optionHeader);
    addOrReplaceDefine("QL_PROPPOOL_LENGTH", std::to_string(atLeastOne(maximum_[1] + unique_[1])), optionHeader);
}

std::string VarPool::writeExterns() {
    return "#ifndef NO_EMB_HMI\r\n"
           "extern unsigned long G_VarPool[QL_VARPOOL_LENGTH/4];\r\n"
           "#ifdef QL_PROPFONT\r\n"
           "extern unsigned long G_PropVarPool[QL_PROPPOOL_LENGTH];\r\n"
           "#endif /* QL_PROPFONT */\r\n"
           "#endif /* NO_EMB_HMI */\r\n";
}

std::string VarPool::writeDefinitions(DataSegmenter* segmenter) {
    std::string text = "#ifndef NO_EMB_HMI\r\n";
    text += segmentText(segmenter, DataSegmenter::begin, 0);
    text += "unsigned long G_VarPool[QL_VARPOOL_LENGTH/4];\r\n";
    text += segmentText(segmenter, DataSegmenter::end, 0);
    text += "#ifdef QL_PROPFONT\r\n";
    text += segmentText(segmenter, DataSegmenter::begin, 0);
    text += "unsigned long G_PropVarPool[QL_PROPPOOL_LENGTH];\r\n";
    text += segmentText(segmenter, DataSegmenter::end, 0);
    text += "#endif // QL_PROPFONT\r\n#endif // NO_EMB_HMI\r\n";
    return text;
}

// --- TypedVarPool -------------------------------------------------------------------------------------

std::string TypedVarPool::allocate(int16_t type) {
    const HelpType* found = helpType(type);
    if (!found) {
        return {};
    }
    // The name takes the count before the increment, so the numbers run from 0 without gaps, as
    // the writers' loops expect.
    return helpName(*found, counts_[static_cast<std::size_t>(type)]++);
}

// Goes through allocate, so two calls for one type name two different variables.
std::string TypedVarPool::addressOf(int16_t type) {
    const HelpType* found = helpType(type);
    if (!found) {
        return {};
    }
    return std::string("(") + found->cType + " QL_MRAM *)&" + allocate(type);
}

int32_t TypedVarPool::count(int16_t type) const {
    return helpType(type) ? counts_[static_cast<std::size_t>(type)] : 0;
}

std::string TypedVarPool::writeExterns() const {
    std::string text = "#ifndef NO_EMB_HMI\r\n";
    const auto externs = [&](const HelpType& type) {
        for (int32_t i = 0; i < count(type.code); ++i) {
            text += std::string("extern ") + type.cType + " QL_MRAM " + helpName(type, i) + ";\r\n";
        }
    };
    for (const HelpType& type : declarationOrder) {
        externs(type);
    }
    text += "#ifdef QL_PROPFONT\r\n";
    externs(proportionalLong);
    text += "#endif /* QL_PROPFONT */\r\n#endif /* NO_EMB_HMI */\r\n";
    return text;
}

std::string TypedVarPool::writeDefinitions(DataSegmenter* segmenter) const {
    std::string text = "#ifndef NO_EMB_HMI\r\n";
    const auto definitions = [&](const HelpType& type) {
        for (int32_t i = 0; i < count(type.code); ++i) {
            // The segmenter hears the size before the variable's line is added, so a section
            // change it answers with lands in front of that variable.
            text += segmentText(segmenter, DataSegmenter::add, type.size);
            text += std::string("\t") + type.cType + " QL_MRAM " + helpName(type, i) + " = " + type.noValue + ";\r\n";
        }
    };
    text += segmentText(segmenter, DataSegmenter::begin, 0);
    for (const HelpType& type : declarationOrder) {
        definitions(type);
    }
    text += segmentText(segmenter, DataSegmenter::end, 0);
    // Without such variables the whole block is left out, and no empty data section is written.
    if (count(proportionalLong.code) > 0) {
        text += "#ifdef QL_PROPFONT\r\n";
        text += segmentText(segmenter, DataSegmenter::begin, 0);
        definitions(proportionalLong);
        text += segmentText(segmenter, DataSegmenter::end, 0);
        text += "#endif /* QL_PROPFONT */\r\n";
    }
    text += "#endif /* NO_EMB_HMI */\r\n";
    return text;
}
