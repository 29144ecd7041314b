// What the assigns write of their element into the controller export: the rows of the IO tables
// with their defines, IO positions and memory-map lines, the object-dictionary rows, and the
// element's value in the memory image of its kind.

#include "fundel/Fundel.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/PreserveTables.h"
#include "lumeno/elements/AssignFields.h"
#include "lumeno/elements/AssignKinds.h"
#include "lumeno/elements/CanOpenEntry.h"
#include "lumeno/elements/Device.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/run/SystemSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Means that nothing went wrong, not that a row exists: skipped rows and the empty base version
// return it too.
constexpr int16_t rowWritten = 0;
// Returned after beginIoRow has run, so the old place is already cleared and, in global-struct
// mode, the member is declared. The tables themselves are untouched.
constexpr int16_t notOnController = 1;
// The assign string has fewer commas than its row needs; no row text has been added at that point.
constexpr int16_t tooFewFields = 2;
// Reported when the mode holds neither UP nor DOWN; the row is written all the same.
constexpr int timerWithoutDirection = 74;
constexpr int timerRateZero = 57;

// The fields of an assign string as strtok finds them: runs of separators count as one, so an
// empty field does not count; a field missing at the end reads "0". Each field may have its own
// separators (the timer's last field keeps its decimal point).
class Fields {
public:
    Fields(const std::string& text, const std::vector<std::string_view>& separators)
        : fields_(splitFields(text, separators)) {}
    // Field n, counting from 1.
    std::string operator[](std::size_t n) const { return n - 1 < fields_.size() ? fields_[n - 1] : "0"; }
    // Tells a missing field from one that holds "0", which operator[] cannot do; the timer needs
    // this to choose its default rate. For n = 0 the subtraction wraps to a huge index, so field 0
    // counts as missing.
    bool has(std::size_t n) const { return n - 1 < fields_.size(); }

private:
    std::vector<std::string> fields_;
};

// Counts commas in the raw text, so empty fields count here although Fields drops them. "a,,b,,c"
// passes a minimum of 4 but yields three fields, and fields 4 and up then read "0".
bool enoughCommas(const std::string& text, std::ptrdiff_t minimum) {
    return std::count(text.begin(), text.end(), ',') >= minimum;
}

// May be null. Each user picks its own fallback: the ea option reads 1, the eai option off, the
// block size 0, and the embedded display counts as required.
const SystemSettings* settings() {
    return systemSettingsIfAny();
}

int32_t eaSetting() {
    return settings() ? settings()->eaOption : 1;
}

bool eaiSetting() {
    return settings() && settings()->eaiOption != 0;
}

// The common tests before a row: nothing for a virtual module, without a module or in a module
// pointer; in global-struct mode the element's member is declared first.
bool skipsRow(CodeWriter& writer, const char* name, int16_t typeCode) {
    if (writer.isVirtualModul()) {
        return true;
    }
    Modul* modul = writer.getCurrentModul();
    if (!modul || modul->smType == 3) {
        return true;
    }
    if (writer.getGlobalStructMode()) {
        writer.declareIoMember(name, typeCode, 1);
        const ModulDef* definition = modul->getDefinition();
        // A single-instance module is served by the member just declared and gets no row, unless
        // the eai option is on. The declaration therefore has to come before this test.
        if (definition && definition->getSingleInstance() == 1 && !eaiSetting()) {
            return true;
        }
    }
    return false;
}

// Brings its own leading comma, so callers append it straight after a field: ", &_x" for an
// element x, or ", NULL".
std::string addressPart(const char* name, int16_t addressFlag) {
    return eaSetting() != 0 && addressFlag != 0 ? std::string(", &_") + name : ", NULL";
}

// Uses the same test as allocCalibration, getCalibration() > 0; keep the two in step, or the row
// would name a member that was never added. The trailing comma and blank belong to the result, as
// the next field follows directly.
std::string calibrationPart(const Assign& assign, const char* name) {
    if (assign.getCalibration() <= 0) {
        return ", NULL, ";
    }
    const bool embeddedDisplay = !settings() || settings()->embHmiRequired != 0;
    return std::string(embeddedDisplay ? ", &(kaliEd._" : ", &(kali->_") + name + "), ";
}

// The field as a number when it is one and nothing else.
std::optional<int32_t> plainNumber(const std::string& field) {
    // from_chars skips no blanks and accepts no plus sign, so "12" gives 12 while " 12", "0x10",
    // "PORT" and an empty field give nothing. Negative and overflowing numbers are refused as
    // well.
    int32_t value = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || stop != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The line break is essential: without it the next row would become part of this // comment in the
// generated source.
std::string rowEnd(const char* name) {
    return std::string("// Element ") + name + "\r\n";
}

std::string scaled(const Fields& fields, std::size_t n, int16_t decimals, const std::string& context) {
    const std::string field = fields[n];
    return scaleCalibValue(field.c_str(), decimals, context);
}

} // namespace

// --- The base and the CANopen row ------------------------------------------------------------------

int16_t Assign::writeTableRow(CodeWriter*, const char*, int16_t, int16_t) {
    return rowWritten;
}

void Assign::allocData(CodeWriter*, const char*, int16_t, int16_t) {}

void Assign::clearImagePlace() {
    // -1 stands for no row; finishIoRow replaces it with the row's index.
    tableIndex_ = -1;
    // The define of the row named a row of the tables that were laid out then.
    defineName_.clear();
    setImagePlaced(false);
}

bool Assign::beginIoRow(CodeWriter* writer, const char* name, int16_t typeCode) {
    // A row or a place of an earlier export is not one of this export's tables.
    clearImagePlace();
    // The place is cleared even for a null writer or a skipped row. The null test must come first,
    // because skipsRow takes a reference.
    return writer && !skipsRow(*writer, name, typeCode);
}

// Takes ownership and destroys any earlier entry. Passing null switches the object-dictionary row
// off, as writeCanOpenRow then does nothing.
void Assign::setCanOpenEntry(std::unique_ptr<CanOpenEntry> entry) {
    canOpen_ = std::move(entry);
}

// The decimals are ignored and usage, the callers' address flag, is reduced to zero or not zero.
// The result is 0 with or without an entry.
int16_t Assign::writeCanOpenRow(CodeWriter* writer, const char* name, int16_t, int16_t usage) {
    if (canOpen_ && writer) {
        canOpen_->writeCanOpenRow(*writer, name, static_cast<int16_t>(getBinDataIndex()), usage != 0, getOriginExpr(),
                                  getContextPath());
    }
    return rowWritten;
}

int16_t APar::writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) {
    return writeCanOpenRow(writer, name, decimals, addressFlag);
}
int16_t ASys::writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) {
    return writeCanOpenRow(writer, name, decimals, addressFlag);
}
int16_t AProc::writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) {
    return writeCanOpenRow(writer, name, decimals, addressFlag);
}
// Also serves the ten kinds derived from AFlag; getOriginExpr is virtual, so a subclass could
// supply its own expression without a new body here.
int16_t AFlag::writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) {
    return writeCanOpenRow(writer, name, decimals, addressFlag);
}

// --- IO rows ---------------------------------------------------------------------------------------

std::string Assign::channelText(CodeWriter& writer, const std::string& field, int32_t& channel) {
    // A gamma channel is replaced by a row of the gamma table, and its numeric channel is 0 so
    // that it cannot raise the channel maximum.
    if (isInGamma()) {
        channel = 0;
        return "QL_GAMMA + " + std::to_string(writer.ioTables().addGammaRow(field));
    }
    channel = std::atoi(field.c_str());
    const int32_t blockSize = settings() ? settings()->ioBlockSize : 0;
    if (blockSize < 1) {
        return field;
    }
    const Modul* modul = writer.getCurrentModul();
    const int32_t ctrId = modul ? std::atoi(modul->ctrId.c_str()) : 0;
    // The block of the controller is added to the channel. With block size 16, controller id "2"
    // and field "5" the product is 32: the text becomes "5+32" and channel 37. The product has to
    // fit 16 bits.
    const auto product = static_cast<int16_t>(blockSize * ctrId);
    channel += product;
    return field + "+" + std::to_string(product);
}

void Assign::finishIoRow(CodeWriter& writer, const IoRow& row) {
    IoTables& tables = writer.ioTables();
    IoTables::Rows& table = tables[row.table];
    // The count before the increment is this row's index. The define, the binary data and
    // tableIndex_ must all use it, so ++table.count comes after them.
    const int32_t n = table.count;
    table.rows += row.text + rowEnd(row.name);
    table.defines += std::string("\t#define ") + row.name + "\t\t(&" + IoTables::tableName(row.table) + "[" +
                     std::to_string(n) + "])\r\n";
    setDefineName(row.name);
    if (getBinDataIndex() > 0) {
        writer.patchBinData(getBinDataIndex(), static_cast<int16_t>(n));
    }
    tableIndex_ = static_cast<int16_t>(n);
    setImagePlaced(true);
    ++table.count;
    const bool digital = row.table == IoTables::di || row.table == IoTables::dout;
    // For a row that is not digital both references bind to the output cursor, but they are then
    // neither used nor moved.
    int32_t& byte = row.table == IoTables::di ? tables.diByte : tables.doByte;
    int32_t& bit = row.table == IoTables::di ? tables.diBit : tables.doBit;
    // A copy, taken before the cursor moves on below; the row text built by the caller already
    // names this same position.
    const int32_t offset = digital ? byte : tables.ioByteOffset;
    tables.coverIoBytes(offset, digital ? 1 : row.size);
    setIoIndex(static_cast<int16_t>(offset));
    if (digital) {
        setIoBit(static_cast<int16_t>(bit));
        if (row.table == IoTables::di) {
            // Must run before the bit cursor advances, or after bit 7 the inversion would be
            // recorded for the following byte.
            tables.setDiInvertBit(byte, row.invertBit, row.inverted);
        } else {
            tables.setDoInvertBit(byte, row.invertBit, row.inverted);
        }
    }
    if (getProtocolMask() > 0) {
        // The 1 marks the IO image here; allocImage passes 3 for the process image and 2 for
        // flags.
        ProtConfEntry& entry = writer.protocolElements().add(getProtocolMask(), static_cast<uint16_t>(offset), 1,
                                                             static_cast<uint16_t>(row.size), row.name);
        entry.addressText = std::string("_") + row.name;
        if (digital) {
            entry.bitNumber = static_cast<int16_t>(bit);
        }
    }
    std::string& memio = row.table == IoTables::di     ? tables.memioDinText
                         : row.table == IoTables::dout ? tables.memioDoutText
                                                       : tables.memioIoText;
    memio += std::string("\t") + row.name +
             (digital ? writer.bitListingLine(byte, bit) : writer.listingLine(offset, row.size));
    if (digital) {
        // Eight bits fill a byte. Counting from byte 0, bit 0, the eighth row takes bit 7 and the
        // ninth starts byte 1 at bit 0.
        if (++bit > 7) {
            bit = 0;
            ++byte;
        }
    } else {
        tables.ioByteOffset += row.size;
    }
}

// Builds the row for analog inputs, analog outputs and counters. The text is composed from the
// current ioByteOffset first and finishIoRow called last, since that call advances the offset.
int16_t Assign::writeAnalogRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag,
                               AnalogKind kind) {
    // Indexed by kind, as is tablesOfKind below, so the enumerators must keep the order input,
    // output, counter.
    constexpr int16_t typeCodes[] = {2, 2, 4};
    if (!beginIoRow(writer, name, typeCodes[kind])) {
        return rowWritten;
    }
    if (!isOnController()) {
        return notOnController;
    }
    std::string text = getAssignString();
    // Guarantees only the leading fields. An analog input with five commas has at most six fields,
    // and fields 7 to 9 then read "0".
    if (!enoughCommas(text, kind == counter ? 4 : 5)) {
        return tooFewFields;
    }
    bool remanent = false;
    if (kind == counter) {
        const std::size_t lastComma = text.rfind(',');
        std::string last = text.substr(lastComma + 1);
        // find_first_not_of gives npos for a field of blanks only; std::min turns that into the
        // full length, leaving an empty string.
        last.erase(0, std::min(last.find_first_not_of(" \t"), last.size()));
        last.erase(last.find_last_not_of(" \t") + 1);
        if (last == "R" || last == "r") {
            remanent = true;
            // Removed so that the mark is not taken for a value: in "C,3,0,1,0,100,R" field 7 now
            // reads "0" instead of "R".
            text.erase(lastComma);
        }
    }
    const Fields fields(text, {","});
    IoTables& tables = writer->ioTables();
    int32_t channel = 0;
    std::string row = "\t{" + channelText(*writer, fields[1], channel);
    int32_t& maxChannel = kind == analogIn    ? tables.maxAinChannel
                          : kind == analogOut ? tables.maxAoutChannel
                                              : tables.maxCntChannel;
    // Compares the number, not the text, so the controller's block offset is included.
    maxChannel = std::max(maxChannel, channel);
    row += ", MEM_IO + " + std::to_string(tables.ioByteOffset);
    // Field 2 of the assign string does not enter this row.
    row += ", " + fields[3] + ", " + fields[4] + ", ";
    row += scaled(fields, 5, decimals, getContextPath()) + ", " + scaled(fields, 6, decimals, getContextPath());
    row += addressPart(name, addressFlag);
    row += calibrationPart(*this, name);
    const bool calibrated = getCalibration() > 0;
    if (kind == analogIn) {
        row += fields[7] + ", " + fields[8] + ", " + fields[9] + ", ";
        const Element* element = writer->getCurElement();
        double standard = element ? const_cast<Element*>(element)->getStdValue() : 0.0;
        // Scales to the fixed-point form of the row: 12.5 with two decimals becomes 1250. Digits
        // beyond that are cut towards zero, not rounded.
        for (int16_t i = 0; i < decimals; ++i) {
            standard *= 10.0;
        }
        row += std::to_string(static_cast<int64_t>(std::trunc(standard)));
        row += calibrated ? ",0,0,0xff}," : ",0,0,0x7f},";
    } else if (kind == analogOut) {
        row += fields[7];
        row += calibrated ? ",0,0,0xff}," : ",0,0,0x7f},";
    } else {
        // A counter row has one more zero than an analog output's and ends with the remanent flag.
        row += fields[7];
        row += calibrated ? ",0,0,0,0xff, " : ",0,0,0,0x7f, ";
        if (remanent) {
            tables.addRemanentCnt();
        }
        row += remanent ? "1}," : "0},";
    }
    constexpr IoTables::Table tablesOfKind[] = {IoTables::ai, IoTables::ao, IoTables::cnt};
    finishIoRow(*writer, {tablesOfKind[kind], name, row, kind == counter ? 4 : 2});
    return rowWritten;
}

int16_t AAin::writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) {
    return writeAnalogRow(writer, name, decimals, addressFlag, analogIn);
}
int16_t AAout::writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) {
    return writeAnalogRow(writer, name, decimals, addressFlag, analogOut);
}
int16_t ACnt::writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) {
    return writeAnalogRow(writer, name, decimals, addressFlag, counter);
}

int16_t ATim::writeTableRow(CodeWriter* writer, const char* name, int16_t, int16_t addressFlag) {
    if (!beginIoRow(writer, name, 4)) {
        return rowWritten;
    }
    if (!isOnController()) {
        return notOnController;
    }
    const std::string text = getAssignString();
    if (!enoughCommas(text, 3)) {
        return tooFewFields;
    }
    const bool remanent = text.find_first_of("Rr") != std::string::npos;
    const Fields fields(text, {",/.", ",/.", ",/.", ",/"});
    IoTables& tables = writer->ioTables();
    // Numbered only after both refusals above, so a timer that is turned away leaves no gap in the
    // numbers.
    std::string row = "\t{" + std::to_string(tables.timerNumber++);
    const LanguageSettings* languages = languageSettings();
    const int32_t alignment = languages ? languages->getAlignment() : 2;
    // Rounds the offset up to the alignment: 6 with alignment 4 becomes (6 + 3) / 4 * 4 = 8. It
    // has to happen before the MEM_IO text is built, so that the row and finishIoRow use the same
    // offset. Without language settings the alignment is 2 and nothing moves.
    if (alignment > 2) {
        tables.ioByteOffset = (tables.ioByteOffset + alignment - 1) / alignment * alignment;
    }
    row += ", MEM_IO + " + std::to_string(tables.ioByteOffset) + ", ";
    const std::string mode = fields[3];
    // DOWN wins if the mode holds both words; a mode with neither is reported below and still gets
    // TIM_MODE_ON.
    row += mode.find("DOWN") != std::string::npos ? "TIM_MODE_DOWN+TIM_MODE_ON" : "TIM_MODE_ON";
    if (mode.find("DOWN") == std::string::npos && mode.find("UP") == std::string::npos) {
        errHandler().sendMessage("Timer", getContextPath(), timerWithoutDirection);
    }
    if (remanent) {
        tables.addRemanentTim();
    }
    row += remanent ? ", 1, " : ", 0, ";
    if (fields.has(4)) {
        // "0.5" becomes 500. A value below 0.001 truncates to 0, which is reported, yet the row is
        // completed with 0. A missing field is no error and takes 100.
        const auto rate = static_cast<int32_t>(std::atof(fields[4].c_str()) * 1000.0);
        if (rate == 0) {
            errHandler().sendMessage("Timer", getContextPath(), timerRateZero);
        }
        row += std::to_string(rate);
    } else {
        row += "100";
    }
    // Stricter than addressPart: the address appears only for an ea option of exactly 1 and a
    // positive flag.
    row += eaSetting() == 1 && addressFlag > 0 ? std::string(", &_") + name : ", NULL";
    row += ", 0, -1, 0},";
    finishIoRow(*writer, {IoTables::tim, name, row, 4});
    return rowWritten;
}

// Writes an input or an output row. The two read different fields for bit and inversion, but share
// the tests, the last field and finishIoRow.
int16_t Assign::writeDigitalRow(CodeWriter* writer, const char* name, int16_t addressFlag, bool input) {
    if (!beginIoRow(writer, name, 1)) {
        return rowWritten;
    }
    if (!isOnController()) {
        return notOnController;
    }
    const std::string text = getAssignString();
    if (!enoughCommas(text, 4)) {
        return tooFewFields;
    }
    const Fields fields(text, {","});
    IoTables& tables = writer->ioTables();
    int32_t channel = 0;
    // The numeric channel is not used further, as no maximum is kept for digital channels.
    std::string row = "\t{" + channelText(*writer, fields[1], channel);
    IoRow io{input ? IoTables::di : IoTables::dout, name, "", 1};
    if (input) {
        row += ", BIT(" + fields[2] + "), " + fields[3];
        row += ", MEM_IO + " + std::to_string(tables.diByte) + ", BIT(" + std::to_string(tables.diBit) + "), ";
        row += fields[6] + addressPart(name, addressFlag);
        io.invertBit = std::atoi(fields[2].c_str());
        // Inversion is the default: whatever lacks NINV counts as inverted, a missing field that
        // reads "0" included.
        io.inverted = fields[3].find("NINV") == std::string::npos;
    } else {
        row += ", MEM_HDO + " + fields[2] + ", BIT(" + fields[3] + "), " + fields[4];
        row += ", MEM_IO + " + std::to_string(tables.doByte) + ", BIT(" + std::to_string(tables.doBit);
        // Closes the BIT( left open on the line above, which is why addressPart cannot be used
        // here.
        row += eaSetting() != 0 && addressFlag != 0 ? std::string("), &_") + name : "), NULL";
        io.invertBit = std::atoi(fields[3].c_str());
        io.inverted = fields[4].find("NINV") == std::string::npos;
    }
    row += ", " + fields[7] + "},";
    io.text = row;
    finishIoRow(*writer, io);
    return rowWritten;
}

int16_t ADin::writeTableRow(CodeWriter* writer, const char* name, int16_t, int16_t addressFlag) {
    return writeDigitalRow(writer, name, addressFlag, true);
}
int16_t ADout::writeTableRow(CodeWriter* writer, const char* name, int16_t, int16_t addressFlag) {
    return writeDigitalRow(writer, name, addressFlag, false);
}

// Does not go through beginIoRow: it clears no earlier place, declares no global-struct member and
// makes no isOnController test. It also leaves tableIndex_ and the define name as they were.
int16_t Assign::writePortRow(CodeWriter* writer, const char* name, bool input) {
    if (!writer || writer->isVirtualModul()) {
        return rowWritten;
    }
    const std::string text = getAssignString();
    if (!enoughCommas(text, 4)) {
        return tooFewFields;
    }
    const Fields fields(text, {",/."});
    const IoTables::Table which = input ? IoTables::dip : IoTables::dop;
    IoTables::Rows& table = writer->ioTables()[which];
    // The port's byte, where the model gives it as a number, lies in the image too.
    if (const std::optional<int32_t> port = plainNumber(fields[input ? 3 : 2])) {
        // A port given as a symbolic name has no number to work with and is left out of the
        // coverage.
        writer->ioTables().coverIoBytes(*port, 1);
    }
    if (input) {
        table.rows +=
            "\t{" + fields[1] + ", " + fields[2] + ", MEM_IO + " + fields[3] + ", IN_HARD, &" + name + "},\r\n";
    } else {
        // Field 2 is used twice, as the hardware address and as the place in the IO image.
        table.rows += "\t{" + fields[1] + ", MEM_HDO + " + fields[2] + ", " + fields[3] + ", " + fields[4] +
                      ", MEM_IO + " + fields[2] + ", &" + name + "},\r\n";
    }
    // The define is called Root_ plus the name because the row refers to &name itself; a macro of
    // the plain name would be substituted there.
    table.defines += std::string("\t#define Root_") + name + "\t\t(&" + IoTables::tableName(which) + "[" +
                     std::to_string(table.count) + "])\r\n";
    if (getBinDataIndex() > 0) {
        writer->patchBinData(getBinDataIndex(), static_cast<int16_t>(table.count));
    }
    ++table.count;
    return rowWritten;
}

int16_t ADinPort::writeTableRow(CodeWriter* writer, const char* name, int16_t, int16_t) {
    return writePortRow(writer, name, true);
}
int16_t ADoutPort::writeTableRow(CodeWriter* writer, const char* name, int16_t, int16_t) {
    return writePortRow(writer, name, false);
}

// --- Data ------------------------------------------------------------------------------------------

void AAin::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    // A virtual module is no module of the controller: a calibration record of its own would make
    // the calibration image longer than the inputs that exist.
    allocCalibration(writer, name);
}

// Virtual modules are left out, matching skipsRow, which gives them no row either.
void Assign::allocCalibration(CodeWriter* writer, const char* name) {
    if (writer && !writer->isVirtualModul() && getCalibration() > 0) {
        writer->addKaliMember(name);
    }
}

void Assign::allocBinFlag(CodeWriter* writer, const char* name) {
    if (writer && !writer->isVirtualModul()) {
        writer->addBinFlag(name);
    }
}

void AAout::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocCalibration(writer, name);
}
void ACnt::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocCalibration(writer, name);
}
void ADin::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocBinFlag(writer, name);
}
void ADout::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocBinFlag(writer, name);
}
void ADinPort::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocBinFlag(writer, name);
}
void ADoutPort::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocBinFlag(writer, name);
}

// Ignores the offset that declareParam returns, so these kinds store no data offset and are not
// marked as placed.
void Assign::allocParamLong(CodeWriter* writer, const char* name) {
    if (writer && !writer->isVirtualModul()) {
        writer->declareParam(name, 4, 1);
    }
}

void AEval::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocParamLong(writer, name);
}
void AEvt::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocParamLong(writer, name);
}
void APos::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocParamLong(writer, name);
}
void ADrv::allocData(CodeWriter* writer, const char* name, int16_t, int16_t) {
    allocParamLong(writer, name);
}

namespace {

// The element's entry in the preserve table of its image. The controller decodes an entry as the
// element index shifted by two over a two-bit size code, in 16 bits: an element without an index,
// with one that does not fit, or of a size that has no code would name another element there, so it
// is reported and gets no entry. Without element indices the tables have nothing to name.
void addPreserveEntry(CodeWriter& writer, Element& element, PreserveTables::Table table) {
    const SystemSettings* settings = systemSettingsIfAny();
    if (!settings || settings->elementIndexMode < 0 || writer.getGlobalStructMode() || !writer.getEmitDefinitions()) {
        return;
    }
    // 2 to the power 13. The largest index, 8191, shifted by two with size code 3 gives 32767,
    // which still fits a signed 16-bit value.
    constexpr int32_t indexLimit = 8192;
    const int32_t index = element.getElIdx();
    const Device* device = element.getDefinition() ? element.getDefinition()->getDevice() : nullptr;
    // Strings skip the size test below, since their length is not one of 1 to 4 bytes in general.
    const bool isString = device && device->getType() == 3;
    const int16_t size = element.getByteSize();
    // An element the element index leaves out has no number a preserve entry could name: it is
    // left out of the tables, as it is out of the index. A number the entry cannot hold is a fault.
    if (index < 0) {
        FDaddToLogFile("Preserve table: element " + element.getName() + " has no element index\r\n");
        return;
    }
    if (index >= indexLimit) {
        errHandler().sendMessage("Preserve table: element " + element.getName() + " has no element index below 8192",
                                 element.getErrorContext(), ErrHandler::freeText);
        return;
    }
    if (!isString && (size < 1 || size > 4)) {
        errHandler().sendMessage("Preserve table: element " + element.getName() + " of " + std::to_string(size) +
                                     " bytes has no size code",
                                 element.getErrorContext(), ErrHandler::freeText);
        return;
    }
    PreserveTables& tables = writer.preserveTables();
    // Built only after the checks have passed, so a refused element leaves nothing in the tables.
    std::string entry = element.getPreserveAddressText(&writer);
    switch (table) {
    case PreserveTables::parameters:
        tables.addPar(std::move(entry));
        break;
    case PreserveTables::system:
        tables.addSys(std::move(entry));
        break;
    default:
        tables.addProc(std::move(entry));
        break;
    }
}

} // namespace

void Assign::allocImage(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned, ImageKind image) {
    // Done before the early return, so a null writer or a virtual module cannot leave a mark from
    // an earlier export.
    setImagePlaced(false);
    if (!writer || writer->isVirtualModul()) {
        return;
    }
    Element* element = writer->getCurElement();
    // Flags get no preserve entry; the other three images each have a table.
    if (element && image != flagImage) {
        addPreserveEntry(*writer, *element,
                         image == paramImage    ? PreserveTables::parameters
                         : image == systemImage ? PreserveTables::system
                                                : PreserveTables::process);
    }
    const int16_t forcedType = element ? element->getForcedType() : int16_t{-1};
    // A flag that is not communicated is declared locally. No offset comes back for it, so 0 is
    // stored as its data offset.
    const bool localFlag = image == flagImage && !isCommunicated();
    int32_t offset = 0;
    if (getValueKind() == 5) {
        switch (image) {
        case paramImage:
            offset = writer->declareParamString(name);
            break;
        case systemImage:
            offset = writer->declareSystemString(name);
            break;
        case procImage:
            offset = writer->declareProcString(name);
            break;
        case flagImage:
            if (localFlag) {
                writer->declareLocalFlagString(name);
            } else {
                offset = writer->declareFlagString(name);
            }
            break;
        }
    } else {
        int16_t typeCode = 0;
        if (getValueKind() == 6) {
            typeCode = 4;
        } else if (isSigned == 1) {
            // Signed values take code 0 for one byte and 2 for two; other sizes use the element's
            // forced type, which is -1 without an element. Unsigned values take 1, 3 and 5, so an
            // unsigned two-byte value gets 3. Value kind 6 takes 4 whatever its size.
            typeCode = size == 1 ? int16_t{0} : size == 2 ? int16_t{2} : forcedType;
        } else {
            typeCode = size == 1 ? int16_t{1} : size == 2 ? int16_t{3} : int16_t{5};
        }
        const ElementDef* definition = element ? element->getDefinition() : nullptr;
        // Arrays are declared with their full length; without a definition a single value is
        // assumed. The string branch above passes no count.
        const int32_t count = definition ? definition->arraySize : 1;
        switch (image) {
        case paramImage:
            offset = writer->declareParam(name, typeCode, count);
            break;
        case systemImage:
            offset = writer->declareSystem(name, typeCode, count);
            break;
        case procImage:
            offset = writer->declareProc(name, typeCode, count);
            break;
        case flagImage:
            if (localFlag) {
                writer->declareLocalFlag(name, typeCode, count);
            } else {
                offset = writer->declareFlag(name, typeCode, count);
            }
            break;
        }
    }
    // The communication tables reach an independent module's value by the member declared here.
    if (std::string member = writer->takeGlobalMember(); element && !member.empty()) {
        element->setGlobalStructMember(std::move(member));
    }
    // Has to follow the declaration, which supplies the offset. Parameters and system values get
    // no protocol entry here.
    if ((image == procImage || image == flagImage) && getProtocolMask() > 0) {
        ProtConfEntry& entry =
            writer->protocolElements().add(getProtocolMask(), static_cast<uint16_t>(offset), image == procImage ? 3 : 2,
                                           static_cast<uint16_t>(size), name);
        if (element && element->needsConstant(false)) {
            entry.addressText = name;
        }
    }
    setDataOffset(static_cast<int16_t>(offset));
    // Asked last, because the answer concerns the declaration made above.
    setImagePlaced(writer->declaredInImage());
}

void APar::allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) {
    allocImage(writer, name, size, isSigned, paramImage);
}
void ASys::allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) {
    allocImage(writer, name, size, isSigned, systemImage);
}
void AProc::allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) {
    allocImage(writer, name, size, isSigned, procImage);
}
// Reached by AFlag and by the kinds derived from it; allocImage then separates communicated flags
// from local ones.
void AFlag::allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) {
    allocImage(writer, name, size, isSigned, flagImage);
}
