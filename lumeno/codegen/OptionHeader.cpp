#include "lumeno/codegen/OptionHeader.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/run/FatalError.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <optional>

namespace {

constexpr const char* fileName = "qlnum.h";

// A switch line of its own, and its log line.
void addSwitch(std::string& text, const char* name) {
    text += std::string("#define\t") + name + "\t1\r\n";
    FDaddToLogFile(std::string(name) + " gesetzt\r\n");
}

} // namespace

std::string optionHeaderText(const OptionHeaderInputs& in) {
    std::string text = "#ifndef ___QLNUM_H___\r\n#define ___QLNUM_H___\r\n";
    text += platform::formatC("\r\n#ifndef ___CTR___\r\n#pragma pack(%d)\r\n", static_cast<int>(in.alignment));
    if (in.farPointers) {
        text += "#define __far\r\n";
    }
    text += "#endif\r\n\r\n";
    // The images' 4-byte members: the controller's long, and on any other compiler a type of the
    // same 4 bytes (a 64-bit host's long has 8), so that each member lies at the offset struct.lst
    // gives it wherever the sources are compiled.
    const std::string longType(imageLongType);
    const std::string ulongType(imageULongType);
    text += platform::formatC("#ifdef ___CTR___\r\ntypedef long %s;\r\ntypedef unsigned long %s;\r\n#else\r\n"
                              "typedef int %s;\r\ntypedef unsigned int %s;\r\n"
                              "typedef char %s_has_not_the_4_bytes_of_struct_lst[sizeof(%s) == 4 ? 1 : -1];\r\n"
                              "#endif\r\n\r\n",
                              longType.c_str(), ulongType.c_str(), longType.c_str(), ulongType.c_str(),
                              longType.c_str(), longType.c_str());
    if (!in.embeddedHmi) {
        addSwitch(text, "NO_EMB_HMI");
    }
    if (!in.attributes) {
        addSwitch(text, "NO_EMB_ATTR");
    }
    if (!in.forceMode) {
        addSwitch(text, "NO_FORCEMODE");
    }
    if (in.extendedCalibration != 0) {
        addSwitch(text, "EXTENDED_KALI");
    }
    if (in.usesProtocolModule) {
        text += "#define\tMODUL_PROT\t1\r\n";
    }
    if (in.usesChipCardModule) {
        text += "#define\tMODUL_CHIPCARD\t1\r\n";
    }
    if (in.display) {
        in.display->writeDefines(text);
    }
    text += in.body;
    text += "#endif //___QLNUM_H___\r\n";
    return text;
}

bool writeOptionHeader(const std::string& text) {
    if (const std::optional<std::string> old = platform::readFileBytes(FDgetOutputFolder() / fileName)) {
        const std::size_t end = old->find('\xFF');
        if (std::string_view(*old).substr(0, end) == text) {
            // Untouched, so that its time stamp does not make the controller program build again.
            return true;
        }
    }
    ExportFile* file = newExportFile(fileName);
    if (file) {
        FDaddToFile(file, text);
        if (deleteExportFile(file)) {
            return true;
        }
    }
    // Also when an old header stands there: a build against stale options must not pass as done.
    reportUnwrittenFile(fileName);
    return false;
}
