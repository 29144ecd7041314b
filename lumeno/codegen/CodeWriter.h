#pragma once

// The writer of a design compilation: what the surface objects, actions and elements hand over
// for the controller program. This part holds the controller's and the documentation's binary
// data, kept as blocks in memory, the reference stack with which nested objects link their
// blocks, the running names of a module's visualisation objects, the target and documentation
// text tables and the code collected so far. A writer made for a controller export also opens the
// target files (openTargetFiles) and completes them when it is deleted; any other writer collects
// in memory only and writes no file.

#include "lumeno/codegen/BinDataCache.h"
#include "lumeno/codegen/CanOpenTables.h"
#include "lumeno/codegen/DataSegmenter.h"
#include "lumeno/codegen/EmbDatabaseList.h"
#include "lumeno/codegen/GlobalDefines.h"
#include "lumeno/codegen/IoTables.h"
#include "lumeno/codegen/ModulStatistics.h"
#include "lumeno/codegen/ModuleSplitter.h"
#include "lumeno/codegen/PreserveTables.h"
#include "lumeno/codegen/ProtocolElements.h"
#include "lumeno/codegen/StructLstTarget.h"
#include "lumeno/codegen/TargetPicture.h"
#include "lumeno/codegen/TextDictionary.h"
#include "lumeno/codegen/UserCodeTranslator.h"
#include "lumeno/codegen/VarPool.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Element;
class ExportFile;
class Modul;
class TargetTextTable;
class UserCodeModel;

// The banner at the top of every generated C, header and text file that carries one, each line
// ended by CR LF, then an empty line. The date is in English whatever the desktop's language.
std::string writeBanner();
// Appends the banner to the file; nothing for a file that is not open.
void writeFileBanner(ExportFile* file);

// What the final step of a target reads of the model tree, which lies above the writer.
class CodeWriterTree {
public:
    virtual ~CodeWriterTree() = default;
    // The C declarations of the functions of every module definition, for module.h.
    virtual std::string functionDeclarations() = 0;
    struct TaskFunctions {
        std::string declarations; // module.h
        std::string definitions;  // module.c
        // Whether a task calls a method without commenting the call out.
        bool permCalled = false;
        // The model place of the exported module's definition, whose tasks these are.
        std::string place;
        // The tasks that have a function, in the order of their functions.
        std::vector<std::string> names;
    };
    virtual TaskFunctions taskFunctions() = 0;
    // The controller id of the module being exported; none without one.
    virtual std::optional<std::string> exportCtrId() { return std::nullopt; }
    // What resolves the references of the model's code in module.c; null leaves them as written.
    virtual UserCodeModel* userCodeModel() { return nullptr; }
    // The protocols that some element definition logs: bit n-1 for protocol n.
    virtual uint16_t loggedProtocols() { return 0; }
    // Whether a module of the tree is of the named definition.
    virtual bool usesDefinition(std::string_view) { return false; }
    // What the tree counts for the final defines: the embedded HMI's largest needs over its
    // controller surfaces and the global action keys.
    virtual void countForDefines(GlobalDefineInputs&) {}
};

// The blocks of one binary data file. Each block starts at a multiple of the binary alignment;
// its index is that start divided by the alignment.
class BinDataFile {
public:
    static constexpr int32_t capacity = 1000000;

    BinDataFile(std::string name, int32_t alignment, bool pages, bool longLinks);

    // Appends the block and answers its index; a block that would not fit is dropped with a log
    // line and `lastIndex` is answered unchanged. An index beyond 16 bits without 32-bit links is
    // reported once per file.
    int32_t append(std::string_view block, int32_t lastIndex);
    // Writes the 16-bit value at the block's start.
    void patchShort(int32_t index, int16_t value, bool bigEndian);

    const std::string& name() const { return name_; }
    // The bytes written so far, without the final padding.
    const std::string& bytes() const { return buffer_; }
    // Where each block was written, in the order written.
    struct Block {
        int32_t index;
        int32_t size;
    };
    const std::vector<Block>& blocks() const { return blocks_; }
    int32_t alignment() const { return alignment_; }

private:
    std::string name_;
    std::string buffer_;
    std::vector<Block> blocks_;
    int32_t alignment_;
    bool pages_;
    bool longLinks_;
    bool warned_ = false;
};

// An IF of the conditions being generated whose ENDIF is still to come; ELSE and ENDIF take over
// what it holds.
struct CondBracket {
    std::string condition;
    std::string targetName;
    Element* element = nullptr;
    int16_t tildeFlag = 0;
};

class CodeWriter {
public:
    // The shape of what is written, from the run's controller and desk settings.
    struct Format {
        int32_t binaryAlignment = 2; // BA
        bool pages = false;          // SOI: no block crosses a 32 KB boundary
        bool longLinks = false;      // UU: links and block indices are 32 bits wide
        bool bigEndian = false;      // MF=1
        bool documentation = true;   // DEX: the documentation copies are written
        // What the target files take from the settings.
        bool splitSources = false;   // SSB: source.c's sections also in four files of their own
        bool analysis = false;       // FVS: module.c includes the analysis header
        bool hmiAttributes = true;   // EA=1: the embedded-HMI lines are written
        bool embeddedHmi = true;     // EH=1: the controller texts and the element table are written
        bool flatCopies = false;     // UKE: independent modules' parameters also as flat copies
        int32_t moduleLineLimit = 0; // SMC: lines of one numbered module file; 0 none
        int32_t dataSegmentSize = 0; // RSS: bytes of one data section; 0 no limit
        int32_t dataAlignment = 2;   // AL: the target data alignment of the text and picture files
        bool wideStrings = false;    // UC=1: the controller's strings take 2 bytes a character
    };
    static Format formatOfRun();

    static constexpr int maxDataRefDepth = 20;

    // Makes the text tables of the configured controller languages (error 22 without any) and,
    // with documentation, the documentation tables.
    CodeWriter();
    explicit CodeWriter(const Format& format);
    // With target files: the final step of the target, then every file written and closed.
    ~CodeWriter();
    CodeWriter(const CodeWriter&) = delete;
    CodeWriter& operator=(const CodeWriter&) = delete;

    const Format& format() const { return format_; }

    // --- Target files -----------------------------------------------------------------------------

    enum TargetFile {
        moduleCFile,
        moduleHFile,
        moduleRefFile,
        sourceHFile,
        sourceEldefFile,
        sourceVisdefFile,
        sourceModdefFile,
        sourceHelpvarFile,
        sourceCFile,
        projectIoFile,
        projectTioFile,
        ksmlBmpFile,
        ctrTxtFile,
        dokuTxtFile,
        ctrIniFile,
        dokuIniFile,
        targetFileCount
    };
    static const char* targetFileName(TargetFile file);

    // Opens the target files in the output folder and writes their heads, in the order of the
    // files above. A file that cannot be made is reported (-31 with its name) and ends the opening
    // there: the files after it stay unopened, and nothing of this target is written (module.c is
    // reported the same way, and the opening goes on). False when a file failed. `tree` (not owned,
    // may be null) answers the final step's questions about the model.
    bool openTargetFiles(CodeWriterTree* tree);
    bool hasTargetFiles() const { return filesOpened_; }
    // Null when not open.
    ExportFile* file(TargetFile which) const { return files_[which]; }
    // The target's head record for struct.lst, unless its controller already has one.
    void addStructLstTarget();
    // Runs the final step now rather than at deletion; false when a file could not be written
    // (each such file is reported as -31). Once only.
    bool finishTargetFiles();
    // Lets the target's files go unwritten, as for a file that could not be opened: an export that
    // failed leaves the files that were there. The final step then does not run. Once only.
    void abandonTargetFiles();

    // --- module.c -------------------------------------------------------------------------------

    // Appends generated code to module.c: the source marks ("@@@" name "@@@") are taken out and
    // recorded with their line, the lines are counted, and the code goes to the translator (and to
    // the splitter with a line limit). A label mark in the code is written as its octal escape, so
    // that only writeLabelLine makes a label: in a string or character literal the escape is the
    // same byte, in a comment it is text.
    void writeModuleCode(std::string_view code);
    // The label line that opens a definition's code: the mark, the name (a C name, or "*SysIntern"
    // for the system's own code), four blanks and CR LF.
    void writeLabelLine(std::string_view definitionName);
    // module.c's line that the next code starts on.
    int32_t moduleLine() const { return moduleLine_; }
    // The code handed to module.c so far and not yet written.
    const std::string& moduleCode() const { return translator_.code(); }
    // Null without a line limit (SMC).
    ModuleSplitter* moduleSplitter() { return splitter_.get(); }

    // The source mark's first line in module.c; also a line in module.ref.
    void addSourceMark(std::string_view source, int32_t line);
    // The line within the source that module.c's line lies in (the mark's line is 1): `text` gets
    // "<source>\t<line>"; before the first mark "Zeile <line>" and -1.
    int32_t getSourcePosition(int32_t line, std::string& text) const;
    // The source position of the line on which the given module.c text ends.
    std::string getCodePositionText(std::string_view moduleText) const;

    // The data segmenter of initialised (IDATA) or uninitialised (UDATA) data; null without a
    // section size (RSS).
    DataSegmenter* dataSegmenter(bool initialised) { return initialised ? idata_.get() : udata_.get(); }

    // --- The module being emitted -----------------------------------------------------------------

    // Nothing of a virtual module is written to the binary data or the code. The caller says
    // whether the module is virtual: the writer sits below the model and does not look into it.
    void setCurrentModul(Modul* modul, bool virtualModul, bool inIndependent = false) {
        currentModul_ = modul;
        virtualModul_ = modul && virtualModul;
        inIndependent_ = modul && inIndependent;
    }
    bool isVirtualModul() const { return virtualModul_; }
    Modul* getCurrentModul() const { return currentModul_; }
    // Instance names joined with "_"; "Root" for the root module.
    std::string getModulPath() const { return modulPath_; }
    void setModulPath(std::string path) { modulPath_ = std::move(path); }
    bool isRootModul() const { return modulPath_ == "Root"; }
    // The running number of the module's next surface object; counts up.
    int32_t nextVisObjNumber() { return visObjNumber_++; }
    void resetVisObjNumber() { visObjNumber_ = 0; }
    // "NULL" at the end of a chain, else the "&<path>_<number>" of the object emitted last.
    std::string lastVisObjName = "NULL";
    // The address of the element record written last in the module, which the next record links
    // to; "NULL" at the start of each module.
    std::string lastElementRecord = "NULL";
    // How many placed pictures are being emitted inside each other.
    int pictureEmitDepth = 0;
    // The position of the folder whose cards are being written: a card's record holds its offset
    // moved by it.
    struct FolderPosition {
        int16_t x = 0;
        int16_t y = 0;
    };
    FolderPosition folderPosition;

    // --- Element references and pools ----------------------------------------------------------

    // What resolving an element reference leaves for the code written after it: the instance
    // index that the last module path through an array or module pointer chose, the access number
    // x 256 of the module pointer last resolved in (0 elsewhere), and the packed address of an
    // element that is reached only through a module pointer (-1 while none is pending).
    int16_t elemInstanceIndex = 0;
    int32_t elemPointerNumber = 0;
    int32_t elemReferenceCode = -1;
    // A reference text "NULL" becomes "0x" and the pending packed address in lower-case
    // hexadecimal, which is then cleared; other texts stay as they are.
    void replaceNullElemRef(std::string& text);
    VarPool& varPool() { return varPool_; }
    TypedVarPool& typedVarPool() { return typedVarPool_; }
    // The open IF brackets of the conditions, the innermost last.
    std::vector<CondBracket> condBrackets;

    // --- Binary data ------------------------------------------------------------------------------

    // The block's index; 0, and nothing written, for a virtual module.
    int32_t writeCtrBinData(const std::string& record);
    // The block's index; 0, and nothing written, without documentation or for a virtual module.
    int32_t writeDocBinData(const std::string& record);
    void patchBinData(int32_t index, int16_t value);
    void setBinDataIndex(int32_t offset);
    int32_t getBinDataIndex() const { return lastBlockIndex_; }
    const BinDataFile& ctrBinData() const { return ctrData_; }
    // Null without documentation.
    const BinDataFile* docBinData() const { return docData_.get(); }

    // The reference stack: a level opened is marked empty; the first take on it gives 0, later
    // takes the block written last; an explicit reference is given once instead.
    void pushDataRef();
    void popDataRef();
    int getDataRefDepth() const { return depth_; }
    int32_t takeDataRef();
    void setNextDataRef(int32_t index);
    void clearNextDataRef() { hasExplicitRef_ = false; }

    // --- Texts ------------------------------------------------------------------------------------

    // The entry index of the key in the target tables; stored once, then its continuation keys
    // ("<key>_1", "<key>_2" ... while the language store translates them). 0 without tables.
    uint32_t addCtrTextW(std::u16string_view key);
    uint32_t addCtrText(std::string_view text);
    uint32_t addCtrText(std::u16string_view key) { return addCtrTextW(key); }
    // The same for the documentation tables; 0 without documentation.
    uint32_t addDocTextW(std::u16string_view key);
    uint32_t addDocText(std::string_view text);
    uint32_t addDocText(std::u16string_view key) { return addDocTextW(key); }
    // True when the language store holds a translation of the key other than the key and " ".
    static bool hasTranslation(std::u16string_view key);
    // The encoding of the target and documentation texts (UC: 0 8-bit, 1 UTF-16, 2 UTF-8); -1
    // without tables. Byte strings that the target reads as they stand are added under 0.
    int32_t textEncoding() const;
    void setTextEncoding(int32_t encoding);
    // Null without target tables / without documentation.
    TargetTextTable* ctrTexts() const { return ctrTexts_.get(); }
    TargetTextTable* docTexts() const { return docTexts_.get(); }

    // --- Module and element tables that action records index -------------------------------------

    // Appends the line to the module table, and to the module switch function a case that returns
    // the same pointer: "\tcase <index>: return <line>" with the line's commas turned into
    // semicolons. Answers the entry's index, counting from 0; 0 for a virtual module, -1 for an
    // empty line.
    int16_t addModulTableEntry(std::string_view line);
    const std::string& modulTableRows() const { return modulTableRows_; }
    const std::string& modulSwitchCases() const { return modulSwitchCases_; }
    // The element's index in the element table; `elementIndex` is the index the element holds
    // (negative while it has none), null without an element. An element that has one keeps it;
    // otherwise it gets the next index, and when the controller requires the embedded display
    // (EH=1) and the text is not empty, the row "\t\t(CElement QL_MROM *)<text>" is added and the
    // index is written to `elementIndex` for the element to keep. 0 for a virtual module, -1
    // without an element.
    int16_t addElementTableEntry(std::string_view text, int16_t* elementIndex);
    const std::string& elementTableRows() const { return elementTableRows_; }

    // --- Code -------------------------------------------------------------------------------------

    // Nothing for a virtual module.
    void addVisCode(std::string_view code);
    const std::string& visCode() const { return visCode_; }
    // A row of the global action-key table AKeyGlobal_tab, counted for NUM_AKEYGLOBAL; nothing
    // for a virtual module.
    void addGlobalKeyRow(std::string_view row);
    int32_t globalKeyRows() const { return globalKeyRows_; }
    // To project.io (kept in memory without target files); nothing for a virtual module.
    void writeProjectIo(std::string_view text);
    // The same while the embedded-HMI lines are on (EA=1).
    void writeProjectIoHmi(std::string_view line);
    std::string_view projectIo() const;
    // To source.h; nothing for a virtual module or without target files.
    void writeSourceH(std::string_view text);
    // On: module.h takes what is written to it again; off: it drops it.
    void setModuleHeaderWrite(int on);
    void writeFuncPtrCode();
    void writeModulDefCode();

    // Off: the current module instance gives no definition code. Unchanged for a virtual module;
    // answers whether it is one.
    bool setEmitDefinitions(bool on);
    bool getEmitDefinitions() const { return emitDefinitions_; }
    void startGlobalStructOffsets(int32_t main) {
        globalMainStart_ = main;
        globalMainOffset_ = main;
        globalHeadOffset_ = 0;
    }
    int32_t nextElementIndex() { return elementIndex_++; }
    void resetElementIndex() { elementIndex_ = 0; }
    void setStringLength(int32_t length) { stringLength_ = length; }
    int32_t getStringLength() const { return stringLength_; }
    // "    /* 0x%04X */ " with the offset; 17 blanks for a negative one.
    static std::string offsetComment(int32_t offset);

    // --- Memory images and global structs (MemoryImages.cpp, GlobalStructs.cpp) --------------------

    // What the declarations take of the element being declared. Its emitter fills it in: the
    // writer lies below the elements.
    struct DeclaredElement {
        std::string name;
        // Its index in the element-index registry; 0 without one.
        int32_t index = 0;
        // In an independent module: whether the element is used there. An unused one gets no member.
        bool used = true;
        // Its C address text: what precedes "__Global" there, with "_", is cut from member names.
        std::string address;
        std::string description;
        // The description in the documentation language, for the lines of single bits.
        std::string docDescription;
        std::string summary;
    };
    // Null: no element.
    void setElement(const DeclaredElement* element);
    // The current element's C address once its emitter built it (inside an independent module its
    // path in the module's global structure); nothing without a current element.
    void setElementAddress(std::string address);
    // The placement value of the element's definition: only elements with 0 go to the head part of
    // a global struct.
    void setElementPlacement(int16_t placement) { placement_ = placement; }

    // The C type of a member's type code (0 to 7; any other is a long), 14 characters wide, and its
    // size in bytes.
    static std::string_view typeText(int16_t typeCode);
    static int32_t typeSize(int16_t typeCode);

    // Each declares a member of its image (in global-struct mode of the module's GLOBAL_ struct),
    // aligned, with its offset in a comment, lists it for memio.dok and answers its offset. A count
    // below 1 counts as 1; an empty name declares nothing and answers 0. The string forms declare
    // the string length set last (setStringLength) in characters.
    int32_t declareParam(std::string_view name, int16_t typeCode, int32_t count);
    int32_t declareParamString(std::string_view name);
    int32_t declareProc(std::string_view name, int16_t typeCode, int32_t count);
    int32_t declareProcString(std::string_view name);
    // Into the process data that are not communicated, the name as it is.
    int32_t declareProcPlain(std::string_view name, int16_t typeCode, int32_t count);
    int32_t declareSystem(std::string_view name, int16_t typeCode, int32_t count);
    int32_t declareSystemString(std::string_view name);
    int32_t declareFlag(std::string_view name, int16_t typeCode, int32_t count);
    int32_t declareFlagString(std::string_view name);
    // Flags that are not communicated and IO members have offsets only inside a global struct;
    // they are not listed. IO members go to the global struct in any mode.
    void declareLocalFlag(std::string_view name, int16_t typeCode, int32_t count);
    void declareLocalFlagString(std::string_view name);
    void declareIoMember(std::string_view name, int16_t typeCode, int32_t count);

    // The offset of the image's next member of that size, aligned (in global-struct mode the
    // global struct's); unchanged while no definitions are emitted.
    int32_t alignParamOffset(int32_t size);
    int32_t alignProcOffset(int32_t size);
    int32_t alignSystemOffset(int32_t size);
    int32_t alignFlagOffset(int32_t size);
    // -1 outside global-struct mode.
    int32_t alignGlobalStructOffset(int32_t size);
    // Rounds the offset up to the smaller of the member size and the target data alignment AL.
    int32_t alignOffset(int32_t& offset, int32_t size) const;
    void addParamSize(int32_t bytes);
    void addProcSize(int32_t bytes);
    void addSystemSize(int32_t bytes);
    void addFlagSize(int32_t bytes);
    void addGlobalStructSize(int32_t bytes);
    // The offset of the member declared last into a global struct, once; -1 after.
    int32_t takeMemberOffset();
    // The name of the member declared last into an independent module's global structure, once;
    // empty when that declaration put none there.
    std::string takeGlobalMember();
    // Whether the last declaration into an image gave the member a place in the image's struct
    // (so that the offset it answered names the member's bytes there): not in a global struct,
    // not while no definitions are emitted, and not for a member that was not declared.
    bool declaredInImage() const { return declaredInImage_; }

    // "\t<index>\t<offset>\t<length>\t<description>\t<summary>" of the current element.
    std::string listingLine(int32_t offset, int32_t length) const;
    std::string bitListingLine(int32_t offset, int32_t bit) const;
    // The sections of memio.dok, kept for the whole run.
    struct MemoryListings {
        std::string flags;
        std::string params;
        std::string procs;
        std::string system;
    };
    const MemoryListings& listings() const { return *listings_; }

    // The images' sizes with their checksums: what the target's compiler gives the structs, so that
    // a reader finds the checksum in an image's last two bytes.
    int32_t paramImageSize() const { return imageLength(paramOffset_); }
    int32_t procImageSize() const { return imageLength(procOffset_); }
    int32_t systemImageSize() const { return systemOffset_ + 2; }
    int32_t flagImageSize() const { return flagOffset_; }
    // The IO image as the IO tables' rows laid it out.
    int32_t ioImageSize() const { return ioTables_.imageSize(); }
    // The bytes that the alignment members add to the parameter and process images (AL 4).
    int16_t parAlignCorrection() const { return parAlignCorr_; }
    int16_t procAlignCorrection() const { return procAlignCorr_; }

    // Member lines to the images' structs: dropped for a virtual module and while no definitions
    // are emitted; in global-struct mode to the global struct. True when the line went into the
    // image's struct.
    bool addParamMember(std::string_view line);
    bool addSystemMember(std::string_view line);
    bool addProcMemberPlain(std::string_view line);
    bool addProcMember(std::string_view line);
    void addGlobalStructMember(std::string_view line);
    void addParamArray(std::string_view type, std::string_view name, int32_t count);
    void addSystemArray(std::string_view type, std::string_view name, int32_t count);
    void addProcArrayPlain(std::string_view type, std::string_view name, int32_t count);
    void addProcArray(std::string_view type, std::string_view name, int32_t count);
    void addGlobalStructArray(std::string_view type, std::string_view name, int32_t count);
    // Measured data and calibration values: plain lines without offsets; an empty name adds nothing.
    void addMeasuredDataLine(std::string_view text);
    void addBinFlag(std::string_view name);
    void addKaliMember(std::string_view name);

    // In global-struct mode the members go to the GLOBAL_ struct of the module's definition, with
    // "<name>_" cut from their names. With the head part on, members of elements with placement 0
    // go to its head part, whose offsets count from 0; the others lie behind it, from the start
    // given to startGlobalStructOffsets.
    void setGlobalStructName(std::string name) { globalStructName_ = std::move(name); }
    const std::string& getGlobalStructName() const { return globalStructName_; }
    void setGlobalStructMode(bool on) { globalStructMode_ = on; }
    bool getGlobalStructMode() const { return globalStructMode_; }
    void setGlobalStructHeadPart(bool on) { globalHeadPart_ = on; }
    void beginGlobalStruct();
    void addSdoMember(std::string_view line);
    // Writes the definition's GLOBAL_ struct (and SDO_ struct, with SDO members) to source.h. A head
    // part that holds less than its main part's start is filled up to it; one that holds more would
    // lie under the main part's members and fails the target (reported). False then.
    bool endGlobalStruct(std::string_view definition);
    // A further instance's GLOBAL_ struct: the definition's was written already.
    void discardGlobalStruct();
    // What the declarations of one module instance need to know of it.
    struct ModulInstance {
        bool underModulPointer = false;
        // A module pointer itself (kind 3).
        bool modulPointer = false;
        bool independent = false;
        bool inIndependent = false;
        int32_t instanceIndex = 0;
        std::string cName;
        std::string ctrId;
        // The instance's SDO initialiser rows; emptied once taken.
        std::string* sdoRows = nullptr;
    };
    // The module's pointer array, its module record's extern line, and for an independent module
    // the instance array of its GLOBAL_ struct and the SDO array over its instances.
    void writeModulInstances(const ModulInstance& modul, std::string_view definition, std::string_view arrayName,
                             int32_t arraySize);

    // The sections of the target sources, each as its gate allows (see the .cpp).
    bool addFlagMember(std::string_view line);
    void addFlagArray(std::string_view type, std::string_view name, int32_t count);
    void addLocalFlagMember(std::string_view line);
    void addLocalFlagArray(std::string_view type, std::string_view name, int32_t count);
    void addParamStructLine(std::string_view text);
    void addFlagInit(std::string_view value, std::string_view comment, bool communicated);
    void addParamInit(std::string_view value, std::string_view comment);
    void addProcInit(std::string_view value, std::string_view comment);
    void addSystemInit(std::string_view value, std::string_view comment);
    void addElementDefCode(std::string_view text);
    void addModulDefCode(std::string_view text);
    void flushElementDefCode();
    void addEldefCode(std::string_view text);
    void addModuleData(std::string_view text);
    void addHmiCode(std::string_view text);
    void addFuncPtrCode(std::string_view text);
    void addElementPtrTable(std::string_view text);
    void addElementDefs(std::string_view text);
    void flushElementDefs();
    // Drops the member declarations collected since the last flush.
    void discardElementDefs();
    // The element-init table of the module instance being written (CodeWriterModulBuffers.cpp);
    // the separator goes between entries only.
    void addElInitSeparator();
    void addElInitTab(std::string_view text);
    void clearElInitTab();
    const std::string& elInitTab() const { return sections_.elInitTab; }
    // The second block of pending member initialisers into the module-definition code, as
    // flushElementDefCode the first.
    void flushElementDefCode2();
    void clearModulAuxCode();

    // The tables of the modules whose instance the controller picks at run time, which the final
    // step closes and writes into source.c: an element pointer table and its entry in the list of
    // them; a module's row in the undetermined-module table, answering its number there; a module
    // pointer's rows in the three instance-array tables.
    void addElementPointerTable(std::string_view text);
    void addElementTableListEntry(std::string_view text);
    int16_t addUndeterminedModule(std::string_view cName);
    void addInstanceArrayRows(std::string_view cName);
    // The final step's text of these tables, each closed.
    std::string closeInstanceTables();

    // The texts collected so far, by the name of their section.
    struct Sections {
        std::string paramStruct = "\r\n/* All parameters */\r\ntypedef struct {\r\n";
        std::string measuredStruct = "// All measured data\r\ntypedef struct {\r\n";
        std::string calibrationStruct = "// All analog IOs and counters, with calibration data stored in the eeprom\r\n"
                                        "typedef struct {\r\n\tshort\tsize;\r\n\tshort\tgeraete_id;\r\n"
                                        "\tshort\tstruct_vers;\r\n";
        std::string flagStruct = "// All flags\r\ntypedef struct {\r\n";
        std::string localFlags = "    /* From here on flags that are not communicated */\r\n";
        std::string procStruct = "/* All procs */\r\ntypedef struct {\r\n";
        std::string localProcs = "    /* From here on procs that are not communicated */\r\n";
        std::string systemStruct = "/* All system data */\r\ntypedef struct {\r\n";
        std::string globalHead;
        std::string globalMain;
        std::string globalSdo;
        std::string sdoInstances;
        std::string eldef;
        std::string moduleData;
        std::string hmiBlock = "\r\n#ifndef NO_EMB_HMI\r\n";
        std::string flagInit = "/********************************************************\r\n"
                               " * Initial values of all Flags\r\n"
                               " ********************************************************/\r\n"
                               "QL_CONST FLAG QL_MROM InitFlag = {\r\n";
        std::string localFlagInit;
        std::string paramInit =
            "/********************************************************\r\n"
            " * Initial values of all Parameters\r\n"
            " ********************************************************/\r\n"
            "QL_CONST PARAM QL_MROM InitPar = {MEM_PAR_LEN,DEVICE_ID,VERS_PARAM,PAR_ALIGN_CORR,\r\n";
        std::string procInit =
            "/********************************************************\r\n"
            " * Initial values of all Process data\r\n"
            " ********************************************************/\r\n"
            "QL_CONST QL_PROC QL_MROM InitProc = {MEM_PROC_LEN,DEVICE_ID,VERS_PROC,PROC_ALIGN_CORR,\r\n";
        std::string systemInit = "/********************************************************\r\n"
                                 " * Initial values of all systemdata\r\n"
                                 " ********************************************************/\r\n"
                                 "QL_CONST SYSTEM QL_MROM InitSystem = {MEM_SYSTEMDATA_LEN,DEVICE_ID,VERS_SYSTEM,\r\n";
        std::string funcPtr;
        std::string pendingElementDefs;
        std::string pendingElementDefs2;
        std::string elInitTab;
        std::string modulAuxCode;
        std::string modulDef;
        std::string modulDefinitions;
        std::string pendingModulDefinitions;
        // The instance arrays of the modules.
        std::string instArrayMaxLen = "\r\n short QL_MROM InstArray_MaxLen[5] = {\r\n";
        std::string instArrayModule = "\r\n Pnt_Array QL_MRAM* QL_MROM InstArray_Module[5] = {\r\n";
        std::string instArrayIndizes = "\r\n short QL_MRAM* QL_MROM InstArray_Indizes[5] = {\r\n";
        std::string undeterminedModules = "\r\n CModul QL_MROM* QL_MROM Unbestimmte_Module[] = {\r\n";
        std::string undeterminedElements =
            "\r\n CElement QL_MROM ** QL_MROM Elemente_der_Unbestimmten_Module[] = {\r\n";
        std::string elementPointerTables;
        int32_t undeterminedCount = 0;
        int32_t elementTableListCount = 0;
    };
    const Sections& sections() const { return sections_; }

    // A table of the surface objects' generators: a 32-bit and a 16-bit value per entry, at most
    // `surfaceTableSize` entries. False, and nothing kept, when it is full.
    static constexpr std::size_t surfaceTableSize = 100;
    struct SurfaceEntry {
        int32_t value = 0;
        int16_t extra = 0;
    };
    bool addSurfaceEntry(SurfaceEntry entry);
    // Null beyond the entries kept.
    const SurfaceEntry* surfaceEntry(std::size_t index) const {
        return index < surfaceEntries_ ? &surfaceTable_[index] : nullptr;
    }
    std::size_t surfaceEntryCount() const { return surfaceEntries_; }
    // Appends the picture file to the controller's picture data; answers its start offset there.
    int32_t appendBitmap(const std::string& path);

    // Starts the emission of a surface's object chain: the object name is "NULL", no IF is open,
    // and the chain's last object links to no record.
    void beginObjectChain();

    // --- Procedure calls of the actions (doACNPROC) ----------------------------------------------

    // The generated function doACNPROC, through which the display run-time calls the modules'
    // procedures by number: one case per distinct call text.
    const std::string& acnProcText() const { return acnProcText_; }
    // Puts what the calls through the current module instance need at the top of the function,
    // once.
    void addAcnProcPrologue();
    // The number of the case that returns exactly `call`. A call not there yet gets the number after
    // the last case and a new case before the default, marked with `context` so that a call text
    // the translator rejects names its action.
    int16_t addAcnProcCase(std::string_view call, std::string_view context);

    // --- Logged values, code statistics and CANopen objects ---------------------------------------

    // The values the controller logs, registered while the assigns write their rows.
    ProtocolElements& protocolElements() { return protocolElements_; }
    // The run's code statistics while a run is bound (they span the run's targets), else the
    // writer's own.
    ModulStatistics& statistics() { return *statistics_; }
    // The object-dictionary rows and PDO mappings of the export.
    CanOpenTables& canOpen() { return canOpen_; }
    // The current element's object row into the dictionary (nothing between elements). An object
    // already there with the same index (COT=1) or index and subindex is reported unless MCO=1.
    void addCanOpenObject(std::string row, uint32_t index, int32_t subIndex, const CanOpenElement& element);
    // The IO tables the assigns write their rows into.
    IoTables& ioTables() { return ioTables_; }
    PreserveTables& preserveTables() { return preserveTables_; }
    // The remanent lines of the element being emitted, from its C address, its pointer cast and
    // its size; nothing for a virtual module.
    void addRemanentFlag(const std::string& cAddress, const std::string& cast, int32_t byteSize);
    // The semaphore, mailbox or event `name` (assign type 26, 27 or 28) of the module whose C name
    // is `modulCName`; its state goes to the flag member named after the module, or after the
    // element alone in the root. Nothing for a virtual module.
    void addSemaphoreCode(const std::string& name, const std::string& handle, int16_t assignType,
                          const std::string& modulCName);
    // The element lists of the embedded databases, lists 9 down to 1.
    EmbDatabaseList& getEmbDatabaseList() { return *databaseLists_; }
    // The characters above U+0800 that the target texts use.
    const std::set<char16_t>& charsOver800h() const { return charsOver800h_; }
    // CharsOver800h.bin: those characters in ascending order, 16 bits each, low byte first; false
    // (reported) when it cannot be written.
    bool writeCharsOver800h();
    // The element whose constants are being written, for its assign's rows; null between elements.
    void setCurElement(Element* element) { curElement_ = element; }
    Element* getCurElement() const { return curElement_; }

private:
    uint32_t addCachedText(TargetTextTable* tables, TextDictionary& cache, std::u16string_view key);
    uint32_t addTextWithContinuations(TargetTextTable* tables, TextDictionary& cache, std::u16string_view key);

    // The gate of the initial values: not virtual, emitting definitions, and outside global-struct
    // mode unless flat copies of an independent module are made.
    bool takesInitValue() const;
    void appendInit(std::string& section, std::string_view value, std::string_view comment);
    bool openFile(TargetFile which);
    void write(TargetFile which, std::string_view text) const;
    void writeToSources(std::initializer_list<TargetFile> which, std::string_view text) const;
    void makeSplitters();
    bool closeFile(TargetFile which);
    bool writeModulePieces();
    // writeModuleCode without the escape of label marks.
    void addModuleCode(std::string_view code);

    enum class Image { param, proc, procPlain, system, flag, localFlag, io };
    int32_t declareMember(Image image, std::string_view name, int16_t typeCode, int32_t count);
    int32_t declareString(Image image, std::string_view name);
    int32_t declareChecked(Image image, std::string_view name, std::string_view type, int32_t size, int32_t count,
                           int32_t length);
    int32_t placeMember(Image image, std::string_view name, std::string_view type, int32_t size, int32_t count);
    std::string memberName(Image image, std::string_view name) const;
    std::string& globalStructPart();
    int32_t& globalStructOffset();
    bool addImageMember(std::string& image, std::string_view line);
    // The length of an image whose members end at `offset`, with its checksum and the alignment
    // members of alignImageEnds.
    int32_t imageLength(int32_t offset) const;
    int32_t alignImage(int32_t& offset, int32_t size);
    void addImageSize(int32_t& offset, int32_t bytes, std::string_view image);
    bool grow(int32_t& offset, int32_t bytes, std::string_view image);
    void discardTarget();
    void declareImageHeads();
    void writeRamData(std::string_view text, int32_t bytes);
    // The final step's parts of the images: the size defines in source.h, the alignment members
    // with their correction defines, then the images' ends and their structs in source.h.
    void writeImageSizes();
    void alignImageEnds();
    void writeImageStructs();
    // Lines that stop a compiler other than the controller's when it lays an image out otherwise
    // than struct.lst says: the offset of each image's last member, held against the one written.
    struct ImageEnds {
        int32_t paramChecksum = 0;
        int32_t procChecksum = 0;
        int32_t systemChecksum = 0;
        // The lengths that the defines and struct.lst give the parameter and process images.
        int32_t paramLength = 0;
        int32_t procLength = 0;
    };
    std::string layoutChecks(const ImageEnds& ends) const;
    // The final step's texts of project.tio's initial values and of project.io's calibration struct.
    std::string initialValuesText() const;
    std::string calibrationStructText() const;
    // The final step's defines, the display's lines and qlnum.h (FinalDefines.cpp).
    void addFinalDefines();
    // What the final defines and the embedded HMI's memory are made of.
    GlobalDefineInputs finalDefineInputs() const;
    void writeDefineLines();
    bool writeQlnum();
    std::string qlnumBody_;

    Format format_;
    Modul* currentModul_ = nullptr;
    bool virtualModul_ = false;
    bool inIndependent_ = false;
    bool emitDefinitions_ = true;
    bool globalStructMode_ = false;
    bool globalHeadPart_ = false;
    int32_t globalMainStart_ = 0;
    int32_t globalMainOffset_ = 0;
    int32_t globalHeadOffset_ = 0;
    int32_t elementIndex_ = 0;
    int32_t stringLength_ = 0;
    std::string globalStructName_;
    std::optional<DeclaredElement> element_;
    int16_t placement_ = 0;
    int32_t paramOffset_ = 0;
    int32_t procOffset_ = 0;
    int32_t systemOffset_ = 0;
    int32_t flagOffset_ = 0;
    int32_t lastMemberOffset_ = -1;
    std::string lastGlobalMember_;
    bool declaredInImage_ = false;
    // The communicated flag declared last and its offset: the end of what struct.lst describes.
    std::optional<std::pair<std::string, int32_t>> lastFlagMember_;
    int16_t parAlignCorr_ = 0;
    int16_t procAlignCorr_ = 0;
    int32_t sdoInstanceCount_ = 0;
    int32_t sdoArrayBytes_ = 0;
    bool imageOverflow_ = false;
    MemoryListings ownListings_;
    MemoryListings* listings_ = &ownListings_;
    ProtocolElements protocolElements_;
    ModulStatistics ownStatistics_;
    ModulStatistics* statistics_ = &ownStatistics_;
    CanOpenTables canOpen_;
    IoTables ioTables_;
    int32_t globalKeyRows_ = 0;
    PreserveTables preserveTables_;
    std::unique_ptr<EmbDatabaseList> databaseLists_ = EmbDatabaseList::makeChain();
    std::set<char16_t> charsOver800h_;
    Element* curElement_ = nullptr;
    Sections sections_;
    std::array<SurfaceEntry, surfaceTableSize> surfaceTable_{};
    std::size_t surfaceEntries_ = 0;

    std::array<ExportFile*, targetFileCount> files_{};
    bool filesOpened_ = false;
    bool openFailed_ = false;
    bool finished_ = false;
    CodeWriterTree* tree_ = nullptr;
    UserCodeTranslator translator_;
    int32_t moduleLine_ = 1;
    struct SourceMark {
        int32_t line;
        std::string source;
    };
    std::vector<SourceMark> sourceMarks_;
    std::unique_ptr<ModuleSplitter> splitter_;
    std::unique_ptr<DataSegmenter> idata_;
    std::unique_ptr<DataSegmenter> udata_;
    std::string modulPath_ = "Root";
    int32_t visObjNumber_ = 0;

    BinDataFile ctrData_;
    std::unique_ptr<BinDataFile> docData_;
    int32_t lastBlockIndex_ = 0;
    int32_t docLastIndex_ = 0;
    struct Level {
        int32_t savedIndex = 0;
        bool empty = false;
    };
    std::array<Level, maxDataRefDepth + 1> levels_{};
    int depth_ = 0;
    int32_t explicitRef_ = 0;
    bool hasExplicitRef_ = false;

    std::unique_ptr<TargetTextTable> ctrTexts_;
    std::unique_ptr<TargetTextTable> docTexts_;
    TextDictionary ctrCache_;
    TextDictionary docCache_;

    std::string visCode_;
    std::string projectIo_;
    // The module and element tables of the action records.
    std::string modulTableRows_;
    std::string modulSwitchCases_;
    int16_t modulTableCount_ = 0;
    std::string elementTableRows_;
    int16_t elementTableCount_ = 0;
    VarPool varPool_;
    TypedVarPool typedVarPool_;
    // Procedure calls of the actions.
    std::string acnProcText_ =
        "\r\nshort doACNPROC(short fnr)\r\n{\r\n\tswitch(fnr)\r\n\t{\r\n\tcase -1 : break;\r\n\tdefault: "
        "// End of doACNPROC\r\n\t\tbreak; \r\n\t}\r\n\treturn -1;\r\n}\r\n";

    // --- Text arrays, lookups and system texts (TargetTexts.cpp) ---------------------------------
public:
    // The key and NS subtexts as 1 + NS consecutive new entries ("<key>_<i>" where the language
    // store translates it, else the key again); a key stored before gets a further entry of its
    // text. Answers the first entry; 0 without tables.
    uint32_t addCtrTextArray(std::u16string_view key);
    uint32_t addDocTextArray(std::u16string_view key);
    // A new entry of a stored key's text; an unknown key is stored only with HT on. 0 otherwise.
    uint32_t findCtrText(std::u16string_view key);
    // The stored key's entry itself; an unknown key as findCtrText.
    uint32_t getCtrText(std::u16string_view key);
    // Stores the key's text in every language (offsets: one slot per language, or null); only the
    // target's tables may write its "#define" to project.io. 0 without tables.
    uint32_t insertCtrText(std::u16string_view key, int32_t* offsets);
    uint32_t insertDocText(std::u16string_view key, int32_t* offsets);
    // A further entry of a text already stored at these offsets. 0 without tables.
    uint32_t ctrTextIndex(const int32_t* offsets);
    uint32_t docTextIndex(const int32_t* offsets);
    // The language store's "XTXT" keys, each to the documentation and then the target tables.
    void addSystemTexts();
    // The keys of the section "system_l.txt" (else the first "System") and of every later
    // "System" section, each to the documentation and then the target tables.
    void addSystemFileTexts();

    // --- The controller's pictures (TargetPicture.cpp) and the block cache -----------------------

    // The display of the system being exported; none leaves 1- and 2-bit pictures in bands.
    void setPictureDisplay(std::optional<PictureDisplay> display);
    // Set by the compilation before the simulation export: the modules of SmType 10 are then
    // written last, each with IO areas of its own.
    void setSimulationExport(bool on) { simulationExport_ = on; }
    bool isSimulationExport() const { return simulationExport_; }
    // Off: the final step leaves the code statistics out of project.tio and project.io. The PC
    // simulation build reads them, so the compilation writes them with its simulation export only;
    // the counts of every target go into them all the same.
    void setStatisticsWritten(bool on) { statisticsWritten_ = on; }
    // Converts the BMP file and appends its record to ksml.bmp's bytes; the bytes written, 0 for a
    // virtual module or a file that is refused (reported).
    int32_t convertBitmap(const std::string& path);
    // ksml.bmp's bytes so far, without the final padding, and where each picture's record lies.
    const std::string& pictureBytes() const { return pictureBytes_; }
    struct PictureRecord {
        int32_t offset;
        int32_t size;
    };
    const std::vector<PictureRecord>& pictures() const { return pictures_; }

    // The blocks that element writers wrote, by their bytes; null once the target is complete.
    BinDataCache* binDataCache() { return binDataCache_.get(); }
    // The index of the block whose lookup bytes are `key`: the cached one, or `record` written to
    // the controller's (and the documentation's) data and cached under `key` unless its index is 0.
    int32_t writeCachedBinData(std::string_view key, const std::string& record);

private:
    int32_t insertText(TargetTextTable* tables, std::u16string_view key, int32_t* offsets);
    uint32_t addTextEntry(TargetTextTable* tables, TextDictionary& cache, std::u16string_view key);
    uint32_t addTextArray(TargetTextTable* tables, TextDictionary& cache, std::u16string_view key);
    // Steps of the final step on the texts and the binary files.
    void addFinalTexts();
    void checkTextOffsets();

    std::string pictureBytes_;
    std::vector<PictureRecord> pictures_;
    std::optional<PictureDisplay> pictureDisplay_;
    bool simulationExport_ = false;
    bool statisticsWritten_ = true;
    std::unique_ptr<BinDataCache> binDataCache_ = std::make_unique<BinDataCache>();
};

// The writer of the controller export that the current run is in, and what it reads of the model.
struct CodeWriterSlot {
    // Before the writer: it outlives it.
    CodeWriter::MemoryListings listings;
    ModulStatistics statistics;
    std::unique_ptr<CodeWriterTree> tree;
    std::unique_ptr<CodeWriter> writer;
    // The head records of struct.lst: each target's final step adds its own; they outlive the writers.
    StructLstTargets structLstTargets;
};
CodeWriterSlot& codeWriterSlot();
// The current run's writer of the controller export; null outside one or without a run.
CodeWriter* codeWriter();
// Completes and closes the export's target files and lets the writer go; false when a file could
// not be written (each reported). True when there is no writer.
bool endCodeWriter();
// Lets the writer go without writing its target files (abandonTargetFiles).
void abandonCodeWriter();
