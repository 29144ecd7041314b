#pragma once

// A module icon (model keyword ICON, type 12) shows in miniature a surface of another module, its
// label underneath, and opens that module's window when clicked. A full view (FULL, type 14)
// embeds another module's visualisation surface into its host surface, and a signal icon (SIGICON,
// type 25) stands for a sub-module on a signal-flow surface. Each may name one instance of a module
// array, by a constant index or by an element whose value chooses the instance while it is shown.

#include "lumeno/surface/VisObj.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Element;
class Modul;
class Surface;

// The run-time choice of an array instance; owned by its icon and never copied.
struct IconIndexBinding {
    // Null for a constant index.
    Element* indexElement = nullptr;
    // The instance a constant index named; null when it named none.
    Modul* fixedModule = nullptr;
};

// What the windows do for the module icons: open a module's surface, show the pop-up menus and
// the module's information. Null in a view state that no window shows.
class IconViewHost {
public:
    virtual ~IconViewHost() = default;
    // Opens the window of the module's visualisation surface where the window states put it, else
    // in the surface's own size, or brings the open one to the front.
    virtual void openModulSurface(Modul* modul, std::string_view surfaceName) = 0;
    virtual void showElementMenu(VisObj* object, platform::Point at) = 0;
    virtual void showModulMenu(Modul* modul, platform::Point at) = 0;
    virtual void showModulInfo(Modul* modul) = 0;
    // The side of another window of the run, where the module's click handling opens a menu:
    // the module's own window of the surface (its signal view for type SIGNAL), or the window of
    // a debug module's numbered surface 1 to 10. Null when that window is not open.
    virtual IconViewHost* ownWindow(Modul* modul, std::string_view surfaceName, int16_t type) = 0;
    virtual IconViewHost* numberedWindow(Modul* modul, int16_t number) = 0;
    // Opens the module's signal view of the surface at (0, 0) in its own size, or brings it to the
    // front, and makes its title the run's current view title.
    virtual void openSignalView(Modul* modul, std::string_view surfaceName) = 0;
    // Draws every open window of the module tree afresh after a click.
    virtual void updateViews() = 0;
};

class VisIcon : public VisObj {
public:
    static constexpr std::size_t maxNameLength = 149;
    static constexpr std::size_t maxToolText = 1000;

    VisIcon();
    // The value form of the module debug views; `name` is cut to 149 characters.
    VisIcon(std::string_view name, platform::Point offset, int32_t zoom, int32_t rot, platform::Point namePos,
            int16_t surfaceType, std::string_view surfaceName);
    // Everything but the index binding, which the copy makes afresh when it is bound.
    VisIcon(const VisIcon& source);
    ~VisIcon() override;

    // The model's attributes with the controller-surface flag; unknown names are ignored. Answers 0.
    virtual int setAttr(std::string_view name, std::string_view value, bool controllerForm);

    // The first object of the module's visualisation surface of the icon's surface name.
    VisObj* getSurface();
    // The clickable object of the shown surface under the point, relative to the icon; the view
    // keeps it as the object clicked in the shown module.
    bool hitTest(ViewState& view, int16_t x, int16_t y, VisObj*& object);
    // The module of the icon or full view that a click in the view last found inside this one,
    // followed inwards; else the icon's own module.
    Modul* clickedModul(const ViewState& view);
    // 1 when the access level reaches the icon's; else run-time message 30045 and 0.
    int checkAccessLevel();
    // Moves the icon to the array instance that its binding selects now.
    void applyIndexBinding();
    // Binds a copy made for the module instance `instance`: false when no module results (after
    // the fatal error of the model); the copy is then left out.
    virtual bool bindToInstance(Modul* instance);
    // The tool text: the "Oeffne" dialog text, a blank and the module's Info text (its
    // description or name for none), cut to maxToolText.
    std::u16string toolText();

    void markUsed() override;
    void halveCoordinates() override;
    void addTooltip(ViewState& view, int16_t dx, int16_t dy) override;
    void emitJava(JavaExport* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    void bind(Modul* modul) override;
    void drawDynamic(const DrawContext& ctx) override;
    void update(const DrawContext& ctx) override;
    void activate(ViewState& view) override;
    Modul* getModul() override;
    void check() override;
    int16_t countObjects() override;
    int16_t countMenuItems(int16_t inMenu) override;
    VisObj* findIconDisplay() override;
    int16_t getType() const override { return VisType::Icon; }
    platform::Rect getRect(const ViewState& view) override;
    int isOperable() override { return 1; }
    int isClickable() override { return 1; }
    void resetState() override;

    int32_t tooltipId = 0;
    int32_t zoom = 100;
    int32_t rot = 0;
    Modul* modul = nullptr;
    // Stored coordinates until halveCoordinates decodes them.
    platform::Point offset{};
    std::string name;
    // (0, 0): no label.
    platform::Point namePos{};
    int16_t sizeX = 0;
    int16_t sizeY = 0;
    // -1: none.
    int16_t accessLevel = -1;
    // 1 SURFACE_ICON for module icons, 0 SURFACE_VIS for full views, 4 SIGICON for signal icons.
    int16_t surfaceType = 1;
    std::string surfaceName = "0";
    std::string formatString;
    std::unique_ptr<IconIndexBinding> indexBinding;

protected:
    // Marks an icon as being worked on while it walks the surface it shows, so that an icon
    // reached again through that surface (a view of its own surface, two modules showing each
    // other) does nothing instead of recursing without end.
    class Entry {
    public:
        explicit Entry(bool& flag) : flag_(flag), entered_(!flag) { flag_ = true; }
        ~Entry() {
            if (entered_) {
                flag_ = false;
            }
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        bool entered() const { return entered_; }

    private:
        bool& flag_;
        bool entered_;
    };

    // The module's surface of that type named surfaceName; null without module.
    Surface* surfaceOfType(int16_t type) const;
    // The first object of that surface; null without module, surface or objects.
    VisObj* chainOfType(int16_t type) const;
    // Hands `work` the first object of the shown surface of that type, with the icon marked busy;
    // nothing when that surface is empty or the icon is already being worked on.
    template <typename Work> void withShownChain(int16_t type, Work work) {
        const Entry entry(busy_);
        if (VisObj* first = chainOfType(type); entry.entered() && first) {
            work(*first);
        }
    }
    // Message 207 when the module holds global data or sits under a module pointer and the owner
    // does not; then, for a module under a pointer, the check that the name carries an index.
    void checkPointerBinding(Modul* owner, bool withGlobalCheck);
    // The array index of the name: checks it and creates the index binding.
    void bindArrayIndex(Modul* owner);
    // The frame of the drawing of the shown surface: the index binding applied, the drawing set
    // up at the offset and zoom, the view's module and surface swapped for the shown ones and the
    // conditions evaluated; `work` gets the shown chain (null when empty) and the surface of the
    // window being drawn. Nothing without a module.
    void drawShown(const DrawContext& ctx, const std::function<void(VisObj* first, Surface* host)>& work);
    // Reports that the module could not be found for the copy; `keyword` heads the context.
    void reportUnbound(Modul* instance, const char* keyword, bool withDefinition) const;

    bool busy_ = false;

private:
    // The index values whose array-index error was reported already.
    std::set<int32_t> reportedIndexErrors_;
};

// The button of a press on an icon.
enum class IconClick { Left, Right };

// The module's click handling for a module icon; `atIcon` is the pointer relative to the icon,
// `atView` in the view. Answers 1 when the click is handled.
int clickModulIcon(ViewState& view, VisIcon& icon, Modul* owner, IconClick button, platform::Point atIcon,
                   platform::Point atView, IconViewHost& host);
// A full view takes the right button only: the module's pop-up menu.
int clickFullView(ViewState& view, VisIcon& full, IconClick button, platform::Point atView, IconViewHost& host);

class VisFull : public VisIcon, public FullViewSource {
public:
    VisFull();
    VisFull(const VisFull& source);

    void addTooltip(ViewState& view, int16_t dx, int16_t dy) override;
    void emitC(CodeWriter* writer) override;
    void emitCTable(CodeWriter* writer) override;
    void bind(Modul* modul) override;
    int16_t countBarFields() override;
    int16_t getType() const override { return VisType::Full; }
    void checkSurfaceKind(Surface* surface) override;
    void onKeyDown(const DrawContext& ctx, Modul* modul, int16_t virtualKey, std::string_view surface) override;
    void openChart(const DrawContext* ctx) override;
    bool bindToInstance(Modul* instance) override;

    Surface* shownSurface() const override;
    platform::Point shownOffset() const override;

private:
    // The view's C line with the value case of the module it shows and its pool slots.
    void emitCLine(CodeWriter& writer, const TargetRecord& record);

public:
    // The type of the surface that holds the view: SURFACE_CTR and SURFACE_PRINT are kept, every
    // other kind counts as SURFACE_VIS (0).
    int16_t hostSurfaceType = 0;
};

// A sub-module on a signal-flow surface. Its share of the signal functions (the inlined code of a
// virtual module, the calls of the module's signal methods) is written by the signal-flow code.
class VisSigIcon : public VisIcon {
public:
    VisSigIcon();
    VisSigIcon(const VisSigIcon& source);

    int16_t getType() const override { return VisType::SigIcon; }
    bool bindToInstance(Modul* instance) override;
    void emitSignalIconCode(SignalCode* code) override;
    void emitSignalFlow(SignalCode* code, std::string& text) override;
    VisObj* findSigIcon(std::string_view name) override;
};
