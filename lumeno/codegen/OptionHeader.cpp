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
    // The generated headers lay out their data between the two words as the controller does,
    // packed at its alignment on any other compiler; after them the packing is what it was, so
    // that a header included later (the system's, the run-time's) keeps its own layout.
    text += platform::formatC(
        "\r\n#ifndef ___CTR___\r\n#define %s\t_Pragma(\"pack(push, %d)\")\r\n#define %s\t_Pragma(\"pack(pop)\")\r\n",
        packBegin, static_cast<int>(in.alignment), packEnd);
    if (in.farPointers) {
        text += "#define __far\r\n";
    }
    text +=
        platform::formatC("#else\r\n#define %s\r\n#define %s\r\n#endif\r\n%s\r\n\r\n", packBegin, packEnd, packBegin);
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
    text += std::string(packEnd) + "\r\n#endif //___QLNUM_H___\r\n";
    return text;
}

std::string packedHeaderStart() {
    return std::string("#include \"") + fileName + "\"\r\n" + packBegin + "\r\n";
}

std::string packedHeaderEnd() {
    return std::string(packEnd) + "\r\n";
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
