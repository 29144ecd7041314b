#pragma once

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/ElemFormat.h"
#include "lumeno/elements/Head.h"

#include <xercesc/util/XercesDefs.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

class CodeWriter;
class Device;
class DistribList;
class ElementDef;
class JavaExport;
class Modul;
class XmlExport;

// The no-value marker of unsigned 32-bit values, as a double: the answer of elements that hold no
// value.
inline constexpr double noUnsignedValue = 4294967295.0;
// The no-value marker of floating-point values.
inline constexpr double noFloatValue = 9223372036854775808.0;

// One variable of a module. The elements of a module form a chain in which each element owns the
// rest. The base answers every value question with a harmless placeholder (a dash, 0 or the
// no-value marker) so that kinds only override what concerns them.
class Element : public Head, public ElemFormat {
public:
    // Usage flags, counted per definition as well.
    static constexpr uint16_t passwordFlags = 0x40 | 0x200 | 0x400;
    static constexpr uint16_t languageFlags = 0x40 | 0x200 | 0x100;

    // An element built from its definition; `definition` may be null.
    Element(ElementDef* definition, std::unique_ptr<Assign> assign);
    // An element without a definition, of the given byte size.
    Element(std::string name, int16_t byteSize, std::unique_ptr<Assign> assign);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Null for an element without a role on the controller.
    Assign* getAssign() const { return assign_.get(); }
    // -1 without an assign.
    int16_t getAssignType() const { return assign_ ? assign_->getType() : int16_t{-1}; }
    // The element factory builds the element first and its assign after it.
    void setAssign(std::unique_ptr<Assign> assign) { assign_ = std::move(assign); }
    ElementDef* getDefinition() const { return definition_; }
    // Where reports about the element point; empty until the element factory sets it.
    const std::string& getErrorContext() const;
    // Most elements report where their definition stands: they point at its path, not a copy.
    void setErrorContext(std::string context);
    const std::string& getAssignText() const { return assignText_; }
    const std::string& getComTypeLetters() const { return comTypeLetters_; }
    int16_t getInheritedFromBase() const { return inheritedFromBase_; }
    std::string getFullName() const { return codeNames_ ? codeNames_->fullName : std::string(); }
    void setFullName(std::string fullName) { codeNames().fullName = std::move(fullName); }
    uint16_t getComTypeB() const { return comTypeB_; }
    uint16_t getComTypeC() const { return comTypeC_; }
    uint16_t getComTypeD() const { return comTypeD_; }
    uint16_t getComTypeE() const { return comTypeE_; }
    uint16_t getComTypeX() const { return comTypeX_; }
    int16_t getTableIndex() const { return tableIndex_; }
    void setTableIndex(int16_t index) { tableIndex_ = index; }
    // The text struct.lst lists for the element's place, kept for its row in the Java export.
    std::string getStructListText() const { return codeNames_ ? codeNames_->structListText : std::string(); }
    void setStructListText(std::string text) { codeNames().structListText = std::move(text); }
    int16_t getVisNumber() const { return visNumber_; }
    // The number of the element's declaration in the Java export; negative until it is numbered.
    void setVisNumber(int16_t number) { visNumber_ = number; }
    int16_t getPointerTableNumber() const { return pointerTableNumber_; }
    void setPointerTableNumber(int16_t number) { pointerTableNumber_ = number; }
    // The C expression by which actions and sequence diagrams name the element in generated code.
    std::string getCVariable() const { return codeNames_ ? codeNames_->cVariable : std::string(); }
    void setCVariable(std::string text) { codeNames().cVariable = std::move(text); }
    // What the element's constants left for later code: its C access (the CONST_ name of a
    // constant), its place in an independent module's global structure, and its record's address.
    std::string getCAccessText() const { return codeNames_ ? codeNames_->cAccess : std::string(); }
    void setCAccessText(std::string text) { codeNames().cAccess = std::move(text); }
    std::string getGlobalPathText() const { return codeNames_ ? codeNames_->globalPath : std::string(); }
    void setGlobalPathText(std::string text) { codeNames().globalPath = std::move(text); }
    std::string getCAddressText() const { return codeNames_ ? codeNames_->cAddress : std::string(); }
    void setCAddressText(std::string text) { codeNames().cAddress = std::move(text); }
    // The member that the export declared for the value in its independent module's global
    // structure; empty when it declared none.
    std::string getGlobalStructMember() const { return codeNames_ ? codeNames_->globalMember : std::string(); }
    void setGlobalStructMember(std::string text) { codeNames().globalMember = std::move(text); }
    // Non-zero while the value is forced.
    int16_t getForceFlag() const { return forceFlag_; }
    void setForceFlag(int16_t flag) { forceFlag_ = flag; }

    // Where the value lies in the host's value block, and the element's id in "struct.lst".
    int32_t getImageOffset() const { return imageOffset_; }
    void setImageOffset(int32_t offset) { imageOffset_ = offset; }
    // The bytes the value takes in the value block as struct.lst gives them; 0 where no list gave
    // them, and the value takes the element's own size.
    int16_t getImageWidth() const { return imageWidth_; }
    void setImageWidth(int16_t width) { imageWidth_ = width; }
    int32_t getElementId() const { return elementId_; }
    void setElementId(int32_t id) { elementId_ = id; }

    Element* getNext() const { return next_.get(); }

    // The element's C identifier and the address of its value for generated code, under the
    // writer's module path; empty without a writer.
    std::string getCName(CodeWriter* writer) const;
    std::string getCAddress(CodeWriter* writer) const;
    // A row of every embedded database that the element's D marks select, under `index`, when the
    // writer's current module reaches the element.
    void addToGroupTable(CodeWriter& writer, int16_t index);
    // The same under the module path `path` ("Root" for the root module).
    std::string getCNameAt(std::string_view path) const;
    std::string getCAddressAt(std::string_view path) const;
    // How the generated code of `module` names the element inside its assign's data area; empty
    // when the module may not reach it or the assign has no kind name.
    std::string getCAccessName(Modul* module);

    // --- Checks and usage ------------------------------------------------------------------------

    // The checks after construction; every finding is reported and the element stays as built.
    void checkLimits();
    // 1 when the current access level reaches the element's PL; else run-time message 30029
    // (mode 1) or 30030 is raised and the answer is 0.
    int testPwdLevel(int16_t mode) const;
    void addUseFlags(uint16_t flags);
    // Whether the visualisation or a communication reaches the element: it has an assign and a
    // definition, and a CANopen entry or a ComType mask B, C or E of its own.
    bool isInUse() const;
    // Whether the element is a CANopen object reached by SDO only (it has no PDO mapping).
    bool isCanOpenSdoOnly() const;
    bool hasFirstUseCount() const { return comTypeB_ != 0; }
    void clearUseFlags();
    // Takes the ComType masks and letters of `definition` (a changed copy of the element's own) and
    // gives its protocol mask to the assign; the usage flags and the run's list of elements with an
    // X mask follow the new masks.
    void takeComTypeFrom(const ElementDef& definition);
    // While the model holds module pointers, the flags of every instance of the definition.
    uint16_t getUseFlags() const;
    uint16_t needsConstant(bool fromDefinition) const;
    uint16_t needsUseFlag(uint16_t mask) const;
    uint16_t needsTexts() const;
    // Sets the standard value of this and every following element of assign type `type`.
    void setStdValuesOfAssignType(int16_t type);
    // The offset after the data of this element and the following ones: only elements whose
    // definition has an assign type and is not inherited from a base count, each aligned for its size.
    int16_t sumDataSize(int16_t offset) const;
    // The element's name behind `prefix` and "_"; the plain name with an empty prefix.
    void setIndexName(const std::string& prefix);
    std::string getIndexName() const { return codeNames_ ? codeNames_->indexName : std::string(); }
    // --- Element index -----------------------------------------------------------------------------

    // The element's index in the run's registry by its index name; -1 without one.
    int32_t getElIdx() const;
    // Stores the index (also -1) under the index name.
    void storeElIdx(int32_t index);
    // The index of the module table selected last; -1 without one.
    int32_t getElemIndex() const;
    void setElemIndex(int32_t index);
    // Whether the element gets an index: by the index kinds of its assign (without global data),
    // its communication letters or its E, D (without global data), B or C groups.
    bool isIndexSelected(int16_t globalData) const;
    // The element's index, rows and texts for the tables of the module entry `entry`.
    void writeElIndex(const std::string& prefix, const std::string& moduleAccess, int16_t instance, int16_t globalData,
                      int16_t arrayModule, const std::string& entry);
    // The pointer-table row under the module access text.
    std::string getPntTabRow(const std::string& moduleAccess);
    // The offset-table row; advances the running offset.
    std::string getOffTabRow();
    // The size byte of pointer-table rows (with PE the kind in the high nibble).
    int16_t getPntTabSize();
    // The text of every language as C string literals: kind "Desc", "Info" or "Unit".
    std::string getLanguageTextList(std::string_view kind);
    std::string getSubtextList(std::string_view kind, int k);
    // The element's entry in the preserve tables.
    std::string getPreserveAddressText(CodeWriter* writer);

    // (x - Low) / (High - Low) for a numeric element with a range; 0 otherwise.
    double fractionOfRange(double x);
    // The forced C type of the definition's template; -1 without one.
    int16_t getForcedType() const;
    // The number of decimals: the power of ten between the value and the integer on the controller.
    int32_t getDecimals() const { return decimals_; }
    // x as the element's C type stores it and reads it back.
    double castToCType(double x) const;
    // The value that stands for no value: the extreme of the element's integer C type, in display
    // units; 2^63 for a float or a double, whose range holds every 32-bit extreme as a number.
    double getTypeLimit() const;

    // --- Documentation ---------------------------------------------------------------------------

    // Whether the element's DL lets it into the documentation: not above the settings' level.
    bool isDocumented() const;
    // The left cell of the element's first documentation row: the description in bold (behind the
    // character 0xBB when the element comes from a base definition), the label in brackets unless
    // it is shorter than three characters, then `body`.
    void writeNameCell(std::u16string_view description, std::string_view label, std::u16string_view body) const;

    // --- Information box -------------------------------------------------------------------------

    // The text of the element's information box: one labelled line per fact, the labels in the
    // visualisation language.
    std::u16string getElementInfoText();
    // Shows that text in a plain OK box of the run, headed by the dialog text "ElementInfo".
    void getElementInfo();

    // --- Operations every kind answers -----------------------------------------------------------

    virtual void getSelText(std::u16string& out, int index);
    virtual void copySelTextBuf(std::u16string& buffer, int index);
    virtual std::string getSummary();
    virtual void setStdVal();
    virtual std::string getInputMask();
    virtual std::string getHexMask();
    virtual double normalize(double x);
    virtual std::string getTextAtFraction(double fraction, int mode);
    virtual std::string getLowText();
    virtual std::string getHighText();
    virtual std::string getRangeText(int mode);
    virtual int getSelectionCount();
    virtual double getAlarm1Min();
    virtual double getAlarm1Max();
    virtual double getAlarm2Min();
    virtual double getAlarm2Max();
    virtual double getLow();
    virtual double getHigh();
    virtual bool reserved21();
    virtual bool fitsStep(int divisions, int16_t step);
    virtual void applyAssignKind();
    // Forgets the element-table index of this and every following element; answers -10.
    virtual int clearOffsets();
    virtual void setAuxName(std::string name);
    virtual std::string getAuxName();
    virtual Element* getHvElement();
    virtual Element* getLvElement();
    // Writes the C type of the value into `out`.
    virtual void getCType(std::string& out);
    virtual std::string getValueSelText();
    virtual void writeXmlAttrs(XmlExport* exporter, XERCES_CPP_NAMESPACE::DOMElement* node);
    virtual void writeHtmlDoc(const std::string& location);
    virtual void writeHtmlDocShort(const std::string& location);
    virtual void writeSummaryLine(JavaExport* exporter);
    virtual void writeCConst(CodeWriter* writer, std::string& buffer, int a, int b);
    // Enters this element and the ones after it in the chain into the communication distribution,
    // once per communication letter (a to z) and per burst group (B1 to B9, C1 to C9), under the
    // module's C name `modulePath` ("Root" for the root module, whose elements go by their name).
    void collectComDistribution(DistribList& list, const std::string& modulePath);
    virtual void allocOffset();
    virtual void checkPulseTimeout();
    virtual void putValue(double value);
    virtual int getLimitState();
    virtual int getNumSel();
    virtual void copySelText(int index, std::u16string& out);
    virtual std::u16string getSelTextW(int index);
    virtual std::string getModeText();
    virtual void setValue(double value);
    virtual double getHistoryValue(int index);
    virtual double getValue();
    virtual int getState();
    virtual std::u16string getValueText(int mode);
    virtual double getShownValue();
    virtual double getShownValueClamped();
    virtual int getShownState();
    virtual std::u16string getShownValueText(int mode);
    virtual std::u16string getShownValueHexText(int leadingZeros);
    virtual int getElemType() const;
    virtual std::u16string getUnitLang(int brackets, int language);
    virtual std::u16string getUnit(int brackets);
    virtual void setValueFromText(std::string& text);
    virtual void evalOutputEquation();
    virtual void evalInputEquation();
    virtual void updateShownValue();
    // What the documentation's pictures show of the element: the standard value that its element
    // table lists, or no value where the table lists none.
    virtual void showStandardValue();
    virtual void readFromImage();
    virtual void setToStdVal();
    // The definition's byte size; 0 without a definition, unless one was given.
    virtual int16_t getByteSize() const;
    // The definition's sign flag; 1 without one.
    virtual int isSigned() const;
    virtual int getSizeClass();
    virtual void openValueEditor(int a, int b, int c, int d, int e, int f);
    virtual void openBinDialog(int mode);
    virtual void reserved68(int a, int b);
    virtual void setSelection(int index);
    virtual void writeSelTextIds(const std::string& prefix);
    virtual void toggleBit(int a, int b);
    // Binds the references of the format texts of this element and of every following one, as
    // seen from `modul`; findings are reported and the element keeps its own values.
    void resolveFormatRefs(Modul* modul);
    // Appends a protocol entry for this element when its assign type is `type`, then for the
    // following elements.
    virtual void addProtElem(const std::string& prefix, int16_t type);
    virtual std::string writeDescTableRow(const std::string& text);
    virtual void delLinearDaten();
    virtual void addLinearDaten(const std::string& a, const std::string& b);
    virtual void getLinearDaten(int n, std::string& out);
    virtual void getLinearDaten3(int n, std::string& a, std::string& b, std::string& c);
    virtual void saveLinearDaten();
    virtual void loadLinearDaten();
    virtual void getLinearDatum(std::string& out);
    virtual void elementHook();
    virtual double reserved83(int a);
    virtual double reserved84(int a);
    virtual int getYZoomIndex();
    virtual double getYOffset();
    virtual int isYZoomChanged();
    virtual int isYOffsetChanged();
    virtual void setYZoomIndex(int index);
    virtual void setYOffset(float offset);
    virtual double getStdValue();
    virtual std::u16string getStdValueText();
    virtual void defineToValueText();

protected:
    // This element's part of resolveFormatRefs: an SV that names an element.
    virtual void resolveOwnFormatRefs(Modul* modul);
    void setDecimals(int32_t decimals) { decimals_ = decimals; }
    // Where reports about the element point: its definition's place in the model, else its full
    // name.
    std::string reportContext() const;

    // Whether `x` is the no-value marker of the element's C type; numeric kinds know it.
    virtual bool isNoValue(double /*x*/) const { return false; }

    // Reserves `size` bytes in the area of the element's assign type and keeps the start as the
    // assign's data offset; `even` aligns the start.
    void reserveInAssignArea(int32_t size, bool even);
    // The reservation of an element kind's value: nothing without an assign, nothing for flags
    // (with `clockToo` also the clock's values) that are not exchanged.
    void reserveOwnData(int32_t size, bool even, bool clockToo);

private:
    // The module that holds the chain keeps a pointer to its end; only it may relink.
    friend class Modul;
    void setNext(std::unique_ptr<Element> next) { next_ = std::move(next); }

    // Hand the ComType P mask to the assign and let a key assign check its key text.
    void passComTypePToAssign(uint16_t mask);
    void checkAssignKey(const std::string& context);

    void reportConstructionFindings();
    void checkNumericRange();
    void checkSelections();

    // The names that code generation gives the element: few elements of a run get them, so they
    // live apart, made on the first name set.
    struct CodeNames {
        std::string fullName;
        std::string cVariable;
        std::string indexName;
        std::string cAccess;
        std::string globalPath;
        std::string cAddress;
        std::string structListText;
        std::string globalMember;
    };
    CodeNames& codeNames();

    std::unique_ptr<Assign> assign_;
    std::unique_ptr<Element> next_;
    int32_t imageOffset_ = 0;
    int16_t imageWidth_ = 0;
    int32_t elementId_ = 0;
    int16_t visNumber_ = -10;
    std::string assignText_;
    std::string comTypeLetters_;
    std::unique_ptr<CodeNames> codeNames_;
    int16_t tableIndex_ = -10;
    int16_t inheritedFromBase_ = 0;
    int16_t pointerTableNumber_ = -1;
    int16_t forceFlag_ = 0;
    ElementDef* definition_ = nullptr;
    std::string errorContext_;
    // Set while the element's report place is its definition's path.
    bool errorContextIsDefinitions_ = false;
    uint16_t useFlags_ = 0;
    uint16_t comTypeB_ = 0;
    uint16_t comTypeC_ = 0;
    uint16_t comTypeD_ = 0;
    uint16_t comTypeE_ = 0;
    uint16_t comTypeX_ = 0;
    int16_t byteSize_ = 0;
    int32_t decimals_ = 0;
};

// One entry of the protocol element list: a variable that a protocol logs.
struct ProtElemEntry {
    std::string name;
    int32_t offset = 0;
    int32_t bits = 0;
    int16_t kind = 0;
};

// What the elements of a run share.
struct ElementState {
    // The first element named "Diag"; not owned.
    Element* diagElement = nullptr;
    // The elements with a ComType X mask, in construction order; not owned.
    std::vector<Element*> comTypeXElements;
    std::vector<ProtElemEntry> protElemList;
    // The running data offset of each assign type, reset before every target export; one counter
    // for each of the 35 assign type numbers the memory areas know.
    std::array<int32_t, 35> assignAreaOffsets{};
    // The access level reached by the user's password; changed through setAccessLevel.
    int16_t accessLevel = 0;
    // The largest MaxChar of the string elements built so far: the controller's text tables hold
    // texts of at least this length.
    int32_t largestMaxChar = 0;
    // A button of a calibration dialog changed the block; the dialog's next valid tick sends it.
    bool kaliChanged = false;
};
// The current run's.
ElementState& elementState();
// The plug-in's access level becomes `level`, and the simulation library is told, so that no holder
// keeps a higher right than the operator now has.
void setAccessLevel(int16_t level);

// x multiplied or divided by 10, `times` times (none when `times` is below 1), one step after the
// other as the controller's scaling rounds. Steps that can no longer change x are skipped.
double multiplyByTens(double x, int32_t times);
double divideByTens(double x, int32_t times);

// A text of the model as HTML: markup characters escaped, a written backslash-n as a blank, written
// backslash-i pairs as italics, line feeds as "<br>", carriage returns dropped and tabs as blanks.
std::u16string toHtmlText(std::u16string_view text);
// Only the markup characters of `text` escaped: for names and other texts without line breaks.
std::u16string escapeHtml(std::u16string_view text);

// The contents of a C wide-string literal for `text`, cut to `size` bytes with its terminating NUL
// (the buffer size of the generated text tables).
std::string escapeWideForC(std::u16string_view text, std::size_t size);
