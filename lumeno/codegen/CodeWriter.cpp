/*
 * Collects what a design compilation generates for the controller: binary record blocks,
 * text-table entries and sections of C source, much of it held in memory until the final step. The
 * constructor fixes the format and makes the text tables; emitters then hand over their output
 * module by module, and the destructor runs the final step. The state set for the current module
 * (virtual, emitting definitions, global-struct mode) decides whether and where many of the add
 * methods store their input, so it has to be set before that module's output arrives. Block
 * indices flow from BinDataFile::append through lastBlockIndex_ to takeDataRef, which is how
 * records link to each other.
 */
#include "lumeno/codegen/CodeWriter.h"

#include "fundel/Fundel.h"

#include "lumeno/codegen/TargetTextTable.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t pageSize = 0x8000;
constexpr int16_t bigEndianOrder = 2;
constexpr int noControllerLanguage = 22;
constexpr int16_t endOfLanguages = -10;

// Rounds a non-negative value up to the next multiple: 5 with alignment 4 gives (5 + 3) / 4 * 4 =
// 8, and 8 stays 8. An alignment of 1 or less returns the value unchanged, which also keeps 0 out
// of the division.
int32_t alignedUp(int32_t value, int32_t alignment) {
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

// The settings object keeps its own position, so each nextCtrLanguage call moves on to the next
// language until the end mark comes. Without settings the list is empty, which the CodeWriter
// constructor reports as an error before any text table is made.
std::vector<int16_t> controllerLanguages() {
    std::vector<int16_t> languages;
    LanguageSettings* settings = languageSettings();
    if (!settings) {
        return languages;
    }
    for (int16_t language = settings->nextCtrLanguage(); language != endOfLanguages;
         language = settings->nextCtrLanguage()) {
        languages.push_back(language);
    }
    return languages;
}

} // namespace

// --- Binary data file --------------------------------------------------------------------------------

BinDataFile::BinDataFile(std::string name, int32_t alignment, bool pages, bool longLinks)
    : name_(std::move(name)), alignment_(std::max(alignment, 1)), pages_(pages), longLinks_(longLinks) {}

// Works in a fixed order: capacity check, optional move to the next page, zero fill, the block
// itself, then padding. Nothing is changed before the checks pass, so a dropped block leaves both
// the buffer and the block list as they were.
int32_t BinDataFile::append(std::string_view block, int32_t lastIndex) {
    auto start = static_cast<int32_t>(buffer_.size());
    const auto length = static_cast<int32_t>(block.size());
    // A dropped block leaves its object naming the block before it: the controller would show
    // another object's data, so the export must fail, not only log it.
    const auto dropped = [&] {
        errHandler().send(ErrHandler::Severity::Log, "Indexliste zu kurz\r\n");
        errHandler().sendMessage(platform::formatC("Indexliste zu kurz: %s nimmt keinen Block von %d Bytes mehr auf",
                                                   name_.c_str(), static_cast<int>(length)),
                                 "", ErrHandler::freeText);
        return lastIndex;
    };
    // The sum is formed in 64 bits so that it cannot overflow before the comparison. The end of
    // the block has to stay below the capacity; reaching it exactly already drops the block.
    if (static_cast<int64_t>(start) + length >= capacity) {
        return dropped();
    }
    // With pages on, a block whose start and end fall in different pages moves to the next page.
    // For example, 0x20 bytes at 0x7FF0 would end at 0x8010, so the block starts at 0x8000
    // instead, which is index 0x4000 with alignment 2. A block that would end exactly on the
    // boundary moves as well. The capacity is checked again because the move adds a gap.
    if (pages_ && start / pageSize != (start + length) / pageSize) {
        start = (start / pageSize + 1) * pageSize;
        if (static_cast<int64_t>(start) + length >= capacity) {
            return dropped();
        }
    }
    // Fills the gap left by a page move with zeros. Without a move, start is the current size and
    // this does nothing.
    buffer_.resize(static_cast<std::size_t>(start), '\0');
    buffer_.append(block);
    // Keeps the buffer length a multiple of the alignment, so that the next block's start divides
    // evenly into an index. With alignment 2, a 5-byte block at 0 pads the buffer to 6 and the
    // next block gets index 3. The block list below keeps the unpadded length.
    buffer_.resize(static_cast<std::size_t>(alignedUp(start + length, alignment_)), '\0');
    const int32_t index = start / alignment_;
    blocks_.push_back({index, length});
    // Without long links an index has to fit 16 bits. With alignment 2 the last index that fits,
    // 0xFFFF, is byte 131070; a larger alignment reaches further at the cost of more padding.
    if (index > 0xFFFF && !longLinks_ && !warned_) {
        warned_ = true;
        // The index lies below the capacity of 1000000, so it has at most six digits and the
        // message fits the buffer.
        char text[96];
        std::snprintf(text, sizeof text, "KSML_BIN_DATA(Index=%d) ist zu gross.BA (BinaryAlignment) anpassen",
                      static_cast<int>(index));
        // The block is kept and a larger BA reaches it again: a warning, which fails no compilation.
        errHandler().send(ErrHandler::Severity::Warning, {ErrHandler::freeText, text}, "");
    }
    return index;
}

void BinDataFile::patchShort(int32_t index, int16_t value, bool bigEndian) {
    // Reverses the division made in append: with alignment 2, index 3 is byte 6. The value
    // overwrites bytes already in the buffer, which is not grown for it.
    const auto offset = static_cast<std::size_t>(index) * static_cast<std::size_t>(alignment_);
    if (offset + 2 > buffer_.size()) {
        return;
    }
    if (bigEndian) {
        platform::storeBigEndian(buffer_.data() + offset, value);
    } else {
        platform::storeLittleEndian(buffer_.data() + offset, value);
    }
}

// --- Writer ---------------------------------------------------------------------------------------

CodeWriter::Format CodeWriter::formatOfRun() {
    Format format;
    if (const SystemSettings* settings = systemSettingsIfAny()) {
        format.binaryAlignment = settings->getBinaryAlignment();
        format.pages = settings->soiOption != 0;
        format.longLinks = settings->ulong4Offsets != 0;
        format.bigEndian = settings->byteOrder == bigEndianOrder;
        format.documentation = settings->docTextOption != 0;
        format.splitSources = settings->ssbOption != 0;
        format.analysis = settings->fvsStatus != 0;
        format.hmiAttributes = settings->eaOption == 1;
        format.embeddedHmi = settings->embHmiRequired == 1;
        format.flatCopies = settings->ukeOption != 0;
        // A negative limit is taken as 0, which means no limit; the same holds for the data
        // segment size below.
        format.moduleLineLimit = std::max<int32_t>(settings->moduleSplit, 0);
        format.dataSegmentSize = std::max<int32_t>(settings->rssOption, 0);
        format.wideStrings = settings->unicode == 1;
    }
    if (const LanguageSettings* languages = languageSettings()) {
        format.dataAlignment = languages->getAlignment();
    }
    return format;
}

CodeWriter::CodeWriter() : CodeWriter(formatOfRun()) {}

CodeWriter::CodeWriter(const Format& format)
    : format_(format), ctrData_("ctr.ini", format.binaryAlignment, format.pages, format.longLinks),
      varPool_(format.dataAlignment) {
    if (format_.documentation) {
        docData_ = std::make_unique<BinDataFile>("doku.ini", format.binaryAlignment, format.pages, format.longLinks);
    }
    makeSplitters();
    // While a run is bound, listings and statistics go to the run's slot and so add up over
    // several writers. The pointers are switched before the image heads are declared, so that
    // whatever is listed from here on lands in one place.
    if (RunBinding<CodeWriterSlot>::isBound()) {
        listings_ = &codeWriterSlot().listings;
        statistics_ = &codeWriterSlot().statistics;
    }
    declareImageHeads();
    const std::vector<int16_t> languages = controllerLanguages();
    // Returning here leaves ctrTexts_ and docTexts_ null. The writer stays usable: the text
    // methods then answer 0 and textEncoding answers -1.
    if (languages.empty()) {
        errHandler().report("LanguageCtr (LC)", noControllerLanguage);
        return;
    }
    TextTableFormat tables;
    if (const SystemSettings* settings = systemSettingsIfAny()) {
        tables.alignment = settings->getBinaryAlignment();
        tables.offsetWidth = settings->pointerSize;
        tables.encoding = settings->unicode;
        tables.pages = settings->sotOption != 0;
    }
    tables.highByteFirst = format_.bigEndian;
    TextTableSinks sinks;
    // The controller tables keep a pointer to this writer and to its character set, so the object
    // must stay at its address; its copy operations are deleted. charsOver800h_ is declared before
    // ctrTexts_ and is therefore destroyed after the tables that fill it.
    sinks.define = [this](std::string_view line) { writeProjectIo(line); };
    sinks.usedCharacters = &charsOver800h_;
    ctrTexts_ = TargetTextTable::makeChain(languages, tables, false, sinks);
    if (format_.documentation) {
        // The documentation tables get empty sinks. They hold the same keys, so with the
        // controller's sinks each define would reach project.io twice.
        docTexts_ = TargetTextTable::makeChain(languages, tables, true, TextTableSinks{});
    }
}

CodeWriter::~CodeWriter() {
    // A file failure cannot be answered from here. A caller that needs the result calls
    // finishTargetFiles itself first; since the final step runs once only, this call then has
    // nothing left to do.
    finishTargetFiles();
}

int32_t CodeWriter::writeCtrBinData(const std::string& record) {
    if (isVirtualModul()) {
        return 0;
    }
    lastBlockIndex_ = ctrData_.append(record, lastBlockIndex_);
    return lastBlockIndex_;
}

int32_t CodeWriter::writeDocBinData(const std::string& record) {
    if (!docData_ || isVirtualModul()) {
        return 0;
    }
    // Links name blocks of the controller's data: the documentation's own index does not become
    // the one the next object links to, should the two files ever hold different blocks.
    docLastIndex_ = docData_->append(record, docLastIndex_);
    return docLastIndex_;
}

// On a hit neither file is written, so the two stay in step. The answer is the controller's index;
// the one in the documentation data is not returned.
int32_t CodeWriter::writeCachedBinData(std::string_view key, const std::string& record) {
    if (binDataCache_) {
        if (const int32_t cached = binDataCache_->find(key); cached != BinDataCache::notFound) {
            return cached;
        }
    }
    const int32_t index = writeCtrBinData(record);
    writeDocBinData(record);
    // Index 0 is also what a virtual module or a dropped block answers: never a block to share.
    if (index != 0 && binDataCache_) {
        binDataCache_->add(index, key);
    }
    return index;
}

// One index addresses both files, which is right only as long as both received the same blocks in
// the same order with the same alignment and page rule.
void CodeWriter::patchBinData(int32_t index, int16_t value) {
    ctrData_.patchShort(index, value, format_.bigEndian);
    if (docData_) {
        docData_->patchShort(index, value, format_.bigEndian);
    }
}

// Takes a byte offset, not an index: with alignment 2, offset 12 makes block 6 the one that the
// next record links to.
void CodeWriter::setBinDataIndex(int32_t offset) {
    lastBlockIndex_ = offset / ctrData_.alignment();
}

// Opens a level for nested objects. Say the parent's last block is 5: after the push the first
// take gives 0, a child written as block 9 is what the next take gives, and popDataRef brings back
// 5, so the children do not disturb the parent's chain.
void CodeWriter::pushDataRef() {
    if (depth_ >= maxDataRefDepth) {
        // Deeper nesting than any model reaches: the level is shared rather than overrun.
        levels_[static_cast<std::size_t>(depth_)].empty = true;
        return;
    }
    levels_[static_cast<std::size_t>(depth_)].savedIndex = lastBlockIndex_;
    ++depth_;
    levels_[static_cast<std::size_t>(depth_)].empty = true;
}

// Restores the last block saved by the matching push. A pop without an open level is ignored.
void CodeWriter::popDataRef() {
    if (depth_ == 0) {
        return;
    }
    --depth_;
    lastBlockIndex_ = levels_[static_cast<std::size_t>(depth_)].savedIndex;
}

int32_t CodeWriter::takeDataRef() {
    // An explicit reference wins and is used up. It leaves the level's empty mark alone, so the
    // next ordinary take on a fresh level still gives 0.
    if (hasExplicitRef_) {
        hasExplicitRef_ = false;
        return explicitRef_;
    }
    Level& level = levels_[static_cast<std::size_t>(depth_)];
    if (level.empty) {
        level.empty = false;
        return 0;
    }
    return lastBlockIndex_;
}

void CodeWriter::setNextDataRef(int32_t index) {
    explicitRef_ = index;
    hasExplicitRef_ = true;
}

// --- Texts -------------------------------------------------------------------------------------------

bool CodeWriter::hasTranslation(std::u16string_view key) {
    LanguageTexts* store = languageTexts();
    if (!store || key.empty()) {
        return false;
    }
    // translate works in place, so a copy is compared with the key afterwards. A translation that
    // equals the key, or is a single blank, counts as none; this is what ends the search for
    // continuation keys.
    std::u16string text(key);
    store->translate(text);
    return text != key && text != u" ";
}

uint32_t CodeWriter::addCachedText(TargetTextTable* tables, TextDictionary& cache, std::u16string_view key) {
    if (!tables) {
        return 0;
    }
    const std::u16string text(key);
    TextDictionary::Offsets offsets{};
    // A key is stored once; later requests get the same index from the cache. The offsets that
    // insertText fills are cached along with the index, so that a further entry can be made for a
    // text already stored.
    if (const int32_t index = cache.find(text, offsets); index != TextDictionary::notFound) {
        return static_cast<uint32_t>(index);
    }
    const int32_t index = insertText(tables, key, offsets.data());
    // A failed insert is answered as 0 and not cached, so a later request for the key tries again.
    if (index == TargetTextTable::invalidIndex) {
        return 0;
    }
    cache.insert(text, index, offsets);
    return static_cast<uint32_t>(index);
}

uint32_t CodeWriter::addTextWithContinuations(TargetTextTable* tables, TextDictionary& cache, std::u16string_view key) {
    const uint32_t index = addCachedText(tables, cache, key);
    if (!tables) {
        return index;
    }
    // Continuations are numbered from 1 and end at the first number without a translation: with
    // "T_1", "T_2" and "T_4" translated, "T_4" is not reached. The caller gets the index of the
    // key itself only.
    for (int n = 1;; ++n) {
        std::u16string continuation(key);
        continuation += u'_' + platform::windows1252ToUtf16(std::to_string(n));
        if (!hasTranslation(continuation)) {
            break;
        }
        addCachedText(tables, cache, continuation);
    }
    return index;
}

uint32_t CodeWriter::addCtrTextW(std::u16string_view key) {
    return addTextWithContinuations(ctrTexts_.get(), ctrCache_, key);
}

uint32_t CodeWriter::addCtrText(std::string_view text) {
    return addCtrTextW(string2wstring(text));
}

uint32_t CodeWriter::addDocTextW(std::u16string_view key) {
    return addTextWithContinuations(docTexts_.get(), docCache_, key);
}

uint32_t CodeWriter::addDocText(std::string_view text) {
    return addDocTextW(string2wstring(text));
}

// --- Procedure calls of the actions (doACNPROC) ----------------------------------------------------

namespace {

// These texts have to match the initial value of acnProcText_ character for character, because the
// methods below find their places in the function by searching for them.
constexpr std::string_view acnProcStart = "short doACNPROC(short fnr)";
constexpr std::string_view acnProcDefault = "default: // End of doACNPROC";
constexpr std::string_view acnProcGuard = "#ifndef ___CTR___";
constexpr std::string_view acnProcPrologue = "\n#ifndef ___CTR___ \n\tEMB_HMI *screen;\n\tscreen = "
                                             "RootScreenI->getScreenData();\n#endif\n\tCModul* pActMod = "
                                             "screen->actmodul;\n\t";
constexpr std::string_view caseWord = "case ";

} // namespace

// The prologue itself contains the guard text, so finding the guard means that it is already
// there. The first brace in the text opens the function body, which puts the declarations ahead of
// the switch.
void CodeWriter::addAcnProcPrologue() {
    if (acnProcText_.find(acnProcGuard) != std::string::npos) {
        return;
    }
    const std::size_t brace = acnProcText_.find('{');
    if (brace != std::string::npos) {
        acnProcText_.insert(brace + 1, acnProcPrologue);
    }
}

// Looks for the call among the cases before the default and adds one if it is missing. The initial
// function holds only "case -1", so the first call gets -1 + 1 = 0 and the next different call
// gets 1. Asking for the first call again finds its body and reads 0 back from the "case " in
// front of it.
int16_t CodeWriter::addAcnProcCase(std::string_view call, std::string_view context) {
    std::size_t start = acnProcText_.find(acnProcStart);
    start = start == std::string::npos ? 0 : start;
    const std::size_t end = acnProcText_.find(acnProcDefault, start);
    // This view points into acnProcText_. The insert at the end of the method invalidates it, so
    // the number has to be worked out before.
    const std::string_view region =
        std::string_view(acnProcText_).substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only the whole returned expression counts: a call that is part of a longer one is another call.
    const std::string body = "return (short)" + std::string(call) + ";";
    const std::size_t found = region.find(body);
    if (found != std::string::npos) {
        const std::size_t word = region.rfind(caseWord, found);
        if (word != std::string::npos) {
            return static_cast<int16_t>(platform::atoiC(region.substr(word + caseWord.size())));
        }
    }
    const std::size_t lastCase = region.rfind(caseWord);
    const auto number = static_cast<int16_t>(
        lastCase == std::string::npos ? 1 : platform::atoiC(region.substr(lastCase + caseWord.size())) + 1);
    // The text between the "@@@" marks names the source of the case. writeModuleCode takes the
    // marks out again and records the position, so they do not reach the compiled code.
    std::string added = "@@@";
    added += context;
    added += "@@@\n\tcase ";
    added += std::to_string(number);
    added += " : ";
    added += body;
    added += "\n\t\tbreak;\n\t";
    acnProcText_.insert(end == std::string::npos ? acnProcText_.size() : end, added);
    return number;
}

// --- Module and element tables that action records index --------------------------------------------

int16_t CodeWriter::addModulTableEntry(std::string_view line) {
    if (isVirtualModul()) {
        return 0;
    }
    if (line.empty()) {
        return -1;
    }
    // The same number names the table row and the switch case, so both have to be added together
    // and in the same order.
    const int16_t index = modulTableCount_++;
    modulTableRows_ += line;
    // The switch returns the table's pointer: the entry's trailing comma would end the statement
    // wrongly, and a comma inside it would too.
    std::string statement(line);
    std::replace(statement.begin(), statement.end(), ',', ';');
    modulSwitchCases_ += platform::formatC("\tcase %d: return %s", static_cast<int>(index), statement.c_str());
    return index;
}

int16_t CodeWriter::addElementTableEntry(std::string_view text, int16_t* elementIndex) {
    if (isVirtualModul()) {
        return 0;
    }
    if (!elementIndex) {
        return -1;
    }
    if (*elementIndex >= 0) {
        return *elementIndex;
    }
    const int16_t index = elementTableCount_++;
    const SystemSettings* settings = systemSettingsIfAny();
    // Without system settings the embedded display is taken as required, which agrees with the
    // default in Format.
    const bool embeddedDisplay = !settings || settings->embHmiRequired == 1;
    if (embeddedDisplay && !text.empty()) {
        elementTableRows_ += "\t\t(CElement QL_MROM *)";
        elementTableRows_ += text;
        *elementIndex = index;
    }
    return index;
}

// --- Code -------------------------------------------------------------------------------------------

void CodeWriter::addVisCode(std::string_view code) {
    if (!isVirtualModul()) {
        visCode_ += code;
    }
}

void CodeWriter::addGlobalKeyRow(std::string_view row) {
    if (!isVirtualModul()) {
        visCode_ += row;
        ++globalKeyRows_;
    }
}

void CodeWriter::writeProjectIo(std::string_view text) {
    if (isVirtualModul()) {
        return;
    }
    // The output goes to the file once the target files are open and to the memory buffer
    // otherwise. projectIo() makes the same choice, so both must keep using the same flag.
    if (filesOpened_) {
        write(projectIoFile, text);
    } else {
        projectIo_ += text;
    }
}

void CodeWriter::writeProjectIoHmi(std::string_view line) {
    if (format_.hmiAttributes) {
        writeProjectIo(line);
    }
}

std::string_view CodeWriter::projectIo() const {
    // The answer is a view, not a copy. For the memory buffer, a later writeProjectIo can move the
    // text, so the view has to be used before that.
    return filesOpened_ ? FDgetFileText(files_[projectIoFile]) : std::string_view(projectIo_);
}

void CodeWriter::writeSourceH(std::string_view text) {
    if (!isVirtualModul()) {
        write(sourceHFile, text);
    }
}

void CodeWriter::setModuleHeaderWrite(int on) {
    if (on == 1) {
        FDenable_write(files_[moduleHFile]);
    } else {
        FDdisable_write(files_[moduleHFile]);
    }
}

void CodeWriter::writeFuncPtrCode() {
    write(moduleHFile, sections_.funcPtr);
}

void CodeWriter::writeModulDefCode() {
    // The section goes to source.c and also to the separate file for module definitions that split
    // sources use.
    writeToSources({sourceModdefFile, sourceCFile}, sections_.modulDef);
}

// --- Sections of the target sources -------------------------------------------------------------

bool CodeWriter::setEmitDefinitions(bool on) {
    if (!isVirtualModul()) {
        emitDefinitions_ = on;
    }
    return isVirtualModul();
}

std::string CodeWriter::offsetComment(int32_t offset) {
    return offset < 0 ? std::string(17, ' ') : platform::formatC("    /* 0x%04X */ ", static_cast<unsigned>(offset));
}

bool CodeWriter::addFlagMember(std::string_view line) {
    return addImageMember(sections_.flagStruct, line);
}

void CodeWriter::addLocalFlagMember(std::string_view line) {
    addImageMember(sections_.localFlags, line);
}

namespace {

// The parts of one member line: the type, a tab, the name, the count in brackets above 1, ";".
template <typename Add> void addArrayMember(Add add, std::string_view type, std::string_view name, int32_t count) {
    // Type "short", name "x" and count 3 give "short", a tab, "x[3];" and CR LF; a count of 1 or
    // less gives no brackets. Each part passes the target's gate separately, and as the gate does
    // not change in between, the line arrives whole or not at all.
    add(type);
    add("	");
    add(name);
    if (count > 1) {
        add("[" + std::to_string(count) + "]");
    }
    add(";\r\n");
}

} // namespace

void CodeWriter::addFlagArray(std::string_view type, std::string_view name, int32_t count) {
    addArrayMember([this](std::string_view part) { addFlagMember(part); }, type, name, count);
}

void CodeWriter::addLocalFlagArray(std::string_view type, std::string_view name, int32_t count) {
    if (!isVirtualModul()) {
        addArrayMember([this](std::string_view part) { addLocalFlagMember(part); }, type, name, count);
    }
}

void CodeWriter::addParamArray(std::string_view type, std::string_view name, int32_t count) {
    addArrayMember([this](std::string_view part) { addParamMember(part); }, type, name, count);
}

void CodeWriter::addSystemArray(std::string_view type, std::string_view name, int32_t count) {
    addArrayMember([this](std::string_view part) { addSystemMember(part); }, type, name, count);
}

void CodeWriter::addProcArrayPlain(std::string_view type, std::string_view name, int32_t count) {
    addArrayMember([this](std::string_view part) { addProcMemberPlain(part); }, type, name, count);
}

void CodeWriter::addProcArray(std::string_view type, std::string_view name, int32_t count) {
    addArrayMember([this](std::string_view part) { addProcMember(part); }, type, name, count);
}

void CodeWriter::addGlobalStructArray(std::string_view type, std::string_view name, int32_t count) {
    addArrayMember([this](std::string_view part) { addGlobalStructMember(part); }, type, name, count);
}

void CodeWriter::addParamStructLine(std::string_view text) {
    addParamMember("\r\n\t");
    addParamMember(text);
    // Inside an independent module with flat copies on, the line is declared a second time.
    // addParamMember chooses its target by globalStructMode_, so the mode is switched off for the
    // copy and put back afterwards for the declarations that follow.
    if (inIndependent_ && format_.flatCopies) {
        // The flat copy lies in the parameter image itself, whatever mode the module is in.
        const bool mode = globalStructMode_;
        globalStructMode_ = false;
        addParamMember("\r\n\t");
        addParamMember(text);
        globalStructMode_ = mode;
    }
}

bool CodeWriter::takesInitValue() const {
    // A C initialiser is matched to the struct by position. A member that went only into a global
    // struct has no place in the image, and a value for it would shift the values after it; with
    // flat copies the member does lie in the image and needs its value.
    return !isVirtualModul() && emitDefinitions_ && (!globalStructMode_ || (inIndependent_ && format_.flatCopies));
}

// Value "5" with comment "Speed" becomes a tab, "5,//Speed" and CR LF. The comment runs to the end
// of the line, so a line break inside it would put its rest into the initialiser.
void CodeWriter::appendInit(std::string& section, std::string_view value, std::string_view comment) {
    if (takesInitValue()) {
        section += "\t";
        section += value;
        section += ",//";
        section += comment;
        section += "\r\n";
    }
}

void CodeWriter::addFlagInit(std::string_view value, std::string_view comment, bool communicated) {
    // Flags that are not communicated have a section of their own here, as they do in the struct,
    // so values and members keep the same order.
    appendInit(communicated ? sections_.flagInit : sections_.localFlagInit, value, comment);
}

void CodeWriter::addParamInit(std::string_view value, std::string_view comment) {
    appendInit(sections_.paramInit, value, comment);
}

void CodeWriter::addProcInit(std::string_view value, std::string_view comment) {
    appendInit(sections_.procInit, value, comment);
}

void CodeWriter::addSystemInit(std::string_view value, std::string_view comment) {
    appendInit(sections_.systemInit, value, comment);
}

// Text is collected even while definitions are off. The decision falls in flushElementDefCode, so
// emitDefinitions_ has to be right at the flush.
void CodeWriter::addElementDefCode(std::string_view text) {
    if (!isVirtualModul()) {
        sections_.pendingElementDefs += text;
    }
}

void CodeWriter::addModulDefCode(std::string_view text) {
    if (!isVirtualModul() && emitDefinitions_) {
        sections_.modulDef += text;
    }
}

void CodeWriter::flushElementDefCode() {
    if (isVirtualModul()) {
        return;
    }
    if (emitDefinitions_) {
        sections_.modulDef += sections_.pendingElementDefs;
    }
    // Cleared in both cases: with definitions off the pending text is discarded, so it does not
    // slip into the next instance's flush.
    sections_.pendingElementDefs.clear();
}

void CodeWriter::addEldefCode(std::string_view text) {
    if (!isVirtualModul() && emitDefinitions_) {
        sections_.eldef += text;
    }
}

void CodeWriter::addModuleData(std::string_view text) {
    if (!isVirtualModul()) {
        sections_.moduleData += text;
    }
}

void CodeWriter::addHmiCode(std::string_view text) {
    if (format_.hmiAttributes) {
        sections_.hmiBlock += text;
    }
}

bool CodeWriter::addSurfaceEntry(SurfaceEntry entry) {
    if (surfaceEntries_ == surfaceTable_.size()) {
        return false;
    }
    surfaceTable_[surfaceEntries_++] = entry;
    return true;
}

// This method and the ones below for element pointers and definitions check neither the virtual
// module nor emitDefinitions_; callers have to leave them out themselves where nothing should be
// written.
void CodeWriter::addFuncPtrCode(std::string_view text) {
    sections_.funcPtr += text;
}

void CodeWriter::addElementPtrTable(std::string_view text) {
    sections_.modulDefinitions += text;
}

// Held back until the caller decides: flushElementDefs appends the text to the module definitions,
// discardElementDefs throws it away. This buffer is separate from the one that addElementDefCode
// fills.
void CodeWriter::addElementDefs(std::string_view text) {
    sections_.pendingModulDefinitions += text;
}

void CodeWriter::flushElementDefs() {
    sections_.modulDefinitions += sections_.pendingModulDefinitions;
    sections_.pendingModulDefinitions.clear();
}

void CodeWriter::discardElementDefs() {
    sections_.pendingModulDefinitions.clear();
}

void CodeWriter::beginObjectChain() {
    lastVisObjName = "NULL";
    // The chain's last object links to nothing: not to a record written before the chain (the
    // previous surface's), nor to a reference left by a picture written earlier.
    levels_[static_cast<std::size_t>(depth_)].empty = true;
    clearNextDataRef();
    // An IF left open on an earlier surface closes nothing here.
    condBrackets.clear();
}

// --- Element references and pools --------------------------------------------------------------

void CodeWriter::replaceNullElemRef(std::string& text) {
    if (text != "NULL") {
        return;
    }
    // The packed address is formatted before it is cleared, since it serves one reference only: a
    // pending value of 26 becomes "0x1a".
    text = platform::formatC("0x%x", static_cast<unsigned>(elemReferenceCode));
    elemReferenceCode = -1;
}

int32_t CodeWriter::textEncoding() const {
    // The controller tables answer first; setTextEncoding sets both chains, so they normally
    // agree. A caller can save this value, switch to another encoding for some texts and set it
    // back; the -1 answered without tables has no effect when set, as there is no table to receive
    // it.
    if (ctrTexts_) {
        return ctrTexts_->encoding();
    }
    return docTexts_ ? docTexts_->encoding() : -1;
}

void CodeWriter::setTextEncoding(int32_t encoding) {
    if (ctrTexts_) {
        ctrTexts_->setEncoding(encoding);
    }
    if (docTexts_) {
        docTexts_->setEncoding(encoding);
    }
}

void CodeWriter::addRemanentFlag(const std::string& cAddress, const std::string& cast, int32_t byteSize) {
    if (!virtualModul_) {
        ioTables_.addRemanentFlag(cAddress, cast, byteSize);
    }
}

void CodeWriter::addSemaphoreCode(const std::string& name, const std::string& handle, int16_t assignType,
                                  const std::string& modulCName) {
    if (virtualModul_) {
        return;
    }
    const std::string member = modulCName.find("Root") != std::string::npos ? name : modulCName + "_" + name;
    ioTables_.addSemaphoreCode(name, handle, assignType, member);
}
