#include "lumeno/import/SystemExport.h"

#include "fundel/Fundel.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/shapes/VisPict.h"
#include "platform/Codec.h"

#include <optional>

namespace {

constexpr const char* memioColumns = "\tElement\tIndex\tOffset\tLength/Bit\tDescription\tUnit/Selections\tFormat\r\n";
constexpr const char* moduleSystemHead =
    "// Module System\r\n\r\n#define\tMINST_ROOT\t1\r\n\r\n#define\tMODUL_SYSTEM\t1\r\n\r\n"
    "struct S_ModulSystem\r\n{\r\nCModul _pMod;\r\n\r\n";

int32_t bytesForBits(int32_t bits) {
    return (bits + 7) / 8;
}

// Whole or not at all: the target's build must never take half a file.
bool writeOutputFile(const char* name, const std::string& text) {
    if (!FDwriteOutputFile(name, text)) {
        reportUnwrittenFile(name);
        return false;
    }
    return true;
}

// The digital bits start again at the areas' first bytes.
void applyIoLayout(IoTables& io, const IoLayout& layout) {
    io.doByte = layout.digitalOutputs;
    io.doBit = 0;
    io.diByte = layout.digitalInputs;
    io.diBit = 0;
    io.ioByteOffset = layout.analog;
}

void writeModuleH(CodeWriter& writer, std::string_view text) {
    if (ExportFile* file = writer.file(CodeWriter::moduleHFile)) {
        FDaddToFile(file, text);
    }
}

// Whether every file of the target opened; a target with a file missing is not written at all, and
// the missing file was reported when it was opened.
bool targetFilesOpen(const CodeWriter& writer) {
    for (int f = 0; f < CodeWriter::targetFileCount; ++f) {
        const auto which = static_cast<CodeWriter::TargetFile>(f);
        const bool split = which == CodeWriter::sourceEldefFile || which == CodeWriter::sourceVisdefFile ||
                           which == CodeWriter::sourceModdefFile || which == CodeWriter::sourceHelpvarFile;
        if (split && !writer.format().splitSources) {
            continue;
        }
        if (which == CodeWriter::dokuIniFile && !writer.format().documentation) {
            continue;
        }
        if (!writer.file(which)) {
            return false;
        }
    }
    return true;
}

} // namespace

IoLayout layoutIoImage(int32_t first, int32_t digitalOutputCount, int32_t digitalInputCount) {
    IoLayout layout;
    layout.digitalOutputs = first;
    layout.digitalInputs = first + bytesForBits(digitalOutputCount);
    layout.analog = layout.digitalInputs + bytesForBits(digitalInputCount);
    layout.analog += layout.analog % 2;
    return layout;
}

int32_t nextSimulationTargetStart(int32_t analogStart) {
    return (analogStart / 1000 + 1) * 1000 + 1;
}

std::string SystemExport::devDefText() {
    std::string text = writeBanner();
    if (Device* first = deviceList()) {
        first->writeDefines(&text);
    }
    return text;
}

std::string SystemExport::memioText(const std::string& project, const std::string& version) const {
    const std::string columns = writer_.isVirtualModul() ? std::string() : std::string(memioColumns);
    const IoTables& io = writer_.ioTables();
    const CodeWriter::MemoryListings& listings = writer_.listings();
    std::string text = "Projekt: " + project + " Version: " + version;
    text += "\r\n\r\nIOs:" + columns + io.memioDinText + io.memioDoutText + io.memioIoText;
    text += "\r\n\r\nFlags:" + columns + listings.flags;
    text += "\r\n\r\nParameter:" + columns + listings.params;
    text += "\r\n\r\nProcessdaten:" + columns + listings.procs;
    text += "\r\n\r\nSystemparameter:" + columns + listings.system;
    return text;
}

bool SystemExport::exportSystem(Modul& system) {
    if (!targetFilesOpen(writer_)) {
        return false;
    }
    if (!writeOutputFile("dev_def.h", devDefText())) {
        return false;
    }

    // The display of the system's own definition, else the last one defined.
    const EmbDisplay* display = nullptr;
    for (const EmbDisplay& candidate : embDisplayList()) {
        display = &candidate;
        if (candidate.getOwner() == system.getDefinition()) {
            break;
        }
    }
    writer_.setPictureDisplay(
        display ? std::optional<PictureDisplay>(PictureDisplay{display->bh, display->bitsPerPixel}) : std::nullopt);
    RunModel& model = runModel();
    for (VisPict* picture = model.pictures ? model.pictures->head() : nullptr; picture;
         picture = picture->getNextPict()) {
        picture->emitC(&writer_);
    }

    const bool isRoot = &system == model.root.get();
    if (!isRoot) {
        writeModulSystemDecl(system);
    }

    const AssignState& assigns = assignState();
    IoTables& io = writer_.ioTables();
    applyIoLayout(io, layoutIoImage(1, assigns.doutCount, assigns.dinCount));

    writeElementTablesAndModuleData(system);

    writer_.preserveTables().writeFiles();

    const SystemSettings& settings = systemSettings();
    if (!writeOutputFile("memio.dok", memioText(platform::utf16ToWindows1252(systemTitle()), settings.versionText))) {
        return false;
    }

    // The simulation export writes the modules that the module data left for last one by one, each
    // with IO areas of its own from above the next thousand.
    if (writer_.isSimulationExport() && nextSimulationTarget && writeSimulationTarget) {
        while (Modul* target = nextSimulationTarget()) {
            applyIoLayout(
                io, layoutIoImage(nextSimulationTargetStart(io.ioByteOffset), assigns.doutCount, assigns.dinCount));
            writeSimulationTarget(*target);
        }
    }

    if (!isRoot) {
        writeModulSystem(system);
    }
    writer_.addModuleData("\r\n");
    writeGlobalKeyTable();
    if (model.system) {
        writeGlobalElements();
    }
    FDaddToLogFile("Common: Factory: CreateSystem: Ctr-Export " + system.getCName() + " beendet\r\n");
    return true;
}

void SystemExport::writeElementTablesAndModuleData(Modul& system) {
    // The global key table's rows point into these data.
    if (writeModuleTables) {
        writeModuleTables(system);
        moduleDataWritten_ = true;
    }
}

Modul* SystemExport::systemInfoFor(Modul& system) {
    Modul* root = runModel().root.get();
    if (system.isIndependent() != 0 || &system == root || !root) {
        return nullptr;
    }
    return root->findModulByName("GloSysInfo", nullptr);
}

void SystemExport::writeModulSystemDecl(Modul& system) {
    if (Modul* sysInfo = systemInfoFor(system); sysInfo && writeSystemInfoTables) {
        writeSystemInfoTables(*sysInfo);
    }
    writeModuleH(writer_, "struct S_ModulSystem;\r\n\r\nextern struct S_ModulSystem Root;\r\n\r\n");
}

void SystemExport::writeModulSystem(Modul& system) {
    // The module data of our source.c stand outside the embedded HMI's block: the root structure
    // is written as it is, without closing and opening that block around it, which would leave
    // the file's conditionals unbalanced.
    if (system.isIndependent() != 0 || &system == runModel().root.get()) {
        writeModuleH(writer_, std::string(moduleSystemHead) + "\r\n};\r\n");
        // The descriptor head is the structure's first member: its fields stand in braces of their own.
        writer_.addModuleData("struct S_ModulSystem Root = { { NULL, (struct S_Modul QL_MROM *)&" + system.getCName() +
                              " , NULL, NULL, NULL, NULL, NULL } };\r\n");
        return;
    }
    Modul* sysInfo = systemInfoFor(system);
    if (!sysInfo) {
        return;
    }
    // The structure that module.h declares below points to these data.
    if (writeSystemInfoData) {
        writeSystemInfoData(*sysInfo);
    }
    writeModuleH(writer_,
                 std::string(moduleSystemHead) + "\tstruct S_ModulSysInfo *p" + sysInfo->getCName() + ";\r\n};\r\n");
    writer_.addModuleData("struct S_ModulSystem Root;\r\n");
}

void SystemExport::writeGlobalKeyTable() {
    writer_.addVisCode("// AKeyGlobal\r\nQL_CONST CAKeyGlobal QL_MROM AKeyGlobal_tab[] = {\r\n");
    // A row names its module's data and its key object's record; before those are written a row
    // would point at nothing the controller's build knows.
    const AKeyGlobal* first = moduleDataWritten_ ? actionKeyList().first.get() : nullptr;
    if (!first || first->emitTable(&writer_, {}, true) == 0) {
        writer_.addVisCode("{NULL, 0, 0, NULL},\r\n");
    }
    writer_.addVisCode("};\r\n// End of AKeyGlobal\r\n");
}

void SystemExport::writeGlobalElements() {
    // The table is the controller's alone: module.h must not declare what it holds.
    writer_.setModuleHeaderWrite(0);
    writer_.addEldefCode("// Global elements\r\n");
    // Each element that writes a constant links it to the one before and leaves its name: the
    // table points to the last of the chain.
    std::string name = "NULL";
    writer_.lastElementRecord = "NULL";
    for (Element* element : runModel().system->globalElements()) {
        element->writeCConst(&writer_, name, 0, 1);
    }
    writer_.addEldefCode("QL_CONST CElement QL_MROM* globalElems = " + (name == "NULL" ? name : "&_" + name) +
                         ";\r\n\r\n");
    writer_.setModuleHeaderWrite(1);
}
