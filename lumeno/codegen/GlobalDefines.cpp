/*
 * Computes the defines known at the end of a target and then sorts the run's whole define list
 * into text for three destinations. addGlobalDefines has to run before writeDefineList, which
 * reads the same shared list. Values from the target are mostly set by replacing, so that a later
 * target of the run gets its own numbers, whereas many option switches are added only if missing,
 * so that an existing define wins. Each entry's name and flags then decide the form of its line
 * and where it goes.
 */
#include "lumeno/codegen/GlobalDefines.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

#include <string_view>

namespace {

// These name the bare flag arguments of the define calls: the option header flag comes first, the
// guard flag second.
constexpr bool optionHeader = true;
constexpr bool guarded = true;

std::string number(int32_t value) {
    return std::to_string(value);
}

// A remanent area of no bytes would be an array of length 0 in the controller's code.
std::string atLeastOne(int32_t value) {
    return value == 0 ? std::string("1") : number(value);
}

std::string commented(int32_t value, std::string_view comment) {
    return number(value) + " // " + std::string(comment);
}

// Entries with these names are not macros: the name serves as a C type and the data as the object
// declared with it.
bool isRuntimeObjectKind(std::string_view name) {
    return name == "QL_SEMA" || name == "QL_MAIL" || name == "QL_EVENT";
}

} // namespace

int32_t roundedUp(int32_t size, int32_t alignment) {
    // A step of at least 1 also rules out a division by 0. With alignment 4, a size of 13 becomes
    // 16 and 12 stays 12.
    const int32_t step = alignment < 1 ? 1 : alignment;
    return (size + step - 1) / step * step;
}

void addGlobalDefines(const GlobalDefineInputs& in) {
    if (in.databaseRows > 0) {
        addOrReplaceDefine("QL_NUM_DB_ELEMS", number(in.databaseRows), optionHeader);
    }
    // module.c declares the embedded HMI's four text buffers with this length whether or not a
    // target text table exists; without one they hold the end mark of an empty text.
    addOrReplaceDefine("MAX_CTR_TEXT_LEN", number(in.longestCtrText.value_or(0) + 1), optionHeader);
    if (in.gammaCount > 0) {
        addDefineIfMissing("QL_GAMMA", "0x8000", optionHeader);
        addOrReplaceDefine("QL_GAMMA_COUNT", number(in.gammaCount));
    } else if (Define::find("QL_GAMMA_COUNT")) {
        // An earlier target of the run had gamma elements; this target's table has none of them.
        addOrReplaceDefine("QL_GAMMA_COUNT", "0");
    }
    if (in.unicode == 1) {
        addDefineIfMissing("QL_USE_UNICODE", "1", optionHeader);
    }
    if (in.unicode == 2) {
        addDefineIfMissing("QL_USE_UTF8", "1", optionHeader);
    }
    // The layer switch needs both a DISP_GRA define already in the list and a display with more
    // than one bit per pixel; the optional is tested before it is read.
    if (Define::find("DISP_GRA") && in.displayBitsPerPixel && *in.displayBitsPerPixel > 1) {
        addDefineIfMissing("QL_LAYER", "1", optionHeader);
    }
    if (in.floatSupport == 1) {
        addDefineIfMissing("QL_USEFLOAT", "1", optionHeader);
    }
    addDefineIfMissing("BINARYALIGNMENT", number(in.binaryAlignment), optionHeader);
    if (in.unitConversion > 0) {
        addDefineIfMissing("QL_UNITCONVERT", "1", optionHeader);
        addDefineIfMissing("UNITCONV_ON", "1", optionHeader);
    }
    if (in.helpTexts) {
        addDefineIfMissing("HELPAVAILABLE", "1", optionHeader);
    }
    // Both offsets are added before the minimum applies: 8 and 0 give 8, while 0 and 0 give 1.
    addOrReplaceDefine("REMANENT_LEN", atLeastOne(in.remanentOffset + in.timerRemanentOffset));
    // Display numbers count from 0, so a largest number of 2 means 3 screens, and the -1 of a run
    // without displays gives 0.
    addOrReplaceDefine("ANZ_SCREENS", number(in.maxDisplayNumber + 1));
    // These three hold expressions, not numbers. The preprocessor expands them where they are
    // used, so they may name AIP_LEN and the other lengths before those are defined. The guard
    // lets a definition the controller's code has already made stand.
    addOrReplaceDefine("MEM_IO", "(AIP_LEN + AOP_LEN + CNTP_LEN)", false, guarded);
    addOrReplaceDefine("MEM_AOP", "(MEM_AIP + AIP_LEN)", false, guarded);
    addOrReplaceDefine("MEM_CNTP", "(MEM_AIP + AIP_LEN + AOP_LEN)", false, guarded);
    // Two bytes per analog value and four per counter, plus one spare entry: 3 inputs give 8, 2
    // counters give 12. The spare entry keeps the lengths above 0 when a table is empty.
    addOrReplaceDefine("AIP_LEN", number(2 * in.analogInputs + 2));
    addOrReplaceDefine("AOP_LEN", number(2 * in.analogOutputs + 2));
    addOrReplaceDefine("CNTP_LEN", number(4 * in.counters + 4));
    addOrReplaceDefine("QL_SUBTEXTNR", number(in.subtexts));
    addOrReplaceDefine("REMANENT_OFF", atLeastOne(in.remanentOffset));
    addOrReplaceDefine("MAXANZVIS", commented(in.maxObjects, "Maximal number of visualizers over all surfaces"));
    addOrReplaceDefine("MAXANZBARVIS",
                       commented(in.maxBarFields, "Maximal number of bar visualizers over all surfaces"));
    addOrReplaceDefine("MAX_NUM_MENU_ITEMS", commented(in.maxMenuItems, "Maximal length of menus over all surfaces"));
    addOrReplaceDefine("MAXLEN_EDIT_EBIN_SEL",
                       commented(in.maxEditSelection, "Maximal length of EBIN-selections over all surfaces"));
    // One bit per object, rounded up to whole bytes: 8 objects need 1 byte, 9 need 2.
    addOrReplaceDefine("MAXANZVIS_ARRAYLEN", commented((in.maxObjects + 7) / 8, "Length of bitarray in bytes"));
    // In decimal: a single character from '0' on would turn 10 and more into punctuation.
    addDefineIfMissing("SAVEMENUPOS", number(in.saveMenuPosition));
    for (std::size_t i = 0; i < in.languageMasks.size(); ++i) {
        // The comparison is on text, so a mask counts as unset only when it is exactly "0". Mask 0
        // gets the name without a digit, mask 1 becomes LANG_ENABLE1.
        if (in.languageMasks[i] != "0") {
            addDefineIfMissing(i == 0 ? std::string("LANG_ENABLE") : "LANG_ENABLE" + std::to_string(i),
                               in.languageMasks[i]);
        }
    }
    addDefineIfMissing("ALIGNMENT", number(in.alignment), optionHeader);
    if (in.eepromMessage == 0) {
        addDefineIfMissing("QL_NO_EEPROM_MESSAGE", "1", optionHeader);
        FDaddToLogFile("QL_NO_EEPROM_MESSAGE gesetzt\r\n");
    }
    addOrReplaceDefine("MEM_IO_LEN", number(in.ioImageSize));
    addOrReplaceDefine("MEM_COM_FLAG_LEN", number(in.flagImageSize));
    // The parameter, process and system sizes are rounded up to the alignment; the two sizes
    // before them are written as they come.
    addOrReplaceDefine("MEM_PAR_LEN", number(roundedUp(in.paramImageSize, in.alignment)));
    addOrReplaceDefine("MEM_PROC_LEN", number(roundedUp(in.procImageSize, in.alignment)));
    addOrReplaceDefine("MEM_SYSTEMDATA_LEN", number(roundedUp(in.systemImageSize, in.alignment)));
    addOrReplaceDefine("NUM_AKEYGLOBAL", number(in.globalActionKeys));
    if (in.singleStep) {
        addDefineIfMissing("SIM_SINGLESTEP", "1", optionHeader);
    }
}

DefineLines writeDefineList(bool embeddedHmi, const std::string& settingsContext) {
    DefineLines lines;
    for (const Define& define : defineList()) {
        // The skipped entry stays in the run's list; it is only kept out of the texts and the log.
        if (!embeddedHmi && (define.name == "DIAG_ON" || define.name == "___DEBUG___")) {
            errHandler().sendMessage("EH=0 => \" DIAG_ON, ___DEBUG___ \" not possible", settingsContext,
                                     ErrHandler::freeText);
            continue;
        }
        std::string line;
        if (isRuntimeObjectKind(define.name)) {
            // The object itself is defined once in project.tio, and the other files see it through
            // the extern line. A QL_SEMA entry with data s1 gives "QL_SEMA s1;" there, with a tab
            // between, and the extern form goes on to the choice below.
            lines.projectTio += define.name + "\t" + define.data + ";\r\n";
            line = "extern " + define.name + "\t" + define.data + ";\r\n";
        } else if (define.guarded) {
            // The #ifndef form keeps a value defined earlier in the including code and avoids a
            // redefinition.
            line = "#ifndef " + define.name + "\r\n\t#define " + define.name + "\t" + define.data + "\r\n#endif\r\n";
        } else {
            line = "#define " + define.name + "\t" + define.data + "\r\n";
        }
        // The abort key's define is read by the option header's users whatever made it.
        if (define.optionHeader || define.name == "T_KEY_ABORT") {
            lines.optionHeader += line;
        } else {
            lines.projectIo += line;
        }
        FDaddToLogFile(define.name + " gesetzt\r\n");
    }
    return lines;
}
