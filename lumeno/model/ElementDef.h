#pragma once

// One variable of a module definition: its name, the data-type template it uses, its role on the
// controller (assign type and string), what the visualisation exchanges of it (ComType), its
// format string and texts, and the size, sign and C type of its value. The definitions of a module
// definition form a chain in which each definition owns the rest; a definition taken over from a
// base definition points at the one it copies.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Assign;
class CanOpenEntry;
class Device;
class Element;
class Modul;
class ModulDef;

class ElementDef {
public:
    static constexpr int16_t noAssignType = -100;
    static constexpr std::size_t flagCount = 12;
    // The longest description that the generated code keeps, also for each translation.
    static constexpr std::size_t maxDescLength = 999;

    ElementDef();
    // A definition taken over into a derived module definition: every field of `other`, except
    // the texts that belong to where it stands (energy profile and group, energy text, ComType
    // letters, owner name), which start empty, and the chain links; its base is `other`.
    ElementDef(const ElementDef& other);
    ElementDef& operator=(const ElementDef&) = delete;
    // Frees the definitions after this one as well, one after another.
    ~ElementDef();

    // --- Attributes of the model file -----------------------------------------------------------

    // Unknown names are ignored.
    void setAttr(std::string_view attribute, std::u16string_view value);
    // The value read in the code page.
    void setAttrText(std::string_view attribute, std::string_view value);

    // --- Checks ---------------------------------------------------------------------------------

    // Checks this definition and every following one; each check runs whatever the others found.
    void check();
    // Reports, for this definition and every following one, a binary element "Language" of the
    // system-information module `definition` ("MSysInfo") whose FormatString lacks "EV=1": the
    // language is chosen from its selection table. Nothing for a null definition.
    void checkLanguageElement(const ModulDef* definition);
    // Judges each blank-separated word of the ComType; reports under `context`, or under the
    // definition's context path when `context` is empty.
    void checkComType(const std::string& context) const;
    // This definition and every following one of its list count one more derivation they are not in
    // the base of.
    void incNotInBaseCount();
    // This definition only.
    void decNotInBaseCount() { --notInBaseCount; }
    // Decodes the ComType into its masks, value and letters (reporting letters that mean nothing)
    // and moves the value into the assign string, with the checks of the assign string.
    void prepareAssign();
    void parseComType();

    // --- The element's assign --------------------------------------------------------------------

    // The assign of type `type` for an element of `modul` built from `definition`, with
    // `assignString` also kept as written. A "CANOPEN" in the assign string, or in `replaced` (the
    // assign string that the ComType value took the place of) on a kind other than flags,
    // parameters, system and process data, is reported; the assign is made all the same.
    static std::unique_ptr<Assign> createAssign(int16_t type, const std::string& assignString,
                                                const std::string& simText, const std::string& replaced, Modul* modul,
                                                ElementDef* definition);
    // The CANopen entry of `assign`, whose kind is `type`: the one it has, else a new one for flags,
    // parameters, system and process data. Other kinds get message 194 at `context` and no entry
    // (null). Either way the assign is communicated from then on.
    static CanOpenEntry* takeCanOpenEntry(Assign& assign, int16_t type, const std::string& context);
    // An object reached by SDO only: this definition, and the same-named ones of the bases of
    // `modul`'s definition, get the SDO index members.
    void markSdoOnly(Modul* modul);

    // --- The element of a module -----------------------------------------------------------------

    // The element of `modul` that `def` describes, of the kind its template gives, without an
    // assign yet; null when the template is missing (reported) or of no element kind. `modul` must
    // be given.
    static std::unique_ptr<Element> createElement(ElementDef* def, Modul* modul);

    // --- Size, sign and C type of the value -----------------------------------------------------

    // The first template of the run with the definition's ID; null when none.
    Device* getDevice() const;
    // From the template and the assign type; nothing changes without a template.
    void deriveSizeAndSign();
    int16_t getByteSize() const { return byteSize; }
    void setByteSize(int16_t size) { byteSize = size; }
    int16_t isSigned() const { return isSignedValue; }
    void setSigned(int16_t isSigned) { isSignedValue = isSigned; }
    // Empty when the value has no C type (no template, a size that no C type has).
    std::string getCType() const;
    // "(<C type> QL_MRAM *)", a long as the images' 4-byte type; empty when the C type is.
    std::string getPointerCast() const;
    // Empty for data that the controller changes at run time.
    std::string getConstQualifier() const;
    bool isRtDyn() const { return rtDyn == 1; }
    // A state machine's Remanent value, handed to its state elements. The definition keeps it
    // where it keeps RtDyn: remanent state data change at run time.
    void setRemanent(int16_t remanent) { rtDyn = remanent; }
    bool isRemanent() const { return rtDyn != 0; }

    // --- Element flags, counted along the base chain --------------------------------------------

    // `delta` counts as a signed 8-bit number.
    void countFlags(uint16_t mask, int delta);
    // The flags counted above 0 here or in a base.
    uint16_t getFlagMask() const;

    // --- Small members --------------------------------------------------------------------------

    void markAsProcElement() { procElement = 1; }
    bool isProcElement() const { return procElement != 0; }
    void setEnergyKind(uint8_t kind, std::string group) {
        energyKind = kind;
        energyGroup = std::move(group);
    }
    uint8_t getEnergyKind() const { return energyKind; }
    const std::string& getEnergyGroup() const { return energyGroup; }
    void setOwnerDefName(std::string defName) { ownerDefName = std::move(defName); }

    // The consumption elements of the energy profiles that this and every following definition
    // name. `newElementDef` appends a new definition to the module definition that holds them and
    // answers it.
    void addEnergyElements(const std::function<ElementDef&()>& newElementDef);

    // --- Fields ---------------------------------------------------------------------------------

    int16_t byteSize = 4;
    int16_t isSignedValue = 1;
    int16_t rtDyn = 0;
    // How many elements use each flag, bit 0x001 to bit 0x800.
    std::array<int16_t, flagCount> useCounters{};
    uint8_t procElement = 0;
    std::u16string eProfile;
    // 0 ordinary; 1 the consumption element of an energy profile; 2 the sum of an energy group; 3
    // the running total of a group.
    uint8_t energyKind = 0;
    std::string energyGroup;
    std::string name;
    std::string deviceName;
    std::u16string desc;
    std::u16string info;
    std::u16string formatString;
    std::string energyText;
    // Below 0: none.
    int16_t assignType = noAssignType;
    int16_t cali = 1;
    // The assign string as written, kept when the ComType value takes its place.
    std::string writtenAssignString;
    std::string comType;
    std::string assignString;
    std::string sim;
    // Where the definition stands in the model; the place of every report about it.
    std::string contextPath;
    // Lower case, in alphabetical order.
    std::string comTypeLetters;
    std::string ownerDefName;
    uint8_t pointerMark = 0;
    int16_t derivationDepth = 0;
    int16_t descLength = 0;
    int16_t arraySize = 1;
    // Bit n-1 for the code letter followed by digit n.
    uint16_t comTypeP = 0;
    uint16_t comTypeE = 0;
    uint16_t comTypeD = 0;
    uint16_t comTypeB = 0;
    uint16_t comTypeC = 0;
    // Bit 15 set by "XE".
    uint16_t comTypeX = 0;
    int16_t inheritedFromBase = 0;
    int16_t notInBaseCount = 0;
    std::unique_ptr<ElementDef> next;
    // Not owned.
    ElementDef* base = nullptr;
    // The element last built from the definition; not owned.
    Element* element = nullptr;
    int16_t energyGenerated = 0;

private:
    void setDesc(std::u16string_view value);
    void checkOwn();
    void checkFormatString();
    void addOwnEnergyElements(const std::function<ElementDef&()>& newElementDef);
};

// What the element definitions of a run share.
struct ElementDefState {
    int32_t liveCount = 0;
    // The P masks of every ComType decoded in the run: the protocols that something logs.
    uint16_t protocolMask = 0;
};
// The current run's.
ElementDefState& elementDefState();

// "Kali", "SysDatum", "SysZeit" and "TransEnabled" name elements that the system makes itself.
bool isReservedElementName(std::string_view name);
// The text in the code page; a character it lacks becomes '?'.
std::string wideToNarrow(std::u16string_view text);
