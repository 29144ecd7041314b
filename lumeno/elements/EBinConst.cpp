// The binary element in the controller export: the defines of constants, the first mailbox and the
// first event; its CEBin record linked to the module's previous record, with its selection list;
// its 20- or 32-byte binary description, cached by its bytes, with the selection and description
// texts of its template entered once per template; its initial value, its assign's rows and data,
// its element-index row, and its members and initialisers in the module's structure.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/codegen/OptionHeader.h"
#include "lumeno/codegen/VarPool.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ElementRecords.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <string>

namespace {

constexpr int32_t noDefine = static_cast<int32_t>(0x80000001u);
constexpr int assignStringTooShort = 12;

bool isDigitalIo(int16_t type) {
    return type == 6 || type == 7;
}

using Block = ConstantBlock;

// A start value under the element's C type: signed types of one and two bytes as signed numbers,
// every other as an unsigned one, as the image's bytes take it.
std::string startLiteral(const std::string& cType, bool shortSigned, uint32_t value) {
    return shortSigned ? platform::formatC("(%s)%ld", cType.c_str(), static_cast<long>(static_cast<int32_t>(value)))
                       : platform::formatC("(%s)%lu", cType.c_str(), static_cast<unsigned long>(value));
}

// The text indices that one description record carries.
struct BinRecordTexts {
    uint32_t name = 0;
    uint32_t desc = 0;
    uint32_t info = 0;
    uint32_t selection = 0;
    uint32_t description = 0;
};

// The address part of the value part, from its first "&" (from its start without one) up to the
// next ",", becomes "NULL": the record then names no value in memory.
std::string withoutAddress(const std::string& tail) {
    const std::size_t amp = tail.find('&');
    const std::size_t start = amp == std::string::npos ? 0 : amp;
    const std::size_t comma = tail.find(',', start);
    if (comma == std::string::npos) {
        return tail;
    }
    return tail.substr(0, start) + "NULL" + tail.substr(comma);
}

// The width of the first line of the template's selection texts in the controller's languages,
// negative when a written "\r" ends that line. The template's column fields are left as they were.
int32_t firstLineWidth(DBin& type) {
    const auto count = type.columnCount;
    const auto widths = type.columnWidths;
    const auto flags = type.columnFlags;
    type.columnCount = 0;
    type.columnWidths.fill(0);
    type.columnFlags.fill(0);
    type.computeCtrColumns();
    const int32_t width = type.columnFlags[0] != 0 ? -type.columnWidths[0] : type.columnWidths[0];
    type.columnCount = count;
    type.columnWidths = widths;
    type.columnFlags = flags;
    return width;
}

} // namespace

std::string EBin::arrayStartInit() const {
    const ElementDef* definition = getDefinition();
    const int arraySize = definition ? definition->arraySize : 1;
    std::u16string converted = getSvText();
    uint32_t last = 0;
    if (buildArrayInitializer(converted, last)) {
        return arrayInitOf(getSvText(), converted, arraySize, false, getByteSize(), isSigned() != 0);
    }
    // A text refused when the standard value was set: every entry takes the standard value, so
    // that the initialiser keeps one value per entry and no later value of the image moves.
    const bool shortSigned = isSigned() != 0 && (getByteSize() == 1 || getByteSize() == 2);
    return filledArrayInit(startLiteral(cTypeName(), shortSigned, stdValue_), arraySize);
}

void EBin::writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int arrayModule) {
    if (!writer) {
        return;
    }
    const SystemSettings& settings = systemSettings();
    Assign* assign = getAssign();
    ElementDef* definition = getDefinition();
    const std::string& name = getDisplayName();
    const int16_t type = assign ? assign->getType() : int16_t{-1};
    Modul* modul = writer->getCurrentModul();

    CodeWriter::DeclaredElement declared;
    beginElementConstants(*writer, *this, declared);

    if (type == 25) {
        const std::string constName = "CONST_" + (definition ? definition->ownerDefName : std::string()) + "_" + name;
        setCAccessText(constName);
        if (defineList().empty() || Define::getValue(constName) == noDefine) {
            addDefine(Define(constName, std::to_string(stdValue_), "", false));
        }
    }
    if (type == 27 || type == 28) {
        // The run-time has one mailbox and one event: the first element of each names it.
        const char* defineName = type == 27 ? "QL_MAIL" : "QL_EVENT";
        if (defineList().empty() || Define::getValue(defineName) == noDefine) {
            addDefine(Define(defineName, name, "", false));
            writer->addSemaphoreCode(name, platform::formatC("%lu", static_cast<unsigned long>(stdValue_)), type,
                                     modul ? modul->getCName() : std::string());
        }
        clearUseFlags();
    }
    buffer.clear();
    if (!assign || !kindHasRecord(type)) {
        writer->setCurElement(nullptr);
        return;
    }
    const bool digitalIo = isDigitalIo(type);
    if (digitalIo && modul && (modul->hasGlobalData() || modul->isUnderModulPointer()) && settings.eaiOption == 0) {
        writer->setCurElement(nullptr);
        return;
    }
    const bool accessible = !modul || modul->isElemAccessible(name, 0);
    const bool emitted = needsConstant(false) != 0;
    const bool used = declared.used;
    const bool useFlag = settings.ukeOption != 0 && used;
    const bool array = definition && definition->arraySize > 1;
    const int16_t byteSize = definition ? definition->getByteSize() : int16_t{0};
    const std::string cName = getCName(writer);
    const std::string pointerCast = definition ? definition->getPointerCast() : std::string();
    const std::string constQualifier = definition ? definition->getConstQualifier() : std::string();
    const char* prefix = digitalIo ? "_" : "";
    std::string tail;
    std::string secondHead;
    std::string secondTail;
    int32_t offset = -1;

    if (accessible) {
        int32_t blockIndex = 0;
        if (emitted) {
            blockIndex = writeBinaryBlock(*writer);
            writer->statistics().countEBin();
        } else {
            writer->statistics().countEBinNotEmitted();
        }
        if (emitted) {
            assign->setBinDataIndex(blockIndex);
        }

        // The selection list: one pool variable per 32 selections, up to the largest count any
        // element asks for, then none.
        std::string selections = " NULL";
        if (getEv() != 0 && settings.embHmiRequired == 1) {
            const int32_t size = Define::getValue("QL_SELMAXSIZE");
            const uint32_t used32 = entryCount() / 32;
            selections.clear();
            for (int32_t i = 0; size != noDefine && i < size; ++i) {
                if (i > 0) {
                    selections += ", ";
                }
                selections += static_cast<uint32_t>(i) <= used32 ? writer->typedVarPool().addressOf(4) : " NULL";
            }
        }
        const std::string elIdxText =
            settings.elementIndexMode >= 0 ? platform::formatC(", %d", getElIdx()) : std::string();
        if (modul && modul->isInIndependent() && !digitalIo) {
            setGlobalPathText(independentGlobalPath(*modul, cName, name, *assign, *writer));
        }

        // The initial value.
        std::string init;
        const std::string cType = definition ? definition->getCType() : std::string("unsigned char");
        if (array) {
            init = arrayStartInit();
        } else {
            init = startLiteral(cType, definition && definition->isSigned() && (byteSize == 1 || byteSize == 2),
                                stdValue_);
        }
        if (!addImageInit(*writer, type, init, name, assign->isCommunicated())) {
            switch (type) {
            case 26:
            case 27:
            case 28:
            case 29:
            case 30: {
                std::string noValue = "BNOVAL";
                if (array) {
                    std::u16string list = u"NOVALUE";
                    uint32_t last = 0;
                    buildArrayInitializer(list, last);
                    noValue = platform::utf16ToWindows1252(list);
                }
                writer->addFlagInit(noValue, name, assign->isCommunicated());
                break;
            }
            default:
                break;
            }
        }
        setCAccessText(digitalIo ? cName : platform::formatC("%s.%s", assign->getOriginExpr(), cName.c_str()));

        // The record in two pieces: the head now, the value part once the offset is known.
        if (emitted) {
            const std::string link = writer->lastElementRecord;
            const auto head = [&](const char* lead, const char* suffix) {
                return platform::formatC(
                    "%s CEBin QL_MROM %s%s%s = {{ETYPE_BIN,KSML_BIN_DATA(void, %d), (CElement QL_MROM *)%s%s}, ",
                    constQualifier.c_str(), lead, cName.c_str(), suffix, blockIndex, link.c_str(), elIdxText.c_str());
            };
            if (digitalIo) {
                tail = platform::formatC("%s&(%s->act), %d, %s};\r\n", pointerCast.c_str(), cName.c_str(), byteSize,
                                         selections.c_str());
            } else {
                tail = platform::formatC("%s&((%s).%s), %d, %s};\r\n", pointerCast.c_str(), assign->getMemKeyword(),
                                         cName.c_str(), byteSize, selections.c_str());
                if (modul && modul->isInIndependent()) {
                    const std::string globalTail =
                        platform::formatC("%s&(%s), %d, %s};\r\n", pointerCast.c_str(), getGlobalPathText().c_str(),
                                          byteSize, selections.c_str());
                    if (useFlag) {
                        secondHead = head("", "_");
                        secondTail = globalTail;
                    } else if (settings.ukeOption == 0) {
                        tail = globalTail;
                    }
                }
            }
            writer->addEldefCode(head(prefix, ""));
        }

        // The data, the table rows and the relative value part.
        if (definition) {
            assign->allocData(writer, cName.c_str(), byteSize, definition->isSigned());
        }
        const int16_t result = assign->writeTableRow(writer, cName.c_str(), 0, emitted ? int16_t{1} : int16_t{0});
        // A digital IO element whose assign names no channel got no row of its table, so no define
        // of its name points into the table: its record has no value to point at.
        if (digitalIo && assign->getDefineName().empty()) {
            tail = platform::formatC("%sNULL, %d, %s};\r\n", pointerCast.c_str(), byteSize, selections.c_str());
        }
        if (result == 2) {
            errHandler().sendMessage("Assignstring", getErrorContext(), assignStringTooShort);
        } else {
            offset = getElemIndex();
            if (offset < 0) {
                offset = writer->takeMemberOffset();
                if (offset >= 0) {
                    setElemIndex(offset);
                }
            }
            if (globalData == 1 && arrayModule == 0 && offset >= 0) {
                if (getElIdx() > 0) {
                    const uint32_t mask = getComTypeE() & 0xFF;
                    elemIdxState().tables.addElement(writer->getGlobalStructName(), getElIdx(),
                                                     platform::formatC("\t{ (void QL_MRAM*)%d, 0x%x, 0x%x },\r\n",
                                                                       offset, static_cast<unsigned>(getPntTabSize()),
                                                                       mask));
                }
                tail = platform::formatC("(void QL_MRAM*)%d, %d, %s};\r\n", offset, byteSize, selections.c_str());
            }
        }
        if (emitted) {
            writer->addEldefCode(settings.embHmiRequired == 0 && settings.ceAccess == 0 ? withoutAddress(tail) : tail);
            if (useFlag && !secondHead.empty()) {
                writer->addEldefCode(secondHead);
                writer->addEldefCode(secondTail);
            }
        }
    }
    buffer = name;
    if (definition && definition->isRemanent() && accessible) {
        writer->addRemanentFlag(getCAddress(writer), pointerCast, byteSize);
    }

    // The value member and its initialiser.
    const bool declares = writer->getEmitDefinitions();
    const bool relative = offset >= 0 && globalData == 1;
    if (assign->getKindName()) {
        if (declares) {
            const bool isSigned = definition && definition->isSigned();
            // A wider value is the image's 4-byte member, which the pointer must match.
            const std::string sizeType = byteSize == 1   ? std::string(isSigned ? "signed char" : "unsigned char")
                                         : byteSize == 2 ? std::string(isSigned ? "short" : "unsigned short")
                                                         : std::string(isSigned ? imageLongType : imageULongType);
            const std::string member = "\t\t" + sizeType + " QL_MRAM *" + name;
            writer->addElementDefs(member + ";\r\n");
            if (useFlag) {
                writer->addElementDefs(member + "_;\r\n");
            }
        }
        if (!accessible) {
            writer->addElementDefCode(platform::formatC("\t\t0,//%s\r\n", name.c_str()));
            setCVariable("");
        } else if (relative && arrayModule == 0) {
            setCVariable("unbestimmtAnz == 0");
            writer->addElementDefCode(platform::formatC("\t\t%s%d,\r\n", pointerCast.c_str(), offset));
        } else if (!relative) {
            std::string variable;
            if (settings.ukeOption == 0 && modul && modul->isInIndependent() && used) {
                variable = getGlobalPathText();
            } else {
                variable = cName.find('[') != std::string::npos ? cName : assign->getOriginExpr() + ("." + cName);
            }
            setCVariable(variable);
            writer->addElementDefCode("\t\t" + std::string(array ? "" : "&") + variable + ",\r\n");
            if (useFlag) {
                const std::string path = getGlobalPathText();
                writer->addElementDefCode(
                    "\t\t" + (path.empty() ? std::string(array ? "0" : "NULL") : std::string(array ? "" : "&") + path) +
                    ",\r\n");
            }
        }
    }
    if (digitalIo) {
        const char* io = type == 6 ? "DI" : "DO";
        if (declares) {
            writer->addElementDefs(platform::formatC("\t\tIO_const E_%s QL_MIO *%s;\r\n", io, name.c_str()));
        }
        if (!accessible) {
            writer->addElementDefCode(platform::formatC("\t\t0,//%s\r\n", name.c_str()));
            setCVariable("");
        } else if (relative && arrayModule == 0) {
            setCVariable(std::string("unbestimmtAnz == 0, ") + io);
            writer->addElementDefCode(platform::formatC("\t\t(IO_const E_%s QL_MIO *)%d,\r\n", io, offset));
        } else if (!relative) {
            // Without a channel the element got no row, and no define of its name points into its table.
            const std::string variable = assign->getDefineName().empty() ? std::string("NULL") : cName;
            setCVariable(variable);
            writer->addElementDefCode("\t\t" + variable + ",\r\n");
        }
    }

    // The record pointer.
    if (needsConstant(true) != 0) {
        RecordPointer record;
        record.recordType = "CEBin";
        record.name = name;
        record.cName = cName;
        record.prefix = prefix;
        record.constQualifier = constQualifier;
        record.globalPath = getGlobalPathText();
        record.useFlag = useFlag;
        record.declares = declares;
        record.written = accessible && emitted;
        if (!writeRecordPointer(*writer, record)) {
            writer->setCurElement(nullptr);
            return;
        }
        setCAddressText(getCAddress(writer));
        writer->lastElementRecord = getCAddressText();
    }
    writer->setCurElement(nullptr);
}

int32_t EBin::writeBinaryBlock(CodeWriter& writer) {
    const SystemSettings& settings = systemSettings();
    const int16_t type = getAssign()->getType();
    const bool longForm = settings.ulong4Offsets != 0;
    const bool texts = needsTexts() != 0 && type != 22;
    const std::string& name = getDisplayName();
    BinRecordTexts target;
    BinRecordTexts doc;
    doc.name = writer.addDocText(std::string_view(name));
    target.name = settings.ceOption == 3 ? writer.addCtrText(std::string_view(name)) : 0;
    target.desc = texts && needsUseFlag(0x200) ? writer.addCtrTextW(getDesc()) : 0;
    doc.desc = writer.addDocTextW(getDesc());
    target.info = texts ? writer.getCtrText(getInfo()) : 0;
    doc.info = writer.addDocTextW(getInfo());

    // The template's texts go to the tables once, by the first element whose gate is open; until
    // then each element enters them again.
    const bool gate = texts && needsUseFlag(0x100);
    if (type_ && type_->generated == 0) {
        const auto count = static_cast<int16_t>(type_->entryCount());
        uint32_t firstSelection = 0;
        uint32_t firstDocSelection = 0;
        uint32_t firstDescription = 0;
        uint32_t firstDocDescription = 0;
        for (int16_t n = 0; n < count; ++n) {
            const std::u16string key = type_->getSelTxt(n);
            const uint32_t ctrIndex = gate ? writer.addCtrTextArray(key) : 0;
            const uint32_t docIndex = writer.addDocTextArray(key);
            if (n == 0) {
                firstSelection = ctrIndex;
                firstDocSelection = docIndex;
            }
        }
        for (int16_t n = 0; n < count; ++n) {
            const std::u16string key = type_->getDescTxt(n);
            const uint32_t docIndex = writer.addDocTextArray(key);
            const uint32_t ctrIndex = writer.findCtrText(key);
            if (n == 0) {
                firstDocDescription = docIndex;
                firstDescription = ctrIndex;
            }
        }
        type_->generatedNumbers = {static_cast<int16_t>(firstSelection), static_cast<int16_t>(firstDescription),
                                   static_cast<int16_t>(firstDocSelection), static_cast<int16_t>(firstDocDescription)};
        if (gate) {
            type_->generated = 1;
        }
    }
    if (type_) {
        const auto kept = [this](std::size_t k) { return static_cast<uint16_t>(type_->generatedNumbers[k]); };
        target.selection = gate ? kept(0) : 0;
        target.description = gate ? kept(1) : 0;
        doc.selection = kept(2);
        doc.description = kept(3);
    }

    const int32_t lineWidth = type_ && !longForm ? firstLineWidth(*type_) : 0;
    const auto build = [&](bool bigEndian, const BinRecordTexts& indices) {
        Block block(bigEndian);
        block.put16(0);
        block.put16(static_cast<uint16_t>(type));
        for (const uint32_t index :
             {indices.name, indices.desc, indices.info, uint32_t{0}, indices.selection, indices.description}) {
            longForm ? block.put32(index) : block.put16(index);
        }
        block.put8(static_cast<uint32_t>(numSel_));
        block.put8(stdValue_);
        block.put8(static_cast<uint32_t>(lineWidth));
        block.put8(0);
        return block.bytes();
    };
    const std::string record = build(writer.format().bigEndian, target);
    BinDataCache* cache = blockTakesRowNumber(type) ? nullptr : writer.binDataCache();
    if (cache) {
        if (const int32_t cached = cache->find(record); cached != BinDataCache::notFound) {
            return cached;
        }
    }
    const int32_t index = writer.writeCtrBinData(record);
    writer.writeDocBinData(build(false, doc));
    if (index != 0 && cache) {
        cache->add(index, record);
    }
    return index;
}
