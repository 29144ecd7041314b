#pragma once

// A module icon (model keyword ICON, type 12) shows in miniature a surface of another module, its
// label underneath, and opens that module's window when clicked. A full view (FULL, type 14)
// embeds another module's visualisation surface into its host surface, and a signal icon (SIGICON,
// type 25) stands for a sub-module on a signal-flow surface. Each may name one instance of a module
// array, by a constant index or by an element whose value chooses the instance while it is shown.

#include "lumeno/vis/VisObj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class Element;
class Modul;

// The run-time choice of an array instance; owned by its icon and never copied.
struct IconIndexBinding {
    // Null for a constant index.
    Element* indexElement = nullptr;
    // The instance a constant index named; null when it named none.
    Modul* fixedModule = nullptr;
};

class VisIcon : public VisObj {
public:
    static constexpr std::size_t maxNameLength = 149;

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
    // The clickable object of the shown surface under the point, relative to the icon.
    bool hitTest(int16_t x, int16_t y, VisObj*& object);
    // 1 when the access level reaches the icon's; else run-time message 30045 and 0.
    int checkAccessLevel();
    // Moves the icon to the array instance that its binding selects now.
    void applyIndexBinding();

    void markUsed() override;
    void halveCoordinates() override;
    void addTooltip(CWnd* window, CCustomView* view, int16_t dx, int16_t dy) override;
    void emitJava(JavaExport* writer) override;
    void drawStatic(platform::Dc& dc) override;
    void bind(Modul* modul) override;
    void drawDynamic(platform::Dc& dc) override;
    void update(platform::Dc& dc) override;
    void activate() override;
    Modul* getModul() override;
    void check() override;
    int16_t countObjects() override;
    int16_t countMenuItems(int16_t inMenu) override;
    VisObj* findIconDisplay() override;
    int16_t getType() const override { return VisType::Icon; }
    platform::Rect getRect() override;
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
};

class VisFull : public VisIcon, public FullViewSource {
public:
    VisFull();
    VisFull(const VisFull& source);

    void addTooltip(CWnd* window, CCustomView* view, int16_t dx, int16_t dy) override;
    void emitC(CodeWriter* writer) override;
    void emitCTable(CodeWriter* writer) override;
    void bind(Modul* modul) override;
    int16_t countBarFields() override;
    int16_t getType() const override { return VisType::Full; }
    void checkSurfaceKind(Surface* surface) override;

    Surface* shownSurface() const override;
    platform::Point shownOffset() const override;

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
    void emitSignalIconCode(SignalCode* code) override;
    void emitSignalFlow(SignalCode* code, std::string& text) override;
    VisObj* findSigIcon(std::string_view name) override;
};
