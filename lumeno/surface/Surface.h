#pragma once

// One page of a module's visualisation, of its icon, of the controller's display, of a print or of
// a signal diagram: a typed, named chain of surface objects with colours, position and window
// flags. A module definition holds a list of template surfaces read from the model; a module
// instance holds copies of them, each object copied and bound to the instance. The list is what
// views are opened on, what the model check walks, what the controller's display resources are
// counted over and what the controller's surface tables are generated from.
//
// Operations "over the list" run on the surface they are called on and on every surface after it.
// Operations on the objects are asked of the first object only: the chain passes them on.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class CodeWriter;
class EmbDisplay;
class Modul;
class ModulDef;
class Surface;
class SurfaceView;
class VisObj;

// Where the generated C of the controller's surfaces goes.
class SurfaceCodeSink {
public:
    virtual ~SurfaceCodeSink() = default;

    // The module's path as C names use it.
    virtual std::string getModulPath() = 0;
    // Sets the current object name to "NULL", lets the chain from `first` emit its records and
    // closes the surface in the variable pool. Answers the C name of the chain's first record.
    virtual std::string emitObjects(VisObj& first) = 0;
    // Sets the current object name to "NULL" and lets the chain from `first` emit its second
    // table.
    virtual void emitObjectTables(VisObj& first) = 0;
    // Appends a record to the controller's binary data; answers the record's index there.
    virtual int32_t writeCtrBinData(const std::string& record) = 0;
    // Appends a record to the documentation's binary data; answers its index there (0 when none
    // is written).
    virtual int32_t writeDocBinData(const std::string& record) = 0;
    // The index of the text in the controller's / the documentation's text table.
    virtual uint32_t addCtrText(std::u16string_view text) = 0;
    virtual uint32_t addDocText(std::u16string_view text) = 0;
    virtual void addVisCode(std::string_view code) = 0;
    virtual void writeProjectIoHmi(std::string_view line) = 0;
};

// The sink of a design compilation: the module's code writer.
class CodeWriterSink : public SurfaceCodeSink {
public:
    explicit CodeWriterSink(CodeWriter& writer) : writer_(writer) {}

    std::string getModulPath() override;
    std::string emitObjects(VisObj& first) override;
    void emitObjectTables(VisObj& first) override;
    int32_t writeCtrBinData(const std::string& record) override;
    int32_t writeDocBinData(const std::string& record) override;
    uint32_t addCtrText(std::u16string_view text) override;
    uint32_t addDocText(std::u16string_view text) override;
    void addVisCode(std::string_view code) override;
    void writeProjectIoHmi(std::string_view line) override;

private:
    CodeWriter& writer_;
};

// What the check of a surface tells the run's global action keys, which live with the action
// objects above the surfaces.
class GlobalKeySink {
public:
    virtual ~GlobalKeySink() = default;
    // Adds the entry of a surface whose number lies in the range of the global keys, in front of
    // the list.
    virtual void addGlobalKeySurface(Surface* surface, ModulDef* def) = 0;
    // The surface and definition whose objects are being checked; null after.
    virtual void setCheckedSurface(Surface* surface, ModulDef* def) = 0;
};
// The current run's.
GlobalKeySink& globalKeySink();

class Surface {
public:
    enum Type : int16_t {
        SURFACE_VIS = 0,
        SURFACE_ICON = 1,
        SURFACE_CTR = 2,
        SURFACE_PRINT = 3,
        SIGICON = 4,
        SIGNAL = 5,
    };
    // What a colour or position holds until the model sets it; negative, so an unset Y position
    // or height passes the check.
    static constexpr int32_t notSet = static_cast<int32_t>(0x80000001U);
    // Surfaces numbered from here on are reached by the global action keys.
    static constexpr int32_t firstGlobalKeyNumber = 5000;

    // A new surface is named "0", has no objects and the type text "PERM".
    explicit Surface(int16_t type);
    // Frees its objects, then the surfaces after it, one after another rather than nested.
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // --- Attributes ----------------------------------------------------------------------------

    // One attribute of the model's surface element; other names are ignored. Numbers are read as
    // the setting lists read theirs, colours as hexadecimal numbers.
    void setAttr(std::string_view attribute, std::u16string_view value);

    int16_t getType() const { return type_; }
    // The kind's keyword; empty for a kind that does not exist.
    std::string getTypeName() const;
    const std::string& getName() const { return name_; }
    // A text key of the language store.
    const std::u16string& getDescription() const { return description_; }
    const std::string& getTypText() const { return typText_; }
    // The code collected for the surface.
    const std::string& getCode() const { return code_; }
    void appendCode(std::string_view code) { code_ += code; }

    // Where the surface's element stands in the model; every check message of the surface names it.
    const std::string& getContext() const { return context_; }
    void setContext(std::string context) { context_ = std::move(context); }

    int32_t backgroundColour = notSet;
    int32_t foregroundColour = notSet;
    int32_t posX = notSet;
    int32_t posY = notSet;
    int32_t sizeX = notSet;
    int32_t sizeY = notSet;
    bool topmost = false;
    bool sizeable = true;
    bool autoOpen = false;
    // 1 once an object of a controller surface shows the surface's description.
    int16_t descriptionShown = 0;
    // Where the surface's documentation table stands in the model, and the handle the simulation
    // library gave the table (0 for none).
    std::string tableContext;
    int32_t docTableHandle = 0;
    // The number of the next temporary variable of the surface's signal function, kept from one
    // pass of the signal functions to the next.
    int16_t signalTempCounter = 0;

    // --- The list and the objects ----------------------------------------------------------------

    Surface* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<Surface> next) { next_ = std::move(next); }
    std::unique_ptr<Surface> takeNext() { return std::move(next_); }

    VisObj* getFirstVisObj() const { return firstObject_.get(); }
    // At the end of the chain, with the objects it carries; takes the same time however long the
    // chain is.
    void appendVisObj(std::unique_ptr<VisObj> object);
    // Takes `object` out of its place in the chain and puts it directly behind `anchor`; both must
    // be objects of this surface.
    void moveVisObjBehind(VisObj& object, VisObj& anchor);

    // From this surface on: the first of the type, or null.
    Surface* findByType(int16_t type);
    // From this surface on: the first of the type and name, or null.
    Surface* findByTypeAndName(int16_t type, std::string_view name);
    // The first object of that surface; null when there is no such surface or it is empty.
    VisObj* findFirstVisObj(int16_t type, std::string_view name);

    // --- Copies --------------------------------------------------------------------------------

    // Makes this surface a copy of `source`, objects unbound: every field but the next surface.
    void copyFrom(const Surface& source);
    // Makes this surface a copy of `source` and of the surfaces after it, the objects bound to
    // `modul`; with `withoutElementFields` the element fields are left out. An object of a kind
    // that cannot be copied is left out alone and reported once per surface; one that cannot be
    // bound is left out too.
    void copyListFrom(const Surface& source, Modul* modul, bool withoutElementFields);

    // --- Checks and binding, over the list --------------------------------------------------------

    // Checks each surface of `def`'s list: its number, description, objects, the nesting of its
    // conditions and its position.
    void check(ModulDef* def);
    // Called on the first surface of `modul`'s list: a surface whose type and name another one of
    // the list has too is reported; then the objects are bound to `modul`.
    void bind(Modul* modul);
    void checkConditions();
    void bindEmbDisplays(EmbDisplay* display);
    // Each visualisation surface from this one on that has objects and an open view in `views`
    // (a module's table of open views by surface name) lets its objects add their tool tips to
    // that view again.
    void applyLanguage(const std::map<std::string, SurfaceView*>& views);
    // The same for this surface alone, the tool tips moved by (dx, dy).
    void addTooltips(const std::map<std::string, SurfaceView*>& views, int16_t dx, int16_t dy);
    VisObj* findIconDisplay();
    // On the print surfaces only.
    void markPrintSurface();
    void resetBinDataOffsets();
    // Each surface's objects decode their coordinates, counting relative ones from 0 at the
    // surface's start; a controller surface keeps them encoded for the controller.
    void prepareObjects();
    // On the controller surfaces only.
    void markUsed();

    // --- The controller's display resources, over the controller surfaces of the list ----------

    int16_t maxCtrObjectCount();
    int16_t maxBarFieldCount();
    // This surface's bar fields; 0 for other kinds than the controller's.
    int16_t countBarFields();
    int16_t maxEditSelLength(Modul* modul);
    int16_t maxMenuItemCount();
    // The variable-pool bytes of this one surface, aligned as the target aligns its data; with
    // `elementFieldsOnly` only the element fields count.
    int32_t countVarPoolBytes(bool elementFieldsOnly);

    // --- Generated C, over the controller surfaces of the list -----------------------------------

    // Emits each controller surface with objects: its objects, its record and its C structure,
    // which refers to the one emitted before it; `previous` holds the reference the first one
    // refers to and ends with the reference of the last one.
    void emitC(SurfaceCodeSink& sink, std::string& previous);
    // The second table pass; `previous` ends with the C name of the last surface emitted.
    void emitCTables(SurfaceCodeSink& sink, std::string& previous);

private:
    // The surfaces whose counts are being added up, innermost first.
    struct CountingPath {
        const Surface* surface;
        const CountingPath* outer;
    };

    void copyContent(const Surface& source, Modul* modul, bool withoutElementFields);
    void checkOne(ModulDef* def);
    int32_t countVarPoolBytes(bool elementFieldsOnly, const CountingPath* outer);

    std::unique_ptr<VisObj> firstObject_;
    // The end of the object chain, where appendVisObj links.
    VisObj* lastObject_ = nullptr;
    int16_t type_;
    std::string name_ = "0";
    std::u16string description_;
    std::string code_;
    std::string typText_ = "PERM";
    std::unique_ptr<Surface> next_;
    std::string context_;
};

// The keyword of a surface kind; empty for a kind that does not exist.
std::string surfaceTypeName(int16_t type);

// The binary record of a controller surface: the number as signed 16 bits and the text index,
// 16 bits in the short form (4 bytes) and 32 bits after two zero bytes in the long form (8 bytes),
// in big- or little-endian order.
std::string dSurfaceRecord(int16_t number, uint32_t textIndex, bool longForm, bool bigEndian);

// The C of a controller surface named by module path and surface name.
struct CSurfaceCode {
    // The structure referring to the surface before it, to the first object and to the record.
    std::string definition;
    // The extern declaration for project.io.
    std::string declaration;
    // What the next surface's structure refers to.
    std::string reference;
};
CSurfaceCode cSurfaceCode(std::string_view modulPath, std::string_view surfaceName, std::string_view previous,
                          std::string_view firstObject, int32_t recordIndex);
