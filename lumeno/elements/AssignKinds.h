/*
 * Gives the generic Assign its concrete kinds: a class fixes a type number, a memory keyword, a
 * name prefix and display texts, so a caller holding an Assign pointer gets the right answer
 * without a switch. makeAssignKind builds the object; the export then goes through two virtual
 * calls, writeTableRow for table text and allocData for the element's storage. A kind that
 * overrides neither inherits empty versions of both. The kinds under AFlag share its two bodies
 * and differ in their answers. Row number, define name and image position are kept in Assign, and
 * getChannel reads the row number back.
 */
#pragma once

// The 29 kinds of assign, one per assign type number that has a role of its own. The ten flag-like
// kinds derive from AFlag, the others from Assign.

#include "lumeno/elements/Assign.h"

#include <cstdint>
#include <memory>
#include <string>

// Contributes nothing to the export: both writeTableRow and allocData stay the empty base
// versions, and the row call still returns 0. Its kind name is the same "Flag" that AFlag gives,
// so tell a local from a flag by getType or the keyword, not by getKindName.
class ALocal : public Assign {
public:
    ALocal(const std::string& assignString, Modul* modul);
    bool isWritable() const override { return true; }
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 0; }
    const char* getMemKeyword() const override { return "LOCAL"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "Lokale Daten"; }
    std::string getNamePrefix() const override { return ""; }
};

// allocData places the value in the parameter image through allocImage. writeTableRow adds no IO
// row, just an object-dictionary row, and that only when a CanOpenEntry has been set; without one
// it still returns 0.
class APar : public Assign {
public:
    APar(const std::string& assignString, Modul* modul);
    bool isWritable() const override { return true; }
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 1; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "PAR"; }
    const char* getKindName() const override { return "Param"; }
    // writeCanOpenRow hands this expression to the CanOpenEntry together with the name. ASys
    // answers with one of its own, so change it together with the image that allocData chooses.
    const char* getOriginExpr() const override { return "(*PARORG)"; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "Par"; }
    std::string getNamePrefix() const override { return "_PA_"; }
};

// Takes one parameter of type code 4 through allocParamLong, whatever size and sign the caller
// passes. It writes no table row, so the base's 0 comes back from writeTableRow.
class AEvt : public Assign {
public:
    AEvt(const std::string& assignString, Modul* modul);
    bool isWritable() const override { return true; }
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 2; }
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "EVT"; }
    // Null, not an empty string: test the result before building a std::string from it, which is
    // undefined for a null pointer.
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "AEvt"; }
    std::string getNamePrefix() const override { return ""; }
};

// Holds its equation in the base's assign string and redirects the two getters, so callers find it
// as the sim text and see no assign string at all.
class AEval : public Assign {
public:
    AEval(const std::string& assignString, Modul* modul);
    // Hides the stored text, so code that splits an assign string into fields gets none from this
    // kind.
    std::string getAssignString() const override { return {}; }
    // The Assign:: qualifier is needed: an unqualified call would dispatch to the override above
    // and return an empty string.
    std::string getSimText() const override { return Assign::getAssignString(); }
    void evalOutputEquation(double* value) const override;
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 3; }
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "EVAL"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "AEval"; }
    std::string getNamePrefix() const override { return ""; }
};

// Gets one row in the digital-input table and one bit of the IO image, taken at the diByte and
// diBit cursor. allocData separately registers a binary flag under the element's name.
class ADin : public Assign {
public:
    ADin(const std::string& assignString, const std::string& simText, Modul* modul);
    bool isWritable() const override;
    int evalInputEquation(double* value) const override;
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 6; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "DI"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "DEin"; }
    std::string getNamePrefix() const override { return "_DI_"; }
    // Row number in the digital-input table, set by finishIoRow. beginIoRow resets it to -1 first,
    // so it stays -1 when the row is skipped or refused; read it after writeTableRow.
    int16_t getChannel() const override { return tableIndex_; }
};

// Mirrors ADin with a table and a doByte/doBit cursor of its own, so inputs and outputs number
// their bits independently. The assign string is laid out differently: writeDigitalRow reads the
// bit from field 3 here and from field 2 for an input.
class ADout : public Assign {
public:
    ADout(const std::string& assignString, const std::string& simText, Modul* modul);
    bool isWritable() const override;
    // An output overrides the output equation and leaves the input equation to the base; ADin does
    // the reverse.
    void evalOutputEquation(double* value) const override;
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 7; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "DO"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "DAus"; }
    std::string getNamePrefix() const override { return "_DO_"; }
    int16_t getChannel() const override { return tableIndex_; }
};

// Takes two bytes at ioByteOffset, a cursor shared with analog outputs, counters and timers, so
// the order in which these rows are written decides their addresses. Unlike the other two rows of
// writeAnalogRow, this one carries fields 8 and 9 and the element's standard value.
class AAin : public Assign {
public:
    AAin(const std::string& assignString, const std::string& simText, Modul* modul);
    bool isWritable() const override;
    int evalInputEquation(double* value) const override;
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 8; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    // Adds a calibration member only when getCalibration() is above 0, the same test that makes
    // the table row point at that member.
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "AI"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "AEin"; }
    std::string getNamePrefix() const override { return "_AI_"; }
    int16_t getChannel() const override { return tableIndex_; }
};

// Shares writeAnalogRow with AAin but overrides neither evaluation function, so both equations
// fall to the base class. Like AAin it needs at least five commas in its assign string.
class AAout : public Assign {
public:
    AAout(const std::string& assignString, const std::string& simText, Modul* modul);
    bool isWritable() const override;
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 9; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "AO"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "AAus"; }
    std::string getNamePrefix() const override { return "_AO_"; }
    int16_t getChannel() const override { return tableIndex_; }
};

// Takes four bytes of the IO image instead of the two of an analog value, and needs four commas
// instead of five. A last field of R or r marks the counter as remanent and is cut off before the
// other fields are read.
class ACnt : public Assign {
public:
    ACnt(const std::string& assignString, const std::string& simText, Modul* modul);
    int evalInputEquation(double* value) const override;
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 10; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "CNT"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "Counter"; }
    std::string getNamePrefix() const override { return "_CN_"; }
    int16_t getChannel() const override { return tableIndex_; }
};

// Has data but no row: allocParamLong declares one parameter of type code 4, ignoring size and
// sign, and writeTableRow stays the empty base version. With no row number to report, getChannel
// is not overridden.
class APos : public Assign {
public:
    APos(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 11; }
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "POS"; }
    const char* getKindName() const override { return nullptr; }
    // The parameter is unnamed because the text does not depend on the language.
    std::string getDescriptionIn(int32_t) const override { return "APos"; }
    const char* getClassText() const override { return "APos"; }
    std::string getNamePrefix() const override { return ""; }
};

// Exported exactly like APos, as a single parameter of type code 4. What sets it apart is the type
// number, the keyword and the texts.
class ADrv : public Assign {
public:
    ADrv(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 12; }
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "DRV"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t) const override { return "ADrv"; }
    const char* getClassText() const override { return "ADrv"; }
    std::string getNamePrefix() const override { return ""; }
};

// Its row goes to a port table through writePortRow. The port address comes from the assign string
// itself, so writing the row moves neither the bit cursors nor ioByteOffset. The row number is not
// kept in the object, hence no getChannel here.
class ADinPort : public Assign {
public:
    ADinPort(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 14; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "DIP"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t) const override { return "ADinPort"; }
    const char* getClassText() const override { return "ADinPort"; }
    std::string getNamePrefix() const override { return ""; }
};

// Uses writePortRow like ADinPort, with the port in field 2 instead of field 3. It overrides the
// output equation, as ADout does.
class ADoutPort : public Assign {
public:
    ADoutPort(const std::string& assignString, const std::string& simText, Modul* modul);
    void evalOutputEquation(double* value) const override;
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 15; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "DOP"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t) const override { return "ADoutPort"; }
    const char* getClassText() const override { return "ADoutPort"; }
    std::string getNamePrefix() const override { return ""; }
};

// A kind of its own and the base of ten others. None of those overrides writeTableRow or
// allocData, so their values land in the flag image too, or among the local flags when
// isCommunicated() is false. A change to either body therefore reaches all of them.
class AFlag : public Assign {
public:
    AFlag(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    // A subclass has to override this, or it would report 16 and pass for a plain flag.
    int16_t getType() const override { return 16; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "Flag"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_FL_"; }
};

// Follows the same path as APar with the system image in place of the parameter image: storage
// from allocData, and an object-dictionary row if an entry is set.
class ASys : public Assign {
public:
    ASys(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 17; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "_SYSTEM"; }
    const char* getKindName() const override { return "System"; }
    const char* getOriginExpr() const override { return "(*SYSTEMORG)"; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "Sys"; }
    std::string getNamePrefix() const override { return "_SY_"; }
};

// The one kind under AFlag that overrides isWritable; the other nine take the inherited answer.
class AIn : public AFlag {
public:
    AIn(const std::string& assignString, const std::string& simText, Modul* modul);
    bool isWritable() const override { return true; }
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 18; }
    // Stays AFlag's keyword although the kind has its own prefix, because the value is still
    // declared in the flag image.
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "In"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_IN_"; }
};

// Not a controller output in the sense of ADout: it gets no IO row and no bit of the IO image,
// just flag storage. The prefix _OU_ and type 19 mark it out among the flags.
class AOut : public AFlag {
public:
    AOut(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 19; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "Out"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_OU_"; }
};

// Stored as a flag like AIn and AOut, and like AOut without an isWritable of its own.
class AIo : public AFlag {
public:
    AIo(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 20; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "IO"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_IO_"; }
};

// Its storage is the four bytes its row takes in the IO image; allocData is not overridden, so
// there is neither a calibration member nor a binary flag for a timer.
class ATim : public Assign {
public:
    ATim(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 21; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    const char* getMemKeyword() const override { return "TI"; }
    const char* getKindName() const override { return nullptr; }
    std::string getDescriptionIn(int32_t) const override { return "Timer (TI)"; }
    const char* getClassText() const override { return "Timer"; }
    std::string getNamePrefix() const override { return "_TI_"; }
    int16_t getChannel() const override { return tableIndex_; }
};

class AStat : public AFlag {
public:
    AStat(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 22; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "Stat"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_ST_"; }
};

// Exports nothing, as neither writeTableRow nor allocData is overridden. It shares the kind name
// "Flag" with the flags although it does not derive from AFlag, so the name does not prove the
// class.
class AKey : public Assign {
public:
    AKey(const std::string& assignString, Modul* modul);
    bool isWritable() const override { return true; }
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 23; }
    const char* getMemKeyword() const override { return "KEY"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t language) const override;
    const char* getClassText() const override { return "Taste"; }
    std::string getNamePrefix() const override { return ""; }
    // Reports a key that reads as the code 0.
    void checkKey(std::string_view context) const override;
};

// Uses the process image, whose values allocImage also enters in the protocol elements when a
// protocol mask is set. getOriginExpr is left to the base, unlike in APar and ASys.
class AProc : public Assign {
public:
    AProc(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 24; }
    int16_t writeTableRow(CodeWriter* writer, const char* name, int16_t decimals, int16_t addressFlag) override;
    void allocData(CodeWriter* writer, const char* name, int16_t size, int16_t isSigned) override;
    const char* getMemKeyword() const override { return "PROCESS"; }
    const char* getKindName() const override { return "Proc"; }
    std::string getDescriptionIn(int32_t) const override { return "Proc"; }
    const char* getClassText() const override { return "Proc"; }
    std::string getNamePrefix() const override { return "_PR_"; }
};

// Reserves no storage and writes no row, since both export calls stay the empty base versions.
class AConst : public Assign {
public:
    AConst(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 25; }
    const char* getMemKeyword() const override { return "CONST"; }
    const char* getKindName() const override { return "Const"; }
    std::string getDescriptionIn(int32_t) const override { return "Const"; }
    const char* getClassText() const override { return "Const"; }
    std::string getNamePrefix() const override { return "_CO_"; }
};

// Shares the prefix _FL_ with AFlag, AMail and AEvent, so a prefixed name does not reveal which of
// the four it belongs to; getType does.
class ASema : public AFlag {
public:
    ASema(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 26; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "Sema"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_FL_"; }
};

class AMail : public AFlag {
public:
    AMail(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 27; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "Mail"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_FL_"; }
};

class AEvent : public AFlag {
public:
    AEvent(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 28; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "Event"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_FL_"; }
};

// Has its own prefix _IE_, so unlike an AEvent it can be told from a plain flag by name.
class AInEvent : public AFlag {
public:
    AInEvent(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 29; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "InEvent"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_IE_"; }
};

class AOutEvent : public AFlag {
public:
    AOutEvent(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 30; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Flag"; }
    std::string getDescriptionIn(int32_t) const override { return "OutEvent"; }
    const char* getClassText() const override { return "Flags"; }
    std::string getNamePrefix() const override { return "_OE_"; }
};

// Answers "Rtc" as its kind name, where the other kinds under AFlag say "Flag". The keyword is
// still _FLAG and the value still goes to the flag image, so code that compares kind names will
// not count it among the flags.
class ARtc : public AFlag {
public:
    ARtc(const std::string& assignString, const std::string& simText, Modul* modul);
    int16_t isRealAssign() const override { return 1; }
    int16_t getType() const override { return 31; }
    const char* getMemKeyword() const override { return "_FLAG"; }
    const char* getKindName() const override { return "Rtc"; }
    std::string getDescriptionIn(int32_t) const override { return "Rtc"; }
    const char* getClassText() const override { return "Rtc"; }
    std::string getNamePrefix() const override { return "_RT_"; }
};

// The kind of assign type `type`, a plain Assign for a type without one; `simText` goes to the
// kinds that keep an equation (an evaluated assign takes it as its equation when it is not empty).
std::unique_ptr<Assign> makeAssignKind(int16_t type, const std::string& assignString, const std::string& simText,
                                       Modul* modul);
