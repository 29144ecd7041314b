// The controller's memory images as C structs in source.h: each element's member declared with its
// aligned offset, the images' running offsets and sizes, the lines of memio.dok, and the images'
// heads and ends.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/DataAlignment.h"

#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/OptionHeader.h"
#include "lumeno/run/FatalError.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

// The 4-byte members take the option header's own types: long on the controller, 4 bytes on every
// other compiler. A signed byte says so: plain char takes its sign from the controller's compiler.
constexpr std::array<std::string_view, 8> typeTexts{"signed char   ", "unsigned char ", "short         ",
                                                    "unsigned short", "IMG_long      ", "IMG_ulong     ",
                                                    "float         ", "double        "};
static_assert(typeTexts[4].starts_with(imageLongType) && typeTexts[4][imageLongType.size()] == ' ');
static_assert(typeTexts[5].starts_with(imageULongType) && typeTexts[5][imageULongType.size()] == ' ');
constexpr std::array<int32_t, 8> typeSizes{1, 1, 2, 2, 4, 4, 4, 8};
constexpr int16_t longType = 4;
constexpr int16_t charType = 0;
constexpr int16_t shortType = 2;
constexpr std::string_view stringType = "QL_char       ";
// The target addresses its images with 16-bit offsets.
constexpr int32_t largestOffset = 0xFFFF;
constexpr int16_t imageError = -100;

// The name with every occurrence of `cut` taken out; an empty cut takes nothing.
std::string withoutAll(std::string_view name, std::string_view cut) {
    std::string result(name);
    if (cut.empty()) {
        return result;
    }
    for (std::size_t at = result.find(cut); at != std::string::npos; at = result.find(cut, at)) {
        result.erase(at, cut.size());
    }
    return result;
}

} // namespace

std::string_view CodeWriter::typeText(int16_t typeCode) {
    return typeCode >= 0 && typeCode < static_cast<int16_t>(typeTexts.size())
               ? typeTexts[static_cast<std::size_t>(typeCode)]
               : typeTexts[longType];
}

int32_t CodeWriter::typeSize(int16_t typeCode) {
    return typeCode >= 0 && typeCode < static_cast<int16_t>(typeSizes.size())
               ? typeSizes[static_cast<std::size_t>(typeCode)]
               : typeSizes[longType];
}

void CodeWriter::setElement(const DeclaredElement* element) {
    if (element) {
        element_ = *element;
    } else {
        element_.reset();
    }
}

void CodeWriter::setElementAddress(std::string address) {
    if (element_) {
        element_->address = std::move(address);
    }
}

void CodeWriter::declareImageHeads() {
    for (const std::string_view name : {"size", "geraete_id", "struct_vers", "par_align_corr"}) {
        declareParam(name, shortType, 1);
        declareProc(name, shortType, 1);
    }
    for (const std::string_view name : {"size", "geraete_id", "struct_vers"}) {
        declareSystem(name, shortType, 1);
    }
}

// --- Offsets ---------------------------------------------------------------------------------------

int32_t CodeWriter::alignOffset(int32_t& offset, int32_t size) const {
    offset = alignDataOffset(offset, size, format_.dataAlignment);
    return offset;
}

std::string& CodeWriter::globalStructPart() {
    return globalHeadPart_ && placement_ == 0 ? sections_.globalHead : sections_.globalMain;
}

int32_t& CodeWriter::globalStructOffset() {
    return globalHeadPart_ && placement_ == 0 ? globalHeadOffset_ : globalMainOffset_;
}

int32_t CodeWriter::alignGlobalStructOffset(int32_t size) {
    if (!globalStructMode_) {
        return -1;
    }
    int32_t& offset = globalStructOffset();
    if (size > 0) {
        alignOffset(offset, size);
    }
    return offset;
}

int32_t CodeWriter::alignImage(int32_t& offset, int32_t size) {
    if (globalStructMode_) {
        return alignGlobalStructOffset(size);
    }
    if (emitDefinitions_ && size > 0) {
        alignOffset(offset, size);
    }
    return offset;
}

int32_t CodeWriter::alignParamOffset(int32_t size) {
    return alignImage(paramOffset_, size);
}

int32_t CodeWriter::alignProcOffset(int32_t size) {
    return alignImage(procOffset_, size);
}

int32_t CodeWriter::alignSystemOffset(int32_t size) {
    return alignImage(systemOffset_, size);
}

int32_t CodeWriter::alignFlagOffset(int32_t size) {
    return alignImage(flagOffset_, size);
}

bool CodeWriter::grow(int32_t& offset, int32_t bytes, std::string_view image) {
    if (static_cast<int64_t>(offset) + bytes > largestOffset) {
        // A wrapped offset would lay members over each other on the controller: the target is
        // not written.
        if (!imageOverflow_) {
            imageOverflow_ = true;
            reportFatalError(imageError, "Memory image " + std::string(image) + " grows past 65535 bytes", modulPath_,
                             false);
        }
        return false;
    }
    offset += bytes;
    return true;
}

void CodeWriter::addImageSize(int32_t& offset, int32_t bytes, std::string_view image) {
    if (isVirtualModul()) {
        return;
    }
    if (globalStructMode_) {
        addGlobalStructSize(bytes);
    } else if (emitDefinitions_) {
        grow(offset, bytes, image);
    }
}

void CodeWriter::addParamSize(int32_t bytes) {
    addImageSize(paramOffset_, bytes, "PARAM");
}

void CodeWriter::addProcSize(int32_t bytes) {
    addImageSize(procOffset_, bytes, "QL_PROC");
}

void CodeWriter::addSystemSize(int32_t bytes) {
    addImageSize(systemOffset_, bytes, "SYSTEM");
}

void CodeWriter::addFlagSize(int32_t bytes) {
    addImageSize(flagOffset_, bytes, "FLAG");
}

void CodeWriter::addGlobalStructSize(int32_t bytes) {
    if (isVirtualModul() || !globalStructMode_) {
        return;
    }
    int32_t& offset = globalStructOffset();
    lastMemberOffset_ = offset;
    grow(offset, bytes, "GLOBAL_ of " + globalStructName_);
}

int32_t CodeWriter::takeMemberOffset() {
    return std::exchange(lastMemberOffset_, -1);
}

std::string CodeWriter::takeGlobalMember() {
    return std::exchange(lastGlobalMember_, std::string());
}

int32_t CodeWriter::imageLength(int32_t offset) const {
    // The checksum lies at its own aligned place and ends the struct: with AL 4 the alignment
    // members put it on 2 modulo 4, so that no padding of the compiler follows it.
    const int32_t checksumEnd = alignDataOffset(offset, 2, format_.dataAlignment) + 2;
    return format_.dataAlignment == 4 ? alignDataOffset(checksumEnd, 4, 4) : checksumEnd;
}

// --- Member lines ----------------------------------------------------------------------------------

bool CodeWriter::addImageMember(std::string& image, std::string_view line) {
    // A virtual module stands beside the model's instances and owns no byte of any image.
    if (isVirtualModul()) {
        return false;
    }
    if (globalStructMode_) {
        globalStructPart() += line;
        return false;
    }
    if (emitDefinitions_) {
        image += line;
        return true;
    }
    return false;
}

bool CodeWriter::addParamMember(std::string_view line) {
    return addImageMember(sections_.paramStruct, line);
}

bool CodeWriter::addSystemMember(std::string_view line) {
    return addImageMember(sections_.systemStruct, line);
}

bool CodeWriter::addProcMemberPlain(std::string_view line) {
    return addImageMember(sections_.localProcs, line);
}

bool CodeWriter::addProcMember(std::string_view line) {
    return addImageMember(sections_.procStruct, line);
}

void CodeWriter::addGlobalStructMember(std::string_view line) {
    if (!isVirtualModul()) {
        globalStructPart() += line;
    }
}

void CodeWriter::addMeasuredDataLine(std::string_view text) {
    sections_.measuredStruct += "\r\n\t";
    sections_.measuredStruct += text;
}

void CodeWriter::addBinFlag(std::string_view name) {
    if (!name.empty()) {
        sections_.measuredStruct += "\tunsigned char\t_" + std::string(name) + ";\r\n";
    }
}

void CodeWriter::addKaliMember(std::string_view name) {
    if (!name.empty()) {
        sections_.calibrationStruct += "\tKali\t_" + std::string(name) + ";\r\n";
    }
}

// --- Declarations ----------------------------------------------------------------------------------

std::string CodeWriter::memberName(Image image, std::string_view name) const {
    if (image == Image::procPlain) {
        return std::string(name);
    }
    if (inIndependent_) {
        // Inside an independent module the element's own path stands in front of its names.
        if (!element_) {
            return std::string(name);
        }
        const std::size_t global = element_->address.find("__Global");
        if (global == std::string::npos || global == 0) {
            return std::string(name);
        }
        return withoutAll(name, element_->address.substr(0, global) + "_");
    }
    if (globalStructMode_ && !globalStructName_.empty()) {
        return withoutAll(name, globalStructName_ + "_");
    }
    return std::string(name);
}

int32_t CodeWriter::placeMember(Image image, std::string_view name, std::string_view type, int32_t size,
                                int32_t count) {
    int32_t offset = 0;
    switch (image) {
    case Image::param:
        offset = alignParamOffset(size);
        break;
    case Image::proc:
    case Image::procPlain:
        offset = alignProcOffset(size);
        break;
    case Image::system:
        offset = alignSystemOffset(size);
        break;
    case Image::flag:
        offset = alignFlagOffset(size);
        break;
    case Image::localFlag:
    case Image::io:
        offset = alignGlobalStructOffset(size);
        break;
    }
    // The offset comment leads the line; the image's array appender writes the rest of it, so that
    // a member line has one form wherever it is written.
    const std::string comment = offsetComment(offset);
    const int32_t bytes = count * size;
    declaredInImage_ = false;
    switch (image) {
    case Image::param:
        declaredInImage_ = addParamMember(comment);
        addParamArray(type, name, count);
        addParamSize(bytes);
        break;
    case Image::proc:
        declaredInImage_ = addProcMember(comment);
        addProcArray(type, name, count);
        addProcSize(bytes);
        break;
    case Image::procPlain:
        declaredInImage_ = addProcMemberPlain(comment);
        addProcArrayPlain(type, name, count);
        addProcSize(bytes);
        break;
    case Image::system:
        declaredInImage_ = addSystemMember(comment);
        addSystemArray(type, name, count);
        addSystemSize(bytes);
        break;
    case Image::flag:
        declaredInImage_ = addFlagMember(comment);
        addFlagArray(type, name, count);
        if (declaredInImage_) {
            lastFlagMember_.emplace(name, offset);
        }
        addFlagSize(bytes);
        break;
    case Image::localFlag:
        addLocalFlagMember(comment);
        addLocalFlagArray(type, name, count);
        addGlobalStructSize(bytes);
        break;
    case Image::io:
        addGlobalStructMember(comment);
        addGlobalStructArray(type, name, count);
        addGlobalStructSize(bytes);
        break;
    }
    return offset;
}

int32_t CodeWriter::declareChecked(Image image, std::string_view name, std::string_view type, int32_t size,
                                   int32_t count, int32_t length) {
    // A virtual module has no member, no byte and no listing line in any image.
    if (name.empty() || isVirtualModul()) {
        return 0;
    }
    count = std::max(count, 1);
    int32_t offset = 0;
    const bool unused = image != Image::procPlain && inIndependent_ && element_ && !element_->used;
    lastGlobalMember_.clear();
    declaredInImage_ = false;
    if (!unused) {
        const std::string member = memberName(image, name);
        if (inIndependent_ && globalStructMode_ && !isVirtualModul()) {
            lastGlobalMember_ = member;
        }
        offset = placeMember(image, member, type, size, count);
    }
    // IO members have no flat image: a second line would only name the member twice in its struct.
    if (inIndependent_ && format_.flatCopies && image != Image::io) {
        const bool mode = std::exchange(globalStructMode_, false);
        offset = placeMember(image, name, type, size, count);
        globalStructMode_ = mode;
    }
    std::string* listing = nullptr;
    switch (image) {
    case Image::param:
        listing = &listings_->params;
        break;
    case Image::proc:
    case Image::procPlain:
        listing = &listings_->procs;
        break;
    case Image::system:
        listing = &listings_->system;
        break;
    case Image::flag:
        listing = &listings_->flags;
        break;
    case Image::localFlag:
    case Image::io:
        break;
    }
    if (listing) {
        *listing += '\t';
        *listing += name;
        *listing += listingLine(offset, length);
    }
    return offset;
}

int32_t CodeWriter::declareMember(Image image, std::string_view name, int16_t typeCode, int32_t count) {
    // The listing gives the bytes the member takes, all its entries for an array.
    const int32_t size = typeSize(typeCode);
    return declareChecked(image, name, typeText(typeCode), size, count, size * std::max(count, int32_t{1}));
}

int32_t CodeWriter::declareString(Image image, std::string_view name) {
    const int32_t charSize = format_.wideStrings ? 2 : 1;
    // The member takes what its declaration takes, so that the offsets that follow are the ones
    // the target's compiler gives, also for a length that is no whole number of characters.
    return declareChecked(image, name, stringType, charSize, stringLength_ / charSize, stringLength_);
}

int32_t CodeWriter::declareParam(std::string_view name, int16_t typeCode, int32_t count) {
    return declareMember(Image::param, name, typeCode, count);
}

int32_t CodeWriter::declareParamString(std::string_view name) {
    return declareString(Image::param, name);
}

int32_t CodeWriter::declareProc(std::string_view name, int16_t typeCode, int32_t count) {
    return declareMember(Image::proc, name, typeCode, count);
}

int32_t CodeWriter::declareProcString(std::string_view name) {
    return declareString(Image::proc, name);
}

int32_t CodeWriter::declareProcPlain(std::string_view name, int16_t typeCode, int32_t count) {
    return declareMember(Image::procPlain, name, typeCode, count);
}

int32_t CodeWriter::declareSystem(std::string_view name, int16_t typeCode, int32_t count) {
    return declareMember(Image::system, name, typeCode, count);
}

int32_t CodeWriter::declareSystemString(std::string_view name) {
    return declareString(Image::system, name);
}

int32_t CodeWriter::declareFlag(std::string_view name, int16_t typeCode, int32_t count) {
    return declareMember(Image::flag, name, typeCode, count);
}

int32_t CodeWriter::declareFlagString(std::string_view name) {
    return declareString(Image::flag, name);
}

void CodeWriter::declareLocalFlag(std::string_view name, int16_t typeCode, int32_t count) {
    declareMember(Image::localFlag, name, typeCode, count);
}

void CodeWriter::declareLocalFlagString(std::string_view name) {
    declareString(Image::localFlag, name);
}

void CodeWriter::declareIoMember(std::string_view name, int16_t typeCode, int32_t count) {
    declareMember(Image::io, name, typeCode, count);
}

// --- memio.dok -------------------------------------------------------------------------------------

std::string CodeWriter::listingLine(int32_t offset, int32_t length) const {
    std::string line = platform::formatC("\t%d\t%d\t%d\t", static_cast<int>(element_ ? element_->index : 0),
                                         static_cast<int>(offset), static_cast<int>(length));
    if (element_) {
        line += element_->description;
        line += '\t';
        line += element_->summary;
    }
    line += "\r\n";
    return line;
}

std::string CodeWriter::bitListingLine(int32_t offset, int32_t bit) const {
    std::string line = platform::formatC("\t%d\t%d\tBit %d\t", static_cast<int>(element_ ? element_->index : 0),
                                         static_cast<int>(offset), static_cast<int>(bit));
    if (element_) {
        line += element_->docDescription;
        line += '\t';
        line += element_->summary;
    }
    line += "\r\n";
    return line;
}

// --- The images' ends ------------------------------------------------------------------------------

void CodeWriter::writeImageSizes() {
    // The ends belong to the images, not to the module emitted last.
    setCurrentModul(nullptr, false);
    element_.reset();
    placement_ = 0;
    globalStructMode_ = false;
    emitDefinitions_ = true;

    writeSourceH(platform::formatC("#define NUM_IO_BYTES\t%d\r\n", static_cast<int>(ioImageSize())));
    writeSourceH(platform::formatC("#define NUM_FLAGCOM_BYTES\t%d\r\n", static_cast<int>(flagImageSize())));
    if (tree_) {
        if (const std::optional<std::string> ctrId = tree_->exportCtrId()) {
            writeSourceH("#define CTRID\t" + *ctrId + "\r\n");
        }
    }
}

void CodeWriter::alignImageEnds() {
    // With AL 4 the parameter and process images end on a multiple of 4 behind their checksums,
    // and the controller is told how many filler bytes that took.
    parAlignCorr_ = 0;
    procAlignCorr_ = 0;
    if (format_.dataAlignment == 4) {
        for (const bool parameters : {true, false}) {
            int32_t& offset = parameters ? paramOffset_ : systemOffset_;
            const auto declare = [&](std::string_view name, int16_t type) {
                return parameters ? declareParam(name, type, 1) : declareSystem(name, type, 1);
            };
            if (offset % 2 != 0) {
                declare("dummychar", charType);
                parAlignCorr_ = static_cast<int16_t>(parAlignCorr_ + (parameters ? 1 : 0));
            }
            if (offset % 4 == 0) {
                declare("dummyshort", shortType);
                parAlignCorr_ = static_cast<int16_t>(parAlignCorr_ + (parameters ? 2 : 0));
            }
        }
        const auto procFiller = [this](std::string_view member, int32_t bytes) {
            addProcMemberPlain(std::string(member) + platform::formatC("\t\t//%d %Xh\r\n",
                                                                       static_cast<int>(procOffset_),
                                                                       static_cast<unsigned>(procOffset_)));
            grow(procOffset_, bytes, "QL_PROC");
            procAlignCorr_ = static_cast<int16_t>(procAlignCorr_ + bytes);
        };
        // As with the parameters: the checksum behind the fillers ends the image on a multiple of
        // 4, where the compiler would otherwise pad behind it and the image's last two bytes would
        // not be the checksum.
        if (procOffset_ % 2 != 0) {
            procFiller("\tchar\tdummychar;", 1);
        }
        if (procOffset_ % 4 == 0) {
            procFiller("\tshort\tdummyshort;", 2);
        }
    }
    // The initial values name both corrections whatever the alignment.
    addOrReplaceDefine("PAR_ALIGN_CORR", std::to_string(parAlignCorr_));
    addOrReplaceDefine("PROC_ALIGN_CORR", std::to_string(procAlignCorr_));
}

void CodeWriter::writeImageStructs() {
    ImageEnds ends;
    ends.paramLength = paramImageSize();
    ends.procLength = procImageSize();
    ends.paramChecksum = declareParam("checksum", shortType, 1);
    addParamMember("} PARAM; /* For assign PARAM */\r\n\r\n");
    sections_.localFlags += "} FLAG; /* For assign Flag */\r\n\r\n";
    addProcMemberPlain("\r\n");
    ends.procChecksum = declareProcPlain("checksum", shortType, 1);
    addProcMemberPlain("} QL_PROC; /* For assign type PROC */\r\n\r\n");
    ends.systemChecksum = declareSystem("checksum", shortType, 1);
    addSystemMember("} SYSTEM; /* For assign type SYS */\r\n\r\n");
    for (const std::string* text : {&sections_.paramStruct, &sections_.flagStruct, &sections_.localFlags,
                                    &sections_.procStruct, &sections_.localProcs, &sections_.systemStruct}) {
        writeSourceH(*text);
    }
    writeSourceH(layoutChecks(ends));
}

std::string CodeWriter::layoutChecks(const ImageEnds& ends) const {
    // The controller's compiler lays the images out as the offsets were counted; the check is for
    // every other one (a simulation built on a PC), whose error then names the image.
    std::string text = "#ifndef ___CTR___\r\n#include <stddef.h>\r\n";
    const auto check = [&text](std::string_view image, std::string_view member, int32_t offset) {
        text += platform::formatC(
            "typedef char %s_is_not_laid_out_as_struct_lst_says[offsetof(%s, %s) == %d ? 1 : -1];\r\n",
            std::string(image).c_str(), std::string(image).c_str(), std::string(member).c_str(),
            static_cast<int>(offset));
    };
    check("PARAM", "checksum", ends.paramChecksum);
    if (lastFlagMember_) {
        check("FLAG", lastFlagMember_->first, lastFlagMember_->second);
    }
    check("QL_PROC", "checksum", ends.procChecksum);
    check("SYSTEM", "checksum", ends.systemChecksum);
    // The main program takes an image's checksum from its last two bytes of the length it is given.
    const auto length = [&text](std::string_view image, int32_t bytes) {
        text += platform::formatC("typedef char %s_is_not_as_long_as_struct_lst_says[sizeof(%s) == %d ? 1 : -1];\r\n",
                                  std::string(image).c_str(), std::string(image).c_str(), static_cast<int>(bytes));
    };
    length("PARAM", ends.paramLength);
    length("QL_PROC", ends.procLength);
    text += "#endif\r\n\r\n";
    return text;
}
