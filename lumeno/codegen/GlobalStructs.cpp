// The GLOBAL_ structs of the modules whose data do not lie in the flat images, with their SDO_
// companions, the instance arrays of independent modules, the arrays of module pointers and the
// extern lines of the module records.

#include "lumeno/codegen/CodeWriter.h"

#include "lumeno/run/FatalError.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <string_view>

namespace {

// An independent module's instance array is named "<path>__Global"; its SDO array takes the path.
constexpr std::size_t globalSuffixLength = 8;

} // namespace

void CodeWriter::beginGlobalStruct() {
    sections_.globalHead = "typedef struct {\r\n";
    // A further instance of a definition declares its members again without writing them: they
    // must not stand in the next definition's struct.
    sections_.globalMain.clear();
    sections_.globalSdo.clear();
}

void CodeWriter::addSdoMember(std::string_view line) {
    sections_.globalSdo += line;
}

bool CodeWriter::endGlobalStruct(std::string_view definition) {
    if (isVirtualModul()) {
        return true;
    }
    const std::string name(definition);
    // The main part's offsets were handed out from its start, which counts what the head part was to
    // hold; the head part holds only what was declared (an unused member of an independent module is
    // not), so it is filled up to the start, and the main part stays where its offsets say.
    if (globalMainOffset_ > globalMainStart_ && globalHeadOffset_ != globalMainStart_) {
        if (globalHeadOffset_ > globalMainStart_) {
            if (!imageOverflow_) {
                imageOverflow_ = true;
                reportFatalError(-100,
                                 platform::formatC("Memory image GLOBAL_%s: the members taken over from its base "
                                                   "need %d bytes, %d are kept for them",
                                                   name.c_str(), static_cast<int>(globalHeadOffset_),
                                                   static_cast<int>(globalMainStart_)),
                                 modulPath_, false);
            }
            discardGlobalStruct();
            return false;
        }
        sections_.globalHead += offsetComment(globalHeadOffset_);
        sections_.globalHead += typeText(0);
        sections_.globalHead +=
            platform::formatC("\t_baseGap[%d];\r\n", static_cast<int>(globalMainStart_ - globalHeadOffset_));
    }
    // The head part is written first: the main part's offsets start behind it.
    sections_.globalMain += "} GLOBAL_" + name + ";\r\n\r\n";
    writeSourceH(sections_.globalHead);
    writeSourceH(sections_.globalMain);
    if (!sections_.globalSdo.empty()) {
        writeSourceH("typedef struct {\r\n\tshort NodeID;\r\n" + sections_.globalSdo + "} SDO_" + name + ";\r\n\r\n");
    }
    sections_.globalHead.clear();
    sections_.globalMain.clear();
    sections_.globalSdo.clear();
    return true;
}

void CodeWriter::writeRamData(std::string_view text, int32_t bytes) {
    DataSegmenter* ram = dataSegmenter(false);
    if (ram) {
        addModulDefCode(ram->segmentText(DataSegmenter::begin, bytes));
    }
    addModulDefCode(text);
    if (ram) {
        addModulDefCode(ram->segmentText(DataSegmenter::end, 0));
    }
}

void CodeWriter::writeModulInstances(const ModulInstance& modul, std::string_view definition,
                                     std::string_view arrayName, int32_t arraySize) {
    if (isVirtualModul()) {
        return;
    }
    const std::string name(definition);
    const std::string array(arrayName);
    const std::string suffix = platform::formatC("[%d];\r\n\r\n", static_cast<int>(arraySize));
    if (modul.underModulPointer) {
        if (modul.modulPointer) {
            addElementPtrTable("extern void\t*QL_MRAM " + array + suffix);
            addModulDefCode("void\t*QL_MRAM " + array + suffix);
        }
        return;
    }
    if (format_.embeddedHmi || !modul.inIndependent) {
        addElementPtrTable("\r\nextern QL_CONST CModul" + name + " QL_MROM " + modul.cName + ";\r\n");
    }
    if (!modul.independent) {
        return;
    }
    if (modul.instanceIndex == 0) {
        writeSourceH("\r\nextern GLOBAL_" + name + " " + array + suffix);
        const int32_t structSize = std::max(globalHeadOffset_, globalMainOffset_);
        writeRamData("\r\n\tGLOBAL_" + name + " " + array + suffix, structSize * arraySize);
        if (modul.sdoRows && !modul.sdoRows->empty()) {
            sdoInstanceCount_ = arraySize;
            sdoArrayBytes_ = 0;
            const std::string sdoArray =
                array.substr(0, array.size() > globalSuffixLength ? array.size() - globalSuffixLength : 0) + "__SDO" +
                platform::formatC("[%d]", static_cast<int>(arraySize));
            sections_.sdoInstances = "\r\n\tSDO_" + name + " " + sdoArray + " =\r\n\t{\r\n";
            writeSourceH("extern SDO_" + name + " " + sdoArray + ";\r\n\r\n");
        }
    }
    if (modul.instanceIndex < sdoInstanceCount_) {
        const std::string rows = modul.sdoRows ? *modul.sdoRows : std::string();
        // NodeID and one short a row.
        sdoArrayBytes_ += 2 + 2 * static_cast<int32_t>(std::count(rows.begin(), rows.end(), '\n'));
        sections_.sdoInstances += "\t\t{\r\n\t\t\t" + modul.ctrId + ",\r\n" + rows + "\t\t},\r\n";
        if (modul.sdoRows) {
            modul.sdoRows->clear();
        }
        if (modul.instanceIndex + 1 == sdoInstanceCount_) {
            sections_.sdoInstances += "\t};\r\n\r\n";
            writeRamData(sections_.sdoInstances, sdoArrayBytes_);
            sections_.sdoInstances.clear();
            sdoInstanceCount_ = 0;
        }
    }
}

void CodeWriter::discardGlobalStruct() {
    sections_.globalHead.clear();
    sections_.globalMain.clear();
    sections_.globalSdo.clear();
}

void CodeWriter::addElementPointerTable(std::string_view text) {
    if (!isVirtualModul()) {
        sections_.elementPointerTables += text;
    }
}

void CodeWriter::addElementTableListEntry(std::string_view text) {
    if (!isVirtualModul()) {
        sections_.undeterminedElements += text;
        ++sections_.elementTableListCount;
    }
}

int16_t CodeWriter::addUndeterminedModule(std::string_view cName) {
    const int32_t number = sections_.undeterminedCount++;
    sections_.undeterminedModules +=
        "\t(struct S_Modul QL_MROM *)&" + std::string(cName) + ",// " + std::to_string(number) + "\r\n";
    return static_cast<int16_t>(number);
}

void CodeWriter::addInstanceArrayRows(std::string_view cName) {
    const std::string name(cName);
    sections_.instArrayModule += "\t&Pnt_" + name + "[0],\r\n";
    sections_.instArrayIndizes += "\t&Index_" + name + ",\r\n";
    sections_.instArrayMaxLen += "\tMAXLEN_" + name + ",\r\n";
}

namespace {

// The instance-array tables are declared for four module pointers and their end row; a project
// with more gets tables as long as their rows, which would otherwise run past the declared size.
void sizeInstanceTable(std::string& table, std::size_t rows) {
    constexpr std::size_t declaredRows = 5;
    const std::size_t at = table.find("[5]");
    if (rows > declaredRows && at != std::string::npos) {
        table.replace(at, 3, "[" + std::to_string(rows) + "]");
    }
}

std::size_t countRows(const std::string& table, std::string_view row) {
    std::size_t count = 0;
    for (std::size_t at = table.find(row); at != std::string::npos; at = table.find(row, at + row.size())) {
        ++count;
    }
    return count;
}

} // namespace

std::string CodeWriter::closeInstanceTables() {
    Sections& s = sections_;
    const std::size_t rows = countRows(s.instArrayModule, "\t&Pnt_") + 1;
    for (std::string* table : {&s.instArrayMaxLen, &s.instArrayModule, &s.instArrayIndizes}) {
        sizeInstanceTable(*table, rows);
    }
    s.instArrayMaxLen += "0";
    s.instArrayModule += "NULL";
    if (s.instArrayIndizes.find(',') == std::string::npos) {
        s.instArrayIndizes += "NULL";
    }
    if (s.undeterminedElements.find(',') == std::string::npos) {
        s.undeterminedElements += "NULL";
        ++s.elementTableListCount;
    }
    for (std::string* table : {&s.instArrayMaxLen, &s.instArrayModule, &s.instArrayIndizes, &s.undeterminedElements}) {
        *table += "};\r\n\r\n";
    }
    s.undeterminedModules += "\tNULL\r\n};\r\n\r\n";
    DataSegmenter* data = dataSegmenter(true);
    const auto marker = [data](int step, int32_t bytes) {
        return data ? data->segmentText(step, bytes) : std::string();
    };
    std::string tail = "#ifdef USE_INSTANCE_ARRAY\r\n";
    tail += marker(DataSegmenter::begin, 60) + s.instArrayModule;
    tail += marker(DataSegmenter::add, 10) + s.instArrayMaxLen;
    tail += marker(DataSegmenter::add, 10) + s.instArrayIndizes;
    tail += marker(DataSegmenter::end, 0) + "#endif // USE_INSTANCE_ARRAY\r\n";
    tail += marker(DataSegmenter::begin, 4 * s.undeterminedCount + 4) + s.undeterminedModules +
            marker(DataSegmenter::end, 0);
    tail += s.elementPointerTables;
    tail += marker(DataSegmenter::begin, 4 * s.elementTableListCount) + s.undeterminedElements +
            marker(DataSegmenter::end, 0);
    return tail;
}
