#pragma once

// The role and storage of an element on the controller, named by its assign type number
// (0 local, 1 parameter, 17 system datum, 24 process datum ...). The kinds live in AssignKinds.h;
// this plain class stands for the types that have no kind of their own.

#include "lumeno/codegen/IoTables.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Assign;
class CanOpenEntry;
class CodeWriter;
class Modul;

// Where the path references of assign strings ("$PATH_") find their entries: the model's
// element-settings table, which the import reads.
class AssignPathTable {
public:
    virtual ~AssignPathTable() = default;
    // The assign string of the entry `name`, which remembers the module and the assign; none when
    // no entry has the name.
    virtual std::optional<std::string> findAssign(const std::string& name, Modul* modul, Assign* assign) = 0;
};

class Modul;

class Formula;

// A simulation equation as the assign keeps it: its text, the module its references are bound in,
// and the equation compiled from them when it was set.
struct AssignEquation {
    std::string text;
    Modul* modul = nullptr;
    std::string contextPath;
    std::shared_ptr<Formula> formula;
};

class Assign {
public:
    // A stand-in of the given type for code that needs nothing but the number.
    explicit Assign(int16_t type);
    // The assign string `assignString` with its path references expanded (except in the XML
    // import) and its "CTR"/"GAMMA" marker cut off; the context is the error handler's now.
    Assign(const std::string& assignString, Modul* modul);
    virtual ~Assign();
    Assign(const Assign&) = delete;
    Assign& operator=(const Assign&) = delete;

    // --- Answers of the kinds -------------------------------------------------------------------

    virtual bool isWritable() const { return false; }
    bool hasInputEquation() const { return inputEquation_ != nullptr; }
    virtual std::string getAssignString() const { return assignString_; }
    virtual std::string getSimText() const { return simText_; }
    // Leaves `value` as it is unless the kind evaluates an output equation.
    virtual void evalOutputEquation(double* value) const;
    // 1 when an input equation was evaluated into `value`, else 0.
    virtual int evalInputEquation(double* value) const;
    virtual int16_t isRealAssign() const { return 0; }
    virtual int16_t getType() const { return type_; }
    virtual const char* getMemKeyword() const { return "----"; }
    // Null where the kind has none.
    virtual const char* getKindName() const { return nullptr; }
    virtual const char* getOriginExpr() const { return getMemKeyword(); }
    // The kind in words in the visualisation language (the value window's element information).
    std::string getDescription() const;
    // The same in the language numbered `language` (the documentation's table headings).
    virtual std::string getDescriptionIn(int32_t) const { return "unbekanntes Assign"; }
    virtual const char* getClassText() const { return "unbekanntes Assign"; }
    virtual std::string getNamePrefix() const { return {}; }
    int16_t getIoIndex() const { return ioIndex_; }
    int16_t getIoBit() const { return ioBit_; }
    void setIoBit(int16_t bit) { ioBit_ = bit; }
    // The row of the IO kinds in their table of this export; -1 when the export wrote them none.
    virtual int16_t getChannel() const { return 0; }
    virtual void checkKey(std::string_view /*context*/) const {}

    // --- Rows and data of the controller export -------------------------------------------------

    // The element's rows in the target's tables (named `name` in C): 0 when written or nothing was
    // to do, 1 when the assign is not on the controller, 2 when its assign string has too few
    // fields. `decimals` scale calibration values; `addressFlag` lets rows point at the record.
    virtual int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag);
    // Reserves the element's value of `size` bytes in the image of its kind.
    virtual void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned);
    // The object-dictionary row when the assign has a CANopen entry; always 0.
    int16_t writeCanOpenRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t usage);
    // Null without one.
    CanOpenEntry* getCanOpenEntry() const { return canOpen_.get(); }
    void setCanOpenEntry(std::unique_ptr<CanOpenEntry> entry);
    void setIoIndex(int16_t index) { ioIndex_ = index; }
    const std::string& getDefineName() const { return defineName_; }
    void setDefineName(std::string name) { defineName_ = std::move(name); }

    // --- Settings -------------------------------------------------------------------------------

    // The marker rules of the constructor without path expansion; a "GAMMA" at the very end keeps
    // the previous assign string. The raw assign string stays. Answers 0.
    int16_t setAssignString(const char* text);
    // Does nothing for an empty text. Otherwise the text becomes the input equation and the Sim
    // text; an equation it replaces is kept until the run ends.
    void setSimEquation(const std::string& simText, Modul* modul);
    // 2 with an output equation, 1 with an input equation, else 0.
    int16_t getEquationKind() const;
    // Replaces each "$PATH_<name>" of `text` by the element-settings entry named by the module's
    // path, "_" and <name>. Answers -1 and leaves `text` as it was when a reference is malformed or
    // names no entry, else 0.
    static int16_t expandPathRefs(std::string& text, Modul* modul, Assign* assign);

    const std::string& getRawAssignString() const { return rawAssignString_; }
    void setRawAssignString(std::string text) { rawAssignString_ = std::move(text); }
    const std::string& getContextPath() const { return contextPath_; }
    // Where the assign's reports point.
    void setContextPath(std::string context) { contextPath_ = std::move(context); }
    bool isOnController() const { return onController_ != 0; }
    bool isInGamma() const { return inGamma_ != 0; }
    // Null without one.
    const AssignEquation* getInputEquation() const { return inputEquation_.get(); }
    const AssignEquation* getOutputEquation() const { return outputEquation_.get(); }

    // Whether the value belongs to the image exchanged with the controller: every kind is, except
    // flags whose assign string does not say 1.
    bool isCommunicated() const { return communicated_ != 0; }
    void setCommunicated(bool communicated) { communicated_ = communicated ? 1 : 0; }
    // The number at the start of `rawAssignString`, low byte.
    void setCommunicatedFrom(const std::string& rawAssignString);

    void setBinDataIndex(int32_t index) { binDataIndex_ = index; }
    int32_t getBinDataIndex() const { return binDataIndex_; }
    void setCalibration(int16_t cali) { calibration_ = cali; }
    int16_t getCalibration() const { return calibration_; }
    void setDataOffset(int16_t offset) { dataOffset_ = offset; }
    int16_t getDataOffset() const { return dataOffset_; }
    // Whether the export laid out last gave the value bytes of its own in the image of its kind:
    // the data offset of the image kinds, or the IO index and bit of the IO kinds, name them. An
    // offset kept in a module's global structure, one that a module pointer's or a hidden
    // instance's declaration left at the image's next free byte, or one that no export has laid
    // out names no place in an image.
    bool hasImagePlace() const { return imagePlace_ != 0; }
    void setImagePlaced(bool placed) { imagePlace_ = placed ? 1 : 0; }
    // Before an export lays the images out anew: no place, no row and no define naming one.
    void clearImagePlace();
    void setValueKind(uint8_t kind) { valueKind_ = kind; }
    uint8_t getValueKind() const { return valueKind_; }
    void setProtocolMask(uint16_t mask) { protocolMask_ = mask; }
    uint16_t getProtocolMask() const { return protocolMask_; }

protected:
    void setOutputEquation(const std::string& text, Modul* modul);
    // Evaluates `equation` into `value`; 1 when it was evaluated, 0 when nobody evaluates.
    static int evaluate(const AssignEquation* equation, double* value);
    void replaceAssignString(std::string text) { assignString_ = std::move(text); }

    // The row of the IO kinds in their target table; -1 before the export wrote one.
    int16_t tableIndex_ = -1;
    uint8_t imagePlace_ = 0;

    // What the IO kinds share of their rows and their data.
    enum AnalogKind { analogIn, analogOut, counter };
    enum ImageKind { paramImage, systemImage, procImage, flagImage };
    struct IoRow {
        IoTables::Table table;
        const char* name;
        std::string text;
        // The value's bytes in the IO memory; a digital value takes a bit.
        int32_t size;
        int32_t invertBit = 0;
        bool inverted = false;
    };
    // The first field of a row as the table takes it: a gamma row's index, or the channel moved by
    // the controller's IO block (BL=); `channel` gets the channel number.
    std::string channelText(CodeWriter& writer, const std::string& field, int32_t& channel);
    // The row with its comment, its define and the table index; the IO position, the logged value
    // and the memio.dok line of the element; then the next IO position.
    void finishIoRow(CodeWriter& writer, const IoRow& row);
    // Clears the row and place of an earlier export; false when this export writes the element
    // no row (no writer, a virtual module, a module pointer, or a member of a single-instance
    // definition's global structure).
    bool beginIoRow(CodeWriter* writer, const char* name, int16_t typeCode);
    int16_t writeAnalogRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag,
                           AnalogKind kind);
    int16_t writeDigitalRow(CodeWriter* writer, const char* name, int16_t addressFlag, bool input);
    int16_t writePortRow(CodeWriter* writer, const char* name, bool input);
    void allocCalibration(CodeWriter* writer, const char* name);
    void allocBinFlag(CodeWriter* writer, const char* name);
    void allocParamLong(CodeWriter* writer, const char* name);
    void allocImage(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned, ImageKind image);

private:
    void applyMarkers(const std::string& text, bool keepOnBareGamma);

    int16_t type_ = 0;
    std::string assignString_;
    std::string simText_ = "---";
    // Few assigns have an equation: made when one is set, so that the others do not carry its room.
    std::unique_ptr<AssignEquation> inputEquation_;
    std::unique_ptr<AssignEquation> outputEquation_;
    int32_t binDataIndex_ = 0;
    uint8_t inGamma_ = 0;
    std::string contextPath_;
    std::string rawAssignString_;
    uint8_t valueKind_ = 0;
    int16_t calibration_ = 0;
    int16_t dataOffset_ = 0;
    int16_t ioIndex_ = 0;
    int16_t ioBit_ = 0;
    uint8_t onController_ = 0;
    uint8_t communicated_ = 1;
    std::string defineName_;
    uint16_t protocolMask_ = 0;
    std::unique_ptr<CanOpenEntry> canOpen_;
};

// What the assigns ask of the rest of the system, and what they keep for the run.
struct AssignState {
    // Counted by their constructors; the module C writer reads them.
    uint16_t dinCount = 0;
    uint16_t doutCount = 0;
    // Equations replaced by a later Sim text; they stay until the run ends.
    std::vector<AssignEquation> retiredEquations;

    // The element-settings table that the path references of assign strings look their names up
    // in; null while the model has none.
    AssignPathTable* pathTable = nullptr;
};
// The current run's.
AssignState& assignState();

// The decimal key code of a key name; a name that is none comes back as given.
std::string keyNameToCode(const std::string& name);
