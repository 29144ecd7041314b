// The string, time and date elements in the controller export. The three share one course: their
// CONST_ define, a record (CEStr, CETim, CEDat) linked to the module's previous record, a 12- or
// 24-byte binary description cached by its bytes, the initial value, the assign's data and rows,
// the element-index row, and the members and initialisers in the module's structure. They differ
// in their value, their block's kind field and standard text, and the texts of their record.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/codegen/OptionHeader.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/elements/ElementRecords.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/TimeTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr int32_t noDefine = static_cast<int32_t>(0x80000001u);
constexpr int assignStringTooShort = 12;

enum class TextKind { string, time, date };

using Block = ConstantBlock;

// The text as a C string literal: a quote or backslash would end or change it, a control character
// may not stand in it (a line break ends it), and "??" followed by another character is a trigraph
// in C99. Octal escapes take three digits, so that a digit after one stays a character of its own.
std::string cStringLiteral(std::string_view text) {
    std::string literal = "\"";
    char previous = '\0';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            literal += escaped;
        } else if (c == '?' && previous == '?') {
            literal += "\\?";
        } else {
            literal += c;
        }
        previous = c;
    }
    return literal + "\"";
}

struct KindTexts {
    const char* recordType;
    const char* typeTag;
    // The value part's address form: "&" for time and date, none for strings.
    const char* amp;
    const char* relativeCast;
    const char* valueMember;
    uint8_t valueKind;
};

const KindTexts& textsOf(TextKind kind) {
    static constexpr KindTexts string{"CEStr", "ETYPE_STR", "", "QL_char", "\t\tQL_char QL_MRAM *", 5};
    // Times and dates are the images' 4-byte members.
    static constexpr KindTexts time{"CETim", "ETYPE_TIM", "&", "void", "\t\tIMG_long QL_MRAM *", 6};
    static constexpr KindTexts date{"CEDat", "ETYPE_DAT", "&", "void", "\t\tIMG_long QL_MRAM *", 6};
    static_assert(std::string_view(time.valueMember).substr(2, imageLongType.size()) == imageLongType);
    return kind == TextKind::string ? string : kind == TextKind::time ? time : date;
}

// What each of the three puts into the common course.
struct KindValues {
    TextKind kind;
    // The define's value of a constant.
    std::string constValue;
    // The initial value of the memory images.
    std::string initValue;
    // The block's kind field: the low byte of MaxChar, the time's mode, the date's mode.
    uint16_t kindField = 0;
    // The standard text's index in the target's and the documentation's tables.
    std::function<std::pair<uint32_t, uint32_t>(CodeWriter&)> stdTextIndex;
};

// The record's value part with its address as "NULL": the record then names no value in memory.
// The cast of an absolute address stays; a relative one is an offset under its cast, which goes.
std::string withoutAddress(const std::string& cast, bool relative) {
    return (relative ? std::string() : cast) + "NULL};\r\n";
}

void writeTextKindConst(Element& element, const KindValues& values, CodeWriter* writer, std::string& buffer,
                        int globalData, int instanceIndex) {
    const SystemSettings& settings = systemSettings();
    const KindTexts& texts = textsOf(values.kind);
    Assign* assign = element.getAssign();
    ElementDef* definition = element.getDefinition();
    const std::string& name = element.getDisplayName();
    const int16_t type = assign ? assign->getType() : int16_t{-1};
    Modul* modul = writer->getCurrentModul();

    CodeWriter::DeclaredElement declared;
    beginElementConstants(*writer, element, declared);

    if (type == 25) {
        const std::string constName = "CONST_" + (definition ? definition->ownerDefName : std::string()) + "_" + name;
        element.setCAccessText(constName);
        if (defineList().empty() || Define::getValue(constName) == noDefine) {
            addDefine(Define(constName, values.constValue, "", false));
        }
    }
    buffer.clear();
    if (!assign || !kindHasRecord(type)) {
        writer->setCurElement(nullptr);
        return;
    }
    if (values.kind == TextKind::string) {
        // The member holds MaxChar characters and the terminator, in whole 16-bit words.
        const int32_t maxChar = static_cast<EStr&>(element).getMaxChar();
        int32_t length = maxChar + 1 + ((maxChar + 1) % 2);
        if (settings.unicode == 1) {
            length *= 2;
        }
        writer->setStringLength(length);
    }
    const bool accessible = !modul || modul->isElemAccessible(name, 0);
    const bool needed = element.needsConstant(false) != 0;
    const std::string cName = element.getCName(writer);
    const std::string pointerCast = definition ? definition->getPointerCast() : std::string();
    const std::string constQualifier = definition ? definition->getConstQualifier() : std::string();
    const bool used = declared.used;
    const bool useFlag = settings.ukeOption != 0 && used;
    const bool independent = modul && modul->isInIndependent();
    const bool array = definition && definition->arraySize > 1;
    std::string record;
    std::string secondRecord;
    std::string valuePart;

    if (accessible) {
        int32_t blockIndex = 0;
        if (needed) {
            const bool longForm = settings.ulong4Offsets != 0;
            const bool withTexts = element.needsTexts() != 0;
            const uint32_t nameIndex = settings.ceOption == 3 ? writer->addCtrText(std::string_view(name)) : 0;
            const uint32_t descIndex =
                withTexts && element.needsUseFlag(0x200) ? writer->addCtrTextW(element.getDesc()) : 0;
            const uint32_t infoIndex = withTexts ? writer->getCtrText(element.getInfo()) : 0;
            const uint32_t docName = writer->addDocText(std::string_view(name));
            const uint32_t docDesc = writer->addDocTextW(element.getDesc());
            const uint32_t docInfo = writer->addDocTextW(element.getInfo());
            const auto [stdIndex, docStdIndex] = values.stdTextIndex(*writer);
            const auto build = [&](bool bigEndian, uint32_t nameAt, uint32_t descAt, uint32_t infoAt, uint32_t stdAt) {
                Block block(bigEndian);
                block.put16(static_cast<uint16_t>(type));
                if (longForm) {
                    block.put16(0);
                    block.put32(nameAt);
                    block.put32(descAt);
                    block.put32(infoAt);
                } else {
                    block.put16(nameAt);
                    block.put16(descAt);
                    block.put16(infoAt);
                }
                if (values.kind == TextKind::time) {
                    block.put16(values.kindField);
                } else {
                    block.put8(values.kindField);
                    block.put8(0);
                }
                if (longForm) {
                    block.put16(0);
                    block.put32(stdAt);
                } else {
                    block.put16(stdAt);
                }
                return block.bytes();
            };
            const std::string target = build(writer->format().bigEndian, nameIndex, descIndex, infoIndex, stdIndex);
            BinDataCache* cache = writer->binDataCache();
            const int32_t cached = cache ? cache->find(target) : BinDataCache::notFound;
            if (cached != BinDataCache::notFound) {
                blockIndex = cached;
            } else {
                blockIndex = writer->writeCtrBinData(target);
                writer->writeDocBinData(build(false, docName, docDesc, docInfo, docStdIndex));
                if (blockIndex != 0 && cache) {
                    cache->add(blockIndex, target);
                }
            }
            ModulStatistics& statistics = writer->statistics();
            values.kind == TextKind::string ? statistics.countEStr()
            : values.kind == TextKind::time ? statistics.countETim()
                                            : statistics.countEDat();
        }
        assign->setBinDataIndex(blockIndex);
        const std::string elIdxText =
            settings.elementIndexMode >= 0 ? platform::formatC(", %d", element.getElIdx()) : std::string();
        element.setCAccessText(platform::formatC("%s.%s", assign->getOriginExpr(), cName.c_str()));
        if (independent) {
            element.setGlobalPathText(independentGlobalPath(*modul, cName, name, *assign, *writer));
        }
        if (!addImageInit(*writer, type, values.initValue, name, assign->isCommunicated())) {
            switch (type) {
            case 31:
                // The real-time clock's time and date start from their standard values; a string has none.
                if (values.kind != TextKind::string) {
                    writer->addFlagInit(values.initValue, name, assign->isCommunicated());
                }
                break;
            default:
                break;
            }
        }
        const std::string link = writer->lastElementRecord;
        const auto head = [&](const char* suffix) {
            return platform::formatC("%s %s QL_MROM %s%s = {{%s,KSML_BIN_DATA(void, %d), (CElement QL_MROM *)%s%s}, ",
                                     constQualifier.c_str(), texts.recordType, cName.c_str(), suffix, texts.typeTag,
                                     blockIndex, link.c_str(), elIdxText.c_str());
        };
        valuePart = platform::formatC("%s%s((%s).%s)};\r\n", pointerCast.c_str(), texts.amp, assign->getMemKeyword(),
                                      cName.c_str());
        if (independent) {
            const std::string globalValue = platform::formatC("%s%s(%s)};\r\n", pointerCast.c_str(), texts.amp,
                                                              element.getGlobalPathText().c_str());
            if (useFlag) {
                secondRecord = head("_") + globalValue;
            } else if (settings.ukeOption == 0) {
                valuePart = globalValue;
            }
        }
        // With global data the value part follows once the member's offset is known.
        record = head("");
        if (needed) {
            const bool noAddress = settings.embHmiRequired == 0 && settings.ceAccess == 0;
            if (globalData == 1) {
                writer->addEldefCode(record);
            } else {
                writer->addEldefCode(record + (noAddress ? withoutAddress(pointerCast, false) : valuePart));
            }
            if (useFlag && !secondRecord.empty()) {
                writer->addEldefCode(secondRecord);
            }
        }
    }

    // The data, the table row and the relative value part.
    std::string nameBuffer = cName;
    int32_t offset = -1;
    if (accessible) {
        assign->setValueKind(texts.valueKind);
        if (definition) {
            assign->allocData(writer, nameBuffer.c_str(), definition->getByteSize(), 0);
        }
        if (independent && values.kind != TextKind::string && used) {
            offset = element.getElemIndex();
            if (offset < 0) {
                offset = writer->takeMemberOffset();
                if (offset >= 0) {
                    element.setElemIndex(offset);
                }
            }
            const int32_t elIdx = element.getElIdx();
            if (offset >= 0 && elIdx > 0 && globalData == 1 && instanceIndex == 0) {
                elemIdxState().tables.addElement(writer->getGlobalStructName(), elIdx,
                                                 platform::formatC("\t{ (void QL_MRAM*)%d, 0x%x, 0x%x },\r\n", offset,
                                                                   static_cast<unsigned>(element.getPntTabSize()), 0u));
            }
            std::string address;
            const std::string access = modul->getGlobalAccessName();
            if (offset >= 0 && globalData == 1) {
                address = platform::formatC("(unsigned char QL_MRAM*)%d", offset);
            } else {
                address = "(unsigned char QL_MRAM*)&" + access + name + " ";
                nameBuffer = settings.ukeOption == 1 ? writer->getModulPath() + "_" + name : access + name;
            }
            if (CanOpenEntry* entry = assign->getCanOpenEntry()) {
                entry->dataExpr = address;
            }
        }
        const int16_t result = assign->writeTableRow(writer, nameBuffer.c_str(), 0, needed ? int16_t{1} : int16_t{0});
        if (globalData == 1 && result == 2) {
            errHandler().sendMessage("Assignstring", element.getErrorContext(), assignStringTooShort);
        } else {
            offset = element.getElemIndex();
            if (offset < 0) {
                offset = writer->takeMemberOffset();
                if (offset >= 0) {
                    element.setElemIndex(offset);
                }
            }
            const int32_t elIdx = element.getElIdx();
            if (offset >= 0 && elIdx > 0 && globalData == 1 && instanceIndex == 0) {
                const uint32_t mask = definition ? (element.getComTypeE() & 0xFF) : 0;
                elemIdxState().tables.addElement(writer->getGlobalStructName(), elIdx,
                                                 platform::formatC("\t{ (void QL_MRAM*)%d, 0x%x, 0x%x },\r\n", offset,
                                                                   static_cast<unsigned>(element.getPntTabSize()),
                                                                   mask));
            }
            if (offset >= 0 && globalData == 1 && needed) {
                const bool noAddress = settings.embHmiRequired == 0 && settings.ceAccess == 0;
                writer->addEldefCode(noAddress
                                         ? withoutAddress(pointerCast, true)
                                         : platform::formatC("(%s QL_MRAM*)%d};\r\n", texts.relativeCast, offset));
            }
        }
        if (globalData == 1 && needed && (result == 2 || offset < 0)) {
            // The head stands written: its value part is the absolute one.
            const bool noAddress = settings.embHmiRequired == 0 && settings.ceAccess == 0;
            writer->addEldefCode(noAddress ? withoutAddress(pointerCast, false) : valuePart);
        }
    }
    buffer = name;

    // The value member and its initialiser.
    const bool declares = writer->getEmitDefinitions();
    const bool withAmp = values.kind != TextKind::string && !array;
    if (assign->getKindName()) {
        if (declares) {
            writer->addElementDefs(std::string(texts.valueMember) + name + ";\r\n");
            if (useFlag) {
                writer->addElementDefs(std::string(texts.valueMember) + name + "_;\r\n");
            }
        }
        if (!accessible) {
            writer->addElementDefCode(platform::formatC("\t\t0,//%s\r\n", name.c_str()));
            element.setCVariable("");
        } else if (offset >= 0 && globalData == 1 && instanceIndex == 0) {
            element.setCVariable("unbestimmtAnz == 0");
            writer->addElementDefCode(platform::formatC("\t\t%s%d,\r\n", pointerCast.c_str(), offset));
        } else {
            std::string variable;
            if (settings.ukeOption == 0 && independent && used) {
                variable = element.getGlobalPathText();
            } else {
                variable = nameBuffer.find('[') != std::string::npos ? nameBuffer
                                                                     : assign->getOriginExpr() + ("." + nameBuffer);
            }
            element.setCVariable(variable);
            writer->addElementDefCode("\t\t" + std::string(withAmp ? "&" : "") + variable + ",\r\n");
            if (useFlag) {
                const std::string path = element.getGlobalPathText();
                const std::string none = values.kind != TextKind::string && array ? "0" : "NULL";
                writer->addElementDefCode("\t\t" + (path.empty() ? none : (withAmp ? "&" : "") + path) + ",\r\n");
            }
        }
        if (values.kind == TextKind::date) {
            writer->addElInitSeparator();
        }
    }

    // The record pointer.
    if (element.needsConstant(true) != 0) {
        RecordPointer record;
        record.recordType = texts.recordType;
        record.name = name;
        record.cName = cName;
        record.prefix = "";
        record.constQualifier = constQualifier;
        record.globalPath = element.getGlobalPathText();
        record.useFlag = useFlag;
        record.declares = declares;
        record.written = accessible && needed;
        if (!writeRecordPointer(*writer, record)) {
            writer->setCurElement(nullptr);
            return;
        }
        element.setCAddressText(element.getCAddress(writer));
        writer->lastElementRecord = element.getCAddressText();
    }
    writer->setCurElement(nullptr);
}

// The time and date elements' initial value: an array's entries converted from SV (each taking
// `value`, the standard text's, where SV cannot be read), else the value under the definition's C
// type.
std::string timeDateInit(TimeDateElement& element, int32_t value) {
    ElementDef* definition = element.getDefinition();
    if (definition && definition->arraySize > 1) {
        return element.arrayStartInit(value);
    }
    return platform::formatC("(%s)%ld", definition ? definition->getCType().c_str() : "long", static_cast<long>(value));
}

// A standard text of 1 to 29 characters goes to both tables; any other is replaced by `fallback`.
std::pair<uint32_t, uint32_t> timeDateTextIndex(CodeWriter& writer, const std::string& text, const char* fallback) {
    const std::string_view shown = !text.empty() && text.size() < 30 ? std::string_view(text) : fallback;
    const uint32_t target = writer.addCtrText(shown);
    return {target, writer.addDocText(shown)};
}

} // namespace

void EStr::writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int instanceIndex) {
    if (!writer) {
        return;
    }
    KindValues values;
    values.kind = TextKind::string;
    values.constValue = cStringLiteral(platform::utf16ToWindows1252(stdText_));
    values.initValue = platform::utf16ToWindows1252(getSvText());
    values.kindField = static_cast<uint16_t>(maxChar_ & 0xFF);
    values.stdTextIndex = [this](CodeWriter& w) -> std::pair<uint32_t, uint32_t> {
        if (stdText_.empty() || stdText_.size() > 99) {
            return {0, 0};
        }
        const uint32_t target = w.addCtrTextW(stdText_);
        return {target, w.addDocTextW(stdText_)};
    };
    writeTextKindConst(*this, values, writer, buffer, globalData, instanceIndex);
}

void ETim::writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int instanceIndex) {
    if (!writer) {
        return;
    }
    // A text the parser refuses leaves its no-value answer, which the constants then carry.
    int32_t value = -1;
    parseTimeText(getStdText(), 0, value);
    KindValues values;
    values.kind = TextKind::time;
    values.constValue = std::to_string(value);
    values.initValue = timeDateInit(*this, value);
    values.kindField = static_cast<uint16_t>(getTimeType());
    values.stdTextIndex = [this](CodeWriter& w) { return timeDateTextIndex(w, getStdText(), "00:00:00"); };
    writeTextKindConst(*this, values, writer, buffer, globalData, instanceIndex);
}

void EDat::writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int instanceIndex) {
    if (!writer) {
        return;
    }
    int32_t value = 0;
    parseDateText(getStdText(), value);
    KindValues values;
    values.kind = TextKind::date;
    values.constValue = std::to_string(value);
    values.initValue = timeDateInit(*this, value);
    values.kindField = mode_;
    values.stdTextIndex = [this](CodeWriter& w) { return timeDateTextIndex(w, getStdText(), "01.01.00"); };
    writeTextKindConst(*this, values, writer, buffer, globalData, instanceIndex);
}
