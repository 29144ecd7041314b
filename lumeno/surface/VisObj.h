#pragma once

// Everything placed on a surface: drawn, operated or executed. The objects of a surface form a
// chain in model order, each owning the rest. Most operations of the base pass the call on along
// the chain, so a caller asks the first object of a surface and the whole chain answers; a kind
// overrides what concerns it and passes the call on itself.

#include "lumeno/surface/ViewState.h"
#include "platform/DcTypes.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Dc;
}

class CCustomView;
class CodeWriter;
class CWnd;
class EmbDisplay;
class JavaExport;
class Modul;
class SignalCode;
class Surface;
class TargetRecord;
class VisMNum;

// The type numbers of the kinds; the base answers 0. Numbers 8, 10, 16, 21, 36 and 37 are not used.
struct VisType {
    enum : int16_t {
        Line = 1,
        Rect = 2,
        Circ = 3,
        Size = 4,
        Text = 5,
        Arc = 6,
        Bitmap = 7,
        Pict = 9,
        Elem = 11,
        Icon = 12,
        MNum = 13,
        Full = 14,
        Cond = 15,
        ActionIcon = 17,
        MenuBegin = 18,
        MenuEnd = 19,
        AMenu = 20,
        Display = 22,
        ActionEnter = 23,
        SigCon = 24,
        SigIcon = 25,
        ActionCondition = 26,
        TouchKey = 27,
        Folder = 28,
        Card = 29,
        FolderEnd = 30,
        StatMach = 31,
        SetPos = 32,
        MElemArray = 33,
        Fill = 34,
        ActionExit = 35,
        ActionPerm = 38,
        Activity = 39,
    };
};

class VisObj {
public:
    // The block index of an object whose binary record is not written yet.
    static constexpr int32_t noBinData = -100;

    VisObj() = default;
    // Frees the rest of the chain too, one object after another rather than nested.
    virtual ~VisObj();
    VisObj(const VisObj&) = delete;
    VisObj& operator=(const VisObj&) = delete;

    // --- The operations of every kind, in the order of the virtual table ------------------------

    virtual VisMNum* findMNum();
    virtual void getExtent(int16_t& cx, int16_t& cy);
    virtual void markUsed();
    virtual void resetBinDataOffset();
    // Does not pass the call on.
    virtual void clearConnectionPending();
    virtual void halveCoordinates();
    virtual void emitC(CodeWriter* writer);
    virtual void emitCTable(CodeWriter* writer);
    // Adds or moves the tools of the objects in the view's tool tips.
    virtual void addTooltip(ViewState& view, int16_t dx, int16_t dy);
    // Does not pass the call on.
    virtual void emitJava(JavaExport* writer);
    virtual void startChart();
    virtual void stopChart();
    virtual void drawStatic(const DrawContext& ctx);
    virtual void bind(Modul* modul);
    virtual void drawConnections(const DrawContext& ctx);
    virtual void drawDynamic(const DrawContext& ctx);
    virtual void update(const DrawContext& ctx);
    virtual void drawChart(const DrawContext& ctx);
    // 1 when the object handled the event.
    virtual int onInput(const DrawContext& ctx, int32_t x, int32_t y, int32_t event);
    virtual void activate(ViewState& view);
    virtual void emitSignalIconCode(SignalCode* code);
    virtual void emitTempDecl(SignalCode* code, std::string& text);
    virtual void emitConnectionCode(SignalCode* code, std::string& text, int32_t part);
    virtual void registerElementUse(Modul* modul);
    virtual void diagram();
    virtual int runEnterActions(Modul* modul);
    virtual void runExitActions(Modul* modul);
    virtual Modul* getModul();
    virtual int usesModuleName();
    virtual int usesSurfaceName();
    virtual void bindEmbDisplay(EmbDisplay* display);
    virtual void setActiveNode(int32_t node, int32_t state);
    virtual VisObj* findMenuBegin();
    virtual VisObj* findFolder();
    virtual VisObj* findConnection(std::string_view name);
    virtual VisObj* findSigIcon(std::string_view name);
    virtual VisObj* findDisplay();
    virtual int hasNoElemField();
    // Conditions count IF up and ENDIF down and keep the lowest depth seen.
    virtual void checkCondNesting(int16_t& depth, int16_t& minimum);
    virtual std::string getOtherEnd(std::string_view name);
    virtual int getTempIndex();
    virtual std::string getTempName();
    virtual void check();
    virtual void checkCondition();
    // Does not pass the call on.
    virtual void setVisible(int visible);
    virtual int allowsEdit();
    virtual void writeIfUnused(std::u16string& file);
    virtual void markPrintSurface();
    virtual int16_t countObjects();
    virtual int16_t countBarFields();
    virtual int16_t countMenuItems(int16_t inMenu);
    // The largest edit buffer that the actions of the chain need for their elements in `modul`.
    virtual int16_t maxEditSelLength(Modul* modul);
    virtual void emitSignalFlow(SignalCode* code, std::string& text);
    virtual VisObj* findIconDisplay();
    virtual int16_t getType() const;
    virtual void fitDiagram(CWnd* window);
    // In surface coordinates; the base has none.
    virtual platform::Rect getRect(const ViewState& view);
    virtual int isOperable();
    virtual int isClickable();
    virtual void resetState();
    // `surface` may be null.
    virtual void checkSurfaceKind(Surface* surface);
    // A bracket condition looks its element up again from `modul` (none: nothing) and answers the
    // part it plays in showing the objects after it; other kinds answer none. Does not pass the
    // call on.
    enum class ConditionRole : int8_t { none, opening, elseBranch, closing };
    virtual ConditionRole refreshCondition(Modul* modul);
    // Whether an opening condition holds now; asked only of a bracket whose objects may be shown.
    virtual bool conditionHolds() const;
    // A key pressed in a view of `modul`'s surface `surface`, as a Windows virtual-key code: an
    // action key or icon runs its actions, the field of a key element takes the key, a full view
    // hands it to the module it shows; other kinds do nothing. Does not pass the call on.
    virtual void onKeyDown(const DrawContext& ctx, Modul* modul, int16_t virtualKey, std::string_view surface);
    // In a view just opened: a chart takes its saved settings and draws itself once into `ctx` (none
    // while the view has no picture); a full view lets the charts of the surface it shows do so.
    // Does not pass the call on.
    virtual void openChart(const DrawContext* ctx);
    // The zoom in percent that a diagram picture's window was left with; other kinds ignore it.
    // Does not pass the call on.
    virtual void setDiagramZoom(double zoom);

    // --- The base's own ---------------------------------------------------------------------------

    // 1 once after `visible` changed.
    int visibilityChanged();
    // The first object behind this one that is visible.
    VisObj* nextVisible() const;
    // The union of this object's rectangle and those of the objects behind it.
    platform::Rect getAbsRect(const ViewState& view);
    // Shows or hides this object and those behind it by the conditions among them, each looked up
    // again for the module the view draws. Called on the first object of a surface before it is
    // drawn; the branches that are not taken are not evaluated.
    void evalConditions(const ViewState& view);

    VisObj* getNext() const { return next_.get(); }
    // Only the chain's owners link: a surface or a picture appends at the end.
    void setNext(std::unique_ptr<VisObj> next) { next_ = std::move(next); }
    std::unique_ptr<VisObj> takeNext() { return std::move(next_); }

    int getVisible() const { return visible_; }
    int getEnabled() const { return enabled_; }
    int16_t getRotation() const { return rotation_; }
    void setRotation(int16_t degrees) { rotation_ = degrees; }
    const std::string& getOrigin() const { return origin_; }
    void setOrigin(std::string origin) { origin_ = std::move(origin); }
    const std::string& getDid() const { return did_; }
    void setDid(std::string did) { did_ = std::move(did); }
    int32_t getBinDataOffset() const { return binDataOffset_; }
    void setBinDataOffset(int32_t offset) { binDataOffset_ = offset; }

    // --- Drawing set-up, texts and colours, shared by the kinds that draw -----------------------

    // Makes (x, y) the origin of the context and scales by 100 / zoom (zoom in percent); keeps
    // the window origin and extent it changes for endDraw.
    void beginDraw(platform::Dc& dc, int32_t x, int32_t y, int32_t zoom);
    void endDraw(platform::Dc& dc);

    // The faces of the text drawing; other numbers leave the face name empty.
    enum TextFace : int { faceArial = 0, faceCourier = 1 };
    // The font of the text drawing and measuring at character height `height`, turned by the
    // object's rotation.
    platform::Font textFont(int face, int32_t height) const;
    // The extent of the whole text as one line.
    platform::Size textExtent(platform::Dc& dc, std::u16string_view text, int face, int32_t height) const;
    platform::Size textExtent(platform::Dc& dc, std::string_view text, int face, int32_t height) const;
    // The block the text's lines make in the selected font: the widest line and the height of the
    // last one, exchanged or cleared as the object's quarter turn asks; `lines` counts the lines.
    platform::Size measureTextBlock(platform::Dc& dc, std::u16string_view text, int32_t& lines) const;
    // Lines split at line feeds; with a positive `alignWidth` right-aligned to x + alignWidth. A
    // first character that is the code page's 0xFF (ÿ) switches to the Symbol face and is not drawn.
    void drawText(platform::Dc& dc, int32_t x, int32_t y, std::u16string_view text, int face, int32_t height,
                  int32_t alignWidth) const;

    // The colour of a colour keyword, or -1 (noColour) when nothing is to be drawn. "GLOBAL" and
    // "GLOBALBK" give the colours of the surface the view draws, or the settings' where the
    // surface has none.
    static int32_t resolveColor(const ViewState& view, std::string_view keyword);

protected:
    // The C line templates of a kind: the module path, the object's number, the next object's
    // name (with a next object only) and the record's block index, in this order.
    struct CLines {
        const char* withNext;
        const char* atEnd;
    };
    // Lets the rest of the chain emit first, so that a chain is written from its end.
    void emitNext(CodeWriter* writer);
    // The common end of a kind's emission once its record is filled: writes the record, once per
    // compilation for a `cached` kind (its block index kept as the data offset), the copy for the
    // documentation changed by `docFields`; then, unless a picture is being emitted, the C line
    // (none when `lines` is null) and the object's name as the last one.
    void emitRecord(CodeWriter* writer, TargetRecord& record, const CLines* lines, bool cached,
                    const std::function<void(TargetRecord&)>& docFields = {});

    // Drawing state saved by the set-up and put back by the restore of one drawing call.
    platform::Point windowOrg_;
    // The Java emission offset, saved while the object emits the objects it holds.
    platform::Point javaOffset_;
    platform::Size windowExt_;

private:
    int16_t rotation_ = 0;
    std::unique_ptr<VisObj> next_;
    std::string origin_;
    std::string did_;
    int prevVisible_ = 0;
    int visible_ = 1;
    int enabled_ = 1;
    int32_t binDataOffset_ = noBinData;
};

// Emits the chain from `first` as one surface's objects: from "NULL" on, its last object linked to
// no record. Answers the C name of the chain's first record.
std::string emitObjects(CodeWriter& writer, VisObj& first);
// The second table pass over the chain from `first`.
void emitObjectTables(CodeWriter& writer, VisObj& first);

// What a full view of another module's surface (type 14) tells the views and the surface counts
// about the surface it shows.
class FullViewSource {
public:
    virtual ~FullViewSource() = default;
    // Null while the view is not bound to a module.
    virtual Surface* shownSurface() const = 0;
    // Where the shown surface's objects lie on the surface that holds the view.
    virtual platform::Point shownOffset() const = 0;
};

// One object that a view shows, with the offset of the full views it was reached through.
struct VisObjOfSurface {
    VisObj* object = nullptr;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// The first object of a surface's chain; null for a surface without objects.
using FirstVisObjOf = std::function<VisObj*(const Surface&)>;

// Appends to `list`, in chain order, one entry for every object of `surface` that a view shows. A
// full view contributes, in its place, the objects of the surface it shows, moved by its offset,
// and no entry of its own; one that shows no surface contributes nothing.
void collectVisObjsOfSurface(const Surface& surface, const FirstVisObjOf& firstObjectOf,
                             std::vector<VisObjOfSurface>& list);
