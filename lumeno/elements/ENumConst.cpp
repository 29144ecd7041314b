// The numeric element in the controller export: its CENum record linked to the module's previous
// record, its binary description (cached by its bytes), its initial value, its assign's rows and
// data, its element-index row, and its members and initialisers in the module's structure.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/codegen/ElemIdxState.h"
#include "lumeno/codegen/OptionHeader.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/ElementRecords.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Stands for "no such define" when a result of Define::getValue is compared. It is -2147483647,
// one above the smallest 32-bit number, so a define that really had this value would count as
// absent.
constexpr int32_t noDefine = static_cast<int32_t>(0x80000001u);
constexpr int assignStringTooShort = 12;
// Goes into the binary description where a value is a plain number and refers to no other element.
constexpr uint16_t noReference = 0xFFFF;

// The four IO kinds. writeCConst gives their record a "_" prefix, points it at the "act" field of
// the C name and declares a QL_MIO member. The ioMembers table there lists the same four numbers,
// so a new kind has to go into both.
bool isIoType(int16_t type) {
    return type == 8 || type == 9 || type == 10 || type == 21;
}

using Block = ConstantBlock;

// Narrows to single precision first, so a double element (forced type 7) also fills just 4 bytes
// of the block. For example, 1.5 becomes 0x3FC00000. The copy through memcpy reads the bits
// without breaking the aliasing rules.
uint32_t floatBits(double x) {
    const auto single = static_cast<float>(x);
    uint32_t bits = 0;
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

int32_t truncated(double x) {
    // Converting a double outside the 32-bit range to int32_t is undefined in C++, so such values
    // are pinned first: 1e10 gives INT32_MAX and -1e10 gives INT32_MIN. The self-comparison
    // catches NaN, which is not below 0 and therefore ends as INT32_MAX.
    if (!(x == x) || x >= 2147483648.0 || x < -2147483648.0) {
        return x < 0 ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(x);
}

// The text from the first "&" (from the start when there is none) up to the next "," becomes
// "NULL", wherever that text occurs: the record then names no value address.
std::string withoutAddress(const std::string& valuePart) {
    // "(long *)&((p).x), 4};" becomes "(long *)NULL, 4};", keeping the cast. A value part holding
    // a bare offset has no "&", so its cast goes too: "(void QL_MRAM*)64, 4};" becomes "NULL,
    // 4};".
    const std::size_t amp = valuePart.find('&');
    const std::size_t start = amp == std::string::npos ? 0 : amp;
    const std::size_t comma = valuePart.find(',', start);
    const std::string address = valuePart.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Searching for an empty text matches at every position without moving on, so the loop below
    // would not end.
    if (address.empty()) {
        return valuePart;
    }
    std::string result;
    std::size_t at = 0;
    for (std::size_t found; (found = valuePart.find(address, at)) != std::string::npos; at = found + address.size()) {
        result += valuePart.substr(at, found - at) + "NULL";
    }
    return result + valuePart.substr(at);
}

} // namespace

// Builds the initialiser of an array element from its standard value text. buildArrayInitializer
// converts the copy in place and tells whether it could; the original text is handed on beside the
// converted one.
std::string ENum::arrayStartInit() const {
    const ElementDef* definition = getDefinition();
    const int arraySize = definition ? definition->arraySize : 1;
    std::u16string converted = getSvText();
    double last = 0.0;
    if (buildArrayInitializer(converted, last)) {
        return arrayInitOf(getSvText(), converted, arraySize, isFloatType(), getByteSize(), isSigned() != 0);
    }
    // A text that names another element's value, or one refused when the standard value was set:
    // every entry takes the standard value, so that the initialiser keeps one value per entry and
    // no later value of the image moves.
    const std::string cType = definition ? definition->getCType() : std::string("long");
    // A float standard value is written as it stands, an integer one in controller units, just as
    // for a single value.
    return filledArrayInit("(" + cType + ")" + literalFor(isFloatType() ? stdValue_ : toControllerUnits(stdValue_)),
                           arraySize);
}

// Writes the element in a fixed order: defines, record head, data and table row, value part,
// structure member, record pointer. The head comes before the offset is known, and the later steps
// reuse the texts and the offset set by the earlier ones. `buffer` ends as the display name if the
// element's kind has a record, and empty if it leaves early; without a writer it is not touched.
void ENum::writeCConst(CodeWriter* writer, std::string& buffer, int globalData, int instanceIndex) {
    if (!writer) {
        return;
    }
    const SystemSettings& settings = systemSettings();
    Assign* assign = getAssign();
    ElementDef* definition = getDefinition();
    const std::string& name = getDisplayName();
    // Without an assign the type is -1, which matches none of the kinds tested below.
    const int16_t type = assign ? assign->getType() : int16_t{-1};
    Modul* modul = writer->getCurrentModul();

    CodeWriter::DeclaredElement declared;
    // Fills `declared`, whose `used` flag later decides about the second record and member. From
    // here on, each way out resets the writer's current element.
    beginElementConstants(*writer, *this, declared);

    // Version elements take their standard value from the version defines, unscaled.
    bool versionElement = false;
    if (!defineList().empty()) {
        static constexpr const char* versions[][2] = {{"VersSoft", "VERS_SOFT"},
                                                      {"VersPar", "VERS_PARAM"},
                                                      {"VersKali", "VERS_KALI"},
                                                      {"VersSys", "VERS_SYSTEM"}};
        for (const auto& version : versions) {
            if (name == version[0]) {
                // The define's value replaces stdValue_ in the element itself, so the initial
                // value and the binary description both see it. versionElement then tells them not
                // to scale it. If the define is absent, the configured standard value and its
                // scaling stay.
                const int32_t value = Define::getValue(version[1]);
                if (value != noDefine) {
                    stdValue_ = value;
                    versionElement = true;
                }
            }
        }
    }
    const int16_t forced = getForcedType();
    const double scaledDefault = versionElement ? stdValue_ : toControllerUnits(stdValue_);

    // A constant becomes a define: owner "Motor" and name "Max" give CONST_Motor_Max. It is added
    // just once, since a later pass finds it through Define::getValue. Floats are written
    // unscaled, integers in controller units and cut to whole numbers.
    if (type == 25) {
        const std::string constName = "CONST_" + (definition ? definition->ownerDefName : std::string()) + "_" + name;
        setCAccessText(constName);
        const std::string value = isFloatType() ? literalFor(stdValue_) : std::to_string(truncated(scaledDefault));
        if (defineList().empty() || Define::getValue(constName) == noDefine) {
            addDefine(Define(constName, value, "", false));
        }
    }
    // Cleared only after the define is handled, so a kind without a record still gets its define
    // but reports no name to the caller.
    buffer.clear();
    if (!assign || !kindHasRecord(type)) {
        writer->setCurElement(nullptr);
        return;
    }
    const bool io = isIoType(type);
    // With eaiOption 0, IO elements of a module that has global data or sits under a module
    // pointer get no record, member or pointer.
    if (modul && (modul->hasGlobalData() || modul->isUnderModulPointer()) && settings.eaiOption == 0 && io) {
        writer->setCurElement(nullptr);
        return;
    }
    const bool accessible = !modul || modul->isElemAccessible(name, 0);
    const bool needed = needsConstant(false) != 0;
    const std::string cName = getCName(writer);
    const std::string pointerCast = definition ? definition->getPointerCast() : std::string();
    const std::string constQualifier = definition ? definition->getConstQualifier() : std::string();
    int32_t sizeCode = 0;
    if (definition) {
        // The size field also carries the type: 20 for float and 24 for double when forced,
        // otherwise the byte size. A minus sign marks an unsigned definition, so an unsigned
        // 2-byte value gives -2. Without a definition it stays 0.
        sizeCode = forced == 6 ? 20 : forced == 7 ? 24 : definition->getByteSize();
        if (!definition->isSigned()) {
            sizeCode = -sizeCode;
        }
    }
    const bool used = declared.used;
    // Turns on the doubled output: a second record and a second member, both with "_" after the
    // name, which point at the global path.
    const bool useFlag = settings.ukeOption != 0 && used;
    std::string head;
    std::string valuePart;
    std::string secondHead;
    std::string secondValue;

    if (accessible) {
        // Step 5: the binary description, shared by identical blocks.
        int32_t blockIndex = 0;
        // An element that needs no record gets index 0 in its assign and writes no block, yet
        // still runs through data, table row and member below.
        if (needed) {
            blockIndex = writeNumericBlock(*writer, versionElement);
            writer->statistics().countENum();
        }
        assign->setBinDataIndex(blockIndex);
        // A negative mode leaves the index field out of the record altogether instead of writing a
        // 0.
        const std::string elIdxText =
            settings.elementIndexMode >= 0 ? platform::formatC(", %d", getElIdx()) : std::string();
        // Stored in the element because the record, the member and the record pointer below all
        // read it back through getGlobalPathText.
        if (modul && modul->isInIndependent() && !io) {
            setGlobalPathText(independentGlobalPath(*modul, cName, name, *assign, *writer));
        }
        // Step 8: the initial value.
        std::string init;
        if (definition && definition->arraySize > 1) {
            init = arrayStartInit();
        } else if (isFloatType()) {
            init = literalFor(stdValue_);
        } else {
            // The "%.0f" prints a whole number with no decimal point, so a start value of 25 of
            // type long becomes "(long)25". A version element skips startValueToWrite, as its
            // number is not scaled.
            init = platform::formatC("(%s)%.0f", definition ? definition->getCType().c_str() : "long",
                                     versionElement ? stdValue_ : startValueToWrite(stdValue_));
        }
        // When the image takes no initial value for this element, the five kinds 26 to 30 get a
        // LNOVAL flag entry in its place; other kinds get nothing.
        if (!addImageInit(*writer, type, init, name, assign->isCommunicated())) {
            switch (type) {
            case 26:
            case 27:
            case 28:
            case 29:
            case 30:
                writer->addFlagInit("LNOVAL", name, assign->isCommunicated());
                break;
            default:
                break;
            }
        }
        setCAccessText(io ? cName : platform::formatC("%s.%s", assign->getOriginExpr(), cName.c_str()));
        // The record in two pieces: the head now, the value part once the offset is known.
        const std::string link = writer->lastElementRecord;
        if (io) {
            // The leading "_" keeps the record's name apart from the C name, which the value part
            // uses as the IO object itself.
            head = platform::formatC(
                "%s CENum QL_MROM _%s = {{ETYPE_NUM,KSML_BIN_DATA(void, %d), (CElement QL_MROM *)%s%s}, ",
                constQualifier.c_str(), cName.c_str(), blockIndex, link.c_str(), elIdxText.c_str());
            valuePart = platform::formatC("%s&(%s->act), %d};\r\n", pointerCast.c_str(), cName.c_str(), sizeCode);
        } else {
            head = platform::formatC(
                "%s CENum QL_MROM %s = {{ETYPE_NUM,KSML_BIN_DATA(void, %d), (CElement QL_MROM *)%s%s}, ",
                constQualifier.c_str(), cName.c_str(), blockIndex, link.c_str(), elIdxText.c_str());
            valuePart = platform::formatC("%s&((%s).%s), %d};\r\n", pointerCast.c_str(), assign->getMemKeyword(),
                                          cName.c_str(), sizeCode);
            // In an independent module the value lives under the global path. With ukeOption 0 the
            // record points there directly. With the option set, the first record keeps the local
            // address, and a used element gets a second record for the global one.
            if (modul && modul->isInIndependent()) {
                const std::string path = getGlobalPathText();
                const std::string globalValue =
                    platform::formatC("%s&(%s), %d};\r\n", pointerCast.c_str(), path.c_str(), sizeCode);
                if (useFlag) {
                    secondHead = platform::formatC(
                        "%s CENum QL_MROM %s_ = {{ETYPE_NUM,KSML_BIN_DATA(void, %d), (CElement QL_MROM *)%s%s}, ",
                        constQualifier.c_str(), cName.c_str(), blockIndex, link.c_str(), elIdxText.c_str());
                    secondValue = globalValue;
                } else if (settings.ukeOption == 0) {
                    valuePart = globalValue;
                }
            }
        }
        // This leaves an initialiser open in the output; the value part sent further down closes
        // it. Other code sent to addEldefCode between the two would land inside the record.
        if (needed) {
            writer->addEldefCode(head);
        }
    }

    // Steps 10 and 11: the data, the table row and the relative value part.
    int32_t offset = -1;
    if (accessible) {
        if (definition) {
            assign->setValueKind(4);
            // The storage is requested before the table row is written, under the same C name.
            assign->allocData(writer, cName.c_str(), definition->getByteSize(), definition->isSigned());
        }
        const int16_t result = assign->writeTableRow(writer, cName.c_str(), static_cast<int16_t>(getDecimals()),
                                                     needed ? int16_t{1} : int16_t{0});
        // An IO element whose assign names no channel got no row of its table, so no define of its
        // name points into the table: its record has no value to point at.
        if (io && assign->getDefineName().empty()) {
            valuePart = platform::formatC("%sNULL, %d};\r\n", pointerCast.c_str(), sizeCode);
        }
        // Result 2 reports the assign string as too short. No offset is taken then, but the record
        // is still completed below, since its head may already be in the output.
        if (result == 2) {
            errHandler().sendMessage("Assignstring", getErrorContext(), assignStringTooShort);
        } else {
            // An offset the element already holds is reused, so a repeated pass does not take
            // another one from the writer. A negative answer is not stored, which leaves the
            // element free to ask again.
            offset = getElemIndex();
            if (offset < 0) {
                offset = writer->takeMemberOffset();
                if (offset >= 0) {
                    setElemIndex(offset);
                }
            }
            const int32_t elIdx = getElIdx();
            // Only the first instance in a global data structure adds a row here, so further
            // instances do not repeat it. An element index of 0 or below gets no row.
            if (offset >= 0 && elIdx > 0 && globalData == 1 && instanceIndex == 0) {
                const uint32_t mask = definition ? (getComTypeE() & 0xFF) : 0;
                elemIdxState().tables.addElement(writer->getGlobalStructName(), elIdx,
                                                 platform::formatC("\t{ (void QL_MRAM*)%d, 0x%x, 0x%x },\r\n", offset,
                                                                   static_cast<unsigned>(getPntTabSize()), mask));
            }
            // In global data the record holds the plain offset instead of an address: offset 64
            // with size code -2 gives "(void QL_MRAM*)64, -2};". This also replaces the NULL set
            // above for an IO element without a channel.
            if (offset >= 0 && globalData == 1) {
                valuePart = platform::formatC("(void QL_MRAM*)%d, %d};\r\n", offset, sizeCode);
            }
        }
        if (needed) {
            writer->addEldefCode(settings.embHmiRequired == 0 && settings.ceAccess == 0 ? withoutAddress(valuePart)
                                                                                        : valuePart);
            if (!secondHead.empty()) {
                writer->addEldefCode(secondHead);
                writer->addEldefCode(secondValue);
            }
        }
    }
    // Set for an inaccessible element too, because its member is still written below.
    buffer = name;

    // Step 13: the value member and its initialiser.
    const bool declares = writer->getEmitDefinitions();
    const bool array = definition && definition->arraySize > 1;
    // Only an assign with a kind name gets a value member. The declaration depends on
    // getEmitDefinitions, while the initialiser is written either way.
    if (assign->getKindName()) {
        if (declares) {
            std::string memberType;
            // A forced float or double fixes the member type whatever the byte size says. Without
            // a definition the member is a signed 4-byte value.
            if (forced == 6 || forced == 7) {
                memberType = forced == 6 ? "float" : "double";
            } else {
                const int16_t size = definition ? definition->getByteSize() : 4;
                const bool isUnsigned = definition && !definition->isSigned();
                // A wider value is the image's 4-byte member, which the pointer must match.
                memberType = size == 1   ? std::string(isUnsigned ? "unsigned char" : "signed char")
                             : size == 2 ? std::string(isUnsigned ? "unsigned short" : "short")
                                         : std::string(isUnsigned ? imageULongType : imageLongType);
            }
            writer->addElementDefs(platform::formatC("\t\t%s QL_MRAM *%s;\r\n", memberType.c_str(), name.c_str()));
            if (useFlag) {
                writer->addElementDefs(platform::formatC("\t\t%s QL_MRAM *%s_;\r\n", memberType.c_str(), name.c_str()));
            }
        }
        // The member of an element the module cannot reach is still declared, so it gets a 0, with
        // the name kept as a trailing comment, and no C variable.
        if (!accessible) {
            writer->addElementDefCode(platform::formatC("\t\t0,//%s\r\n", name.c_str()));
            setCVariable("");
        } else if (offset >= 0 && globalData == 1 && instanceIndex == 0) {
            setCVariable("unbestimmtAnz == 0");
            writer->addElementDefCode(platform::formatC("\t\t%s%d,\r\n", pointerCast.c_str(), offset));
        } else if (settings.ukeOption == 0 && modul && modul->isInIndependent() && !used) {
            // Nothing of this target uses an unused element of an independent module, and its
            // image of this target holds no member of that name to point at.
            writer->addElementDefCode(platform::formatC("\t\t0,//%s\r\n", name.c_str()));
            setCVariable("");
        } else {
            std::string variable;
            // A used element of an independent module is reached through its global path when no
            // second member is written for that path.
            if (settings.ukeOption == 0 && modul && modul->isInIndependent() && used) {
                variable = getGlobalPathText();
            } else {
                // A C name with an index in brackets is taken as a complete expression; any other
                // is put behind the origin, so "p" and "x" give "p.x".
                variable = cName.find('[') != std::string::npos ? cName : assign->getOriginExpr() + ("." + cName);
            }
            setCVariable(variable);
            // An array name already turns into a pointer to its first entry, so only a single
            // value needs the "&".
            writer->addElementDefCode("\t\t" + std::string(array ? "" : "&") + variable + ",\r\n");
            if (useFlag) {
                const std::string path = getGlobalPathText();
                // This fills the second "_" member. With no global path it gets an empty pointer.
                writer->addElementDefCode(
                    "\t\t" + (path.empty() ? std::string(array ? "0" : "NULL") : std::string(array ? "" : "&") + path) +
                    ",\r\n");
            }
        }
    }
    // The IO members.
    static constexpr struct {
        int16_t type;
        const char* member;
        const char* variable;
    } ioMembers[] = {{8, "E_AI", ", AI"}, {9, "E_AO", ", AO"}, {21, "E_TIM", ", tim"}, {10, "E_CNT", ", cnt"}};
    for (const auto& member : ioMembers) {
        if (member.type != type) {
            continue;
        }
        if (declares) {
            writer->addElementDefs(platform::formatC("\t\t%s QL_MIO *%s;\r\n", member.member, name.c_str()));
        }
        if (!accessible) {
            writer->addElementDefCode(platform::formatC("\t\t0,//%s\r\n", name.c_str()));
            setCVariable("");
        } else if (offset >= 0 && globalData == 1) {
            setCVariable(std::string("unbestimmtAnz == 0") + member.variable);
            writer->addElementDefCode(platform::formatC("\t\t(%s QL_MIO *)%d,\r\n", member.member, offset));
        } else {
            // Without a channel the element got no row, and no define of its name points into its table.
            const std::string variable =
                type == 10 && assign->getChannel() >= 0
                    ? platform::formatC("&tab_e_cnt[%d]", static_cast<int>(assign->getChannel()))
                : assign->getDefineName().empty() ? std::string("NULL")
                                                  : cName;
            setCVariable(variable);
            writer->addElementDefCode("\t\t" + variable + ",\r\n");
        }
    }

    // Step 14: the record pointer.
    if (needsConstant(true) != 0) {
        RecordPointer record;
        record.recordType = "CENum";
        record.name = name;
        record.cName = cName;
        record.prefix = io ? "_" : "";
        record.constQualifier = constQualifier;
        record.globalPath = getGlobalPathText();
        record.useFlag = useFlag;
        record.declares = declares;
        record.written = accessible && needed;
        // Leaving here keeps lastElementRecord as it was, so the next element links past this one.
        if (!writeRecordPointer(*writer, record)) {
            writer->setCurElement(nullptr);
            return;
        }
        setCAddressText(getCAddress(writer));
        // Makes this record the link target for the next element.
        writer->lastElementRecord = getCAddressText();
    }
    writer->setCurElement(nullptr);
}

// Registers the texts, builds the block for the controller and returns its index. Texts and
// references come before the cache lookup because their indices are part of the bytes compared.
int32_t ENum::writeNumericBlock(CodeWriter& writer, bool versionElement) {
    const SystemSettings& settings = systemSettings();
    const bool longForm = settings.ulong4Offsets != 0;
    const bool texts = needsTexts() != 0;
    const std::string& name = getDisplayName();
    const std::u16string& desc = getDesc();
    const std::u16string& info = getInfo();
    const std::u16string unit = unit_;
    // Index 0 stands for a text the controller does not get. The documentation texts are
    // registered regardless of these options.
    const uint32_t nameIndex = settings.ceOption == 3 ? writer.addCtrText(std::string_view(name)) : 0;
    const uint32_t descIndex = texts && needsUseFlag(0x200) ? writer.addCtrTextW(desc) : 0;
    const uint32_t infoIndex = texts ? writer.getCtrText(info) : 0;
    const uint32_t unitIndex = texts && needsUseFlag(0x400) ? writer.addCtrTextW(unit) : 0;
    const uint32_t docName = writer.addDocText(std::string_view(name));
    const uint32_t docDesc = writer.addDocTextW(desc);
    const uint32_t docInfo = writer.addDocTextW(info);
    const uint32_t docUnit = writer.addDocTextW(unit);

    const int16_t forced = getForcedType();
    // Float and double values are stored as unscaled float bits; the rest become controller units,
    // cut to 32 bits, unless `scaled` is false, as for a version element.
    const auto value = [&](double x, bool scaled) -> uint32_t {
        if (forced == 6 || forced == 7) {
            return floatBits(x);
        }
        return static_cast<uint32_t>(truncated(scaled ? toControllerUnits(x) : x));
    };
    const uint32_t standard = value(stdValue_, !versionElement);
    const uint32_t low = value(low_, true);
    const uint32_t high = value(high_, true);
    // Packs three things into one word: decimals in the low four bits, digits above them, and
    // 0x1000 for a negative lower limit. Five digits, two decimals and a low of -10 give 0x1052.
    const uint32_t formatWord = static_cast<uint32_t>(digits_ * 16 + getDecimals() + (low_ < 0 ? 0x1000 : 0));
    // Entries in braces are evaluated from left to right, which fixes the order in which the
    // references enter the element table.
    const uint16_t references[] = {reference(writer, platform::utf16ToWindows1252(getSvText()), ",//Stdval\r\n"),
                                   reference(writer, getHvText(), ",//Highval\r\n"),
                                   reference(writer, getLvText(), ",//Lowval\r\n")};
    const auto step = static_cast<uint16_t>(static_cast<int16_t>(truncated(toControllerUnits(step_))));
    // Both blocks share this layout, so target and documentation differ only in byte order and
    // text indices. It takes 36 bytes with 16-bit text indices and 44 with 32-bit ones.
    const auto build = [&](bool bigEndian, const uint32_t(&textIndices)[4]) {
        Block block(bigEndian);
        block.put16(0);
        block.put16(static_cast<uint16_t>(getAssign()->getType()));
        for (const uint32_t index : textIndices) {
            longForm ? block.put32(index) : block.put16(index);
        }
        block.put32(standard);
        block.put32(low);
        block.put32(high);
        block.put16(formatWord);
        // Standard value, high value, low value are looked up in that order, but stored
        // standard, low, high.
        block.put16(references[0]);
        block.put16(references[2]);
        block.put16(references[1]);
        block.put16(step);
        block.put16(0);
        return block.bytes();
    };
    const uint32_t targetTexts[4] = {nameIndex, descIndex, infoIndex, unitIndex};
    const uint32_t docTexts[4] = {docName, docDesc, docInfo, docUnit};
    const std::string target = build(writer.format().bigEndian, targetTexts);
    // Kinds whose block takes a row number go without the cache: they are neither looked up nor
    // added, and each gets a block of its own.
    BinDataCache* cache = blockTakesRowNumber(getAssignType()) ? nullptr : writer.binDataCache();
    if (cache) {
        if (const int32_t cached = cache->find(target); cached != BinDataCache::notFound) {
            return cached;
        }
    }
    const int32_t index = writer.writeCtrBinData(target);
    // The documentation block is written only together with a new target block; a cache hit skips
    // both.
    writer.writeDocBinData(build(false, docTexts));
    // Index 0 is not remembered, so the same bytes are written again next time.
    if (index != 0 && cache) {
        cache->add(index, target);
    }
    return index;
}

// Turns a text such as "$Speed" into the element table index of the element "Speed". Text without
// the "$", a name that is not found and an owner of state machine type 1 all give noReference.
uint16_t ENum::reference(CodeWriter& writer, const std::string& text, const char* comment) {
    Modul* modul = writer.getCurrentModul();
    if (!modul || text.empty() || text[0] != '$') {
        return noReference;
    }
    const std::string target = text.substr(1);
    Modul* owner = nullptr;
    Element* referenced = modul->findElementRefIndexed(target, &owner, getErrorContext());
    if (!referenced || modul->getRefOwnerSmType(target) == 1) {
        return noReference;
    }
    const std::string path = owner && owner->getDisplayName() != "Root" ? owner->getCName() : std::string("Root");
    // The index goes in and comes back through the pointer, and is stored in the referenced
    // element for the next lookup.
    int16_t tableIndex = referenced->getTableIndex();
    const int16_t index = writer.addElementTableEntry(referenced->getCAddressAt(path) + comment, &tableIndex);
    referenced->setTableIndex(tableIndex);
    return static_cast<uint16_t>(index);
}
