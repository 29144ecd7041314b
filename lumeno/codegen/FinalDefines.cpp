// The final step's defines: the values that are known only at the end of a target, the lines of the
// run's define list in their files, the embedded display's lines and the option header qlnum.h.

#include "lumeno/codegen/CodeWriter.h"

#include "fundel/Fundel.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/codegen/OptionHeader.h"
#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"

namespace {

// The definition that the writers of the display's lines take: the one read last.
const EmbDisplay* newestDefinition() {
    const std::list<EmbDisplay>& definitions = embDisplayList();
    return definitions.empty() ? nullptr : &definitions.front();
}

} // namespace

void CodeWriter::addFinalDefines() {
    addGlobalDefines(finalDefineInputs());
    if (!Define::find("QL_VARPOOL_LENGTH")) {
        varPool_.publishDefines();
    }
}

GlobalDefineInputs CodeWriter::finalDefineInputs() const {
    // The counts are those of the rows this target's tables hold.
    GlobalDefineInputs in;
    in.gammaCount = ioTables_.gammaCount();
    in.analogInputs = ioTables_[IoTables::ai].count;
    in.analogOutputs = ioTables_[IoTables::ao].count;
    in.counters = ioTables_[IoTables::cnt].count;
    in.globalActionKeys = globalKeyRows_;
    in.remanentOffset = ioTables_.remanentOffset();
    in.timerRemanentOffset = ioTables_.timerRemanentIndex();
    in.databaseRows = databaseLists_->countAll();
    if (ctrTexts_) {
        const SystemSettings* settings = systemSettingsIfAny();
        const auto strings = static_cast<uint16_t>(settings ? std::max<int16_t>(settings->maxStringLength, 0) : 0);
        in.longestCtrText = ctrTexts_->longestText(strings);
    }
    // Taken before the checksum and alignment members are declared: the sizes count the checksums
    // already, and rounding up to AL covers the alignment members.
    in.ioImageSize = ioImageSize();
    in.flagImageSize = flagImageSize();
    in.paramImageSize = paramImageSize();
    in.procImageSize = procImageSize();
    in.systemImageSize = systemImageSize();
    in.maxDisplayNumber = runEmbDisplays().maxNumber();
    if (const EmbDisplay* display = newestDefinition()) {
        in.displayBitsPerPixel = display->bitsPerPixel;
    }
    if (tree_) {
        tree_->countForDefines(in);
    }
    if (const SystemSettings* settings = systemSettingsIfAny()) {
        in.binaryAlignment = settings->getBinaryAlignment();
        in.unicode = settings->unicode;
        in.floatSupport = settings->floatSupport;
        in.unitConversion = settings->unOption;
        in.eepromMessage = settings->emOption;
        in.subtexts = settings->getNumSubtexts();
        in.singleStep = settings->fvsStatus != 0;
    }
    if (const LanguageSettings* languages = languageSettings()) {
        in.saveMenuPosition = languages->getSM();
        in.helpTexts = languages->getHT() != 0;
        in.alignment = languages->getAlignment();
        for (std::size_t i = 0; i < in.languageMasks.size(); ++i) {
            in.languageMasks[i] = languages->ctrLanguageMaskText(static_cast<int>(i));
        }
    }
    return in;
}

void CodeWriter::writeDefineLines() {
    const SystemSettings* settings = systemSettingsIfAny();
    const DefineLines lines =
        writeDefineList(format_.embeddedHmi, settings ? settings->settingsContext : std::string());
    qlnumBody_ = lines.optionHeader;
    write(projectIoFile, lines.projectIo);
    write(projectTioFile, lines.projectTio);
}

bool CodeWriter::writeQlnum() {
    OptionHeaderInputs in;
    // The packing the images' offsets were counted with.
    in.alignment = format_.dataAlignment;
    if (const SystemSettings* settings = systemSettingsIfAny()) {
        if (settings->ulong4Offsets != 0) {
            in.alignment = 4;
        }
        in.farPointers = settings->smmOption != 0;
        in.embeddedHmi = settings->embHmiRequired != 0;
        in.attributes = settings->eaOption != 0;
        in.forceMode = settings->fmOption != 0;
        in.extendedCalibration = settings->linearProtocolLevel;
    }
    if (tree_) {
        in.usesProtocolModule = tree_->usesDefinition("MProt");
        in.usesChipCardModule = tree_->usesDefinition("MChipCard");
    }
    in.display = newestDefinition();
    in.body = qlnumBody_;
    return writeOptionHeader(optionHeaderText(in));
}
