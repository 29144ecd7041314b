#pragma once

// An element field (model keyword ELEM, type 11): one value of one element, drawn in the style of
// a display definition and, where the user may, changed by clicking it. Four names stand for
// values of the PC itself instead of an element (PC_SYSTIME, PC_SYSDATE, PC_RECTIME,
// PC_RECDATE); PC_PWDLEVEL is accepted as a name too. The field's display options are its second
// base.

#include "lumeno/surface/DrawToolkit.h"
#include "lumeno/fields/VisFormat.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/surface/ViewWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ENum;
class Element;
class VisDef;
class VisElemDef;

// What a view gives its element fields: the spin buttons, the tool tips and the scroll position.
// Null in a view state that no window shows (headless runs, tests without a fake).
class ElemFieldHost {
public:
    virtual ~ElemFieldHost() = default;
    // A spin button as a child of the view with control id 1524, at `rect` (client area, y down).
    virtual std::unique_ptr<SpinControl> makeSpinControl(const platform::Rect& rect) = 0;
    // Adds the tool (id new) or updates its text and rectangle.
    virtual void addTool(int32_t id, const platform::Rect& rect, std::u16string_view text) = 0;
    virtual void updateTool(int32_t id, const platform::Rect& rect, std::u16string_view text) = 0;
    // The horizontal and vertical scroll position of the view.
    virtual platform::Point scrollPosition() const = 0;
};

// The key queues of the emulated displays: a key field pressed with the mouse puts its key code
// into the queue of its display as a key of the keyboard would. Null while no display emulation
// takes keys.
class DisplayKeyQueue {
public:
    virtual ~DisplayKeyQueue() = default;
    virtual void putKeyInQueue(int16_t display, int16_t key) = 0;
    virtual void releaseKey(int16_t display) = 0;
};

class VisElem : public VisObj, public VisFormat {
public:
    static constexpr std::size_t nameSize = 150;
    static constexpr std::size_t maxOptionLength = 199;
    static constexpr std::size_t maxToolText = 500;

    // Which value of the element is shown.
    enum Selector : int16_t { value = 0, setup = 1, minRange = 2, maxRange = 3 };

    VisElem();
    // A generated field (the debug views): the names cut at 149 characters, the options read from
    // `option` under the context " ".
    VisElem(std::string_view name, VisDef* definition, int32_t x, int32_t y, std::string_view option);
    VisElem(const VisElem& source);
    ~VisElem() override;

    // The fields that exist now; counted in the run.
    static int32_t count();

    // "Name" (with the "->setup" / "->minRange" / "->maxRange" selector), "Darstellungsart",
    // "xpos", "ypos" (coordinates; the "s" form only with `controllerForm`), "Option", "DID",
    // "Color", "ColorBk", "SubTxtNo", "Rot"; other names are ignored.
    void setAttr(std::string_view name, std::string_view value, bool controllerForm);

    // --- Operations of the chain ------------------------------------------------------------------
    void markUsed() override;
    void halveCoordinates() override;
    void emitC(CodeWriter* writer) override;
    void emitCTable(CodeWriter* writer) override;
    void addTooltip(ViewState& view, int16_t dx, int16_t dy) override;
    void emitJava(JavaExport* writer) override;
    void drawStatic(const DrawContext& ctx) override;
    void bind(Modul* modul) override;
    void drawDynamic(const DrawContext& ctx) override;
    void update(const DrawContext& ctx) override;
    int onInput(const DrawContext& ctx, int32_t x, int32_t y, int32_t event) override;
    void activate(ViewState& view) override;
    void registerElementUse(Modul* modul) override;
    void bindEmbDisplay(EmbDisplay* display) override;
    int hasNoElemField() override { return 0; }
    void check() override;
    int allowsEdit() override { return 1; }
    void markPrintSurface() override;
    int16_t countBarFields() override;
    int16_t getType() const override { return VisType::Elem; }
    platform::Rect getRect(const ViewState& view) override;
    int isOperable() override;
    int isClickable() override { return 1; }
    void resetState() override;
    void checkSurfaceKind(Surface* surface) override;
    void onKeyDown(const DrawContext& ctx, Modul* modul, int16_t virtualKey, std::string_view surface) override;
    // Only element fields have it: the element's access test for the mode (1 passes).
    virtual int testPwdLevel(int16_t mode);

    // --- The field's own ----------------------------------------------------------------------------

    // Forgets what was drawn last, so that the next update draws.
    void resetShownValue();
    // Compares the element's (or the PC's) value and state and the operability with what was drawn
    // last, keeps what changed and answers 1 when the field must be drawn again.
    int hasValueChanged();

    // What the display definitions draw. A numeric field whose name carries a selector shows the
    // value it names (the standard value, Low or High) instead of the element's shown value; every
    // other field shows the element's. The text is hexadecimal when HD is set.
    double shownValue();
    double shownValueClamped();
    int limitState();
    std::u16string shownValueText(int leadingZeros);
    // Before a value is drawn without a background, with the context mapped to the field: puts
    // back what lay under the texts drawn before, so that no pixel of an old text stays, and keeps
    // what lies under the new one. Works on a picture only (a window or page cannot be read back).
    void prepareValueBackdrop(const DrawContext& ctx);
    // The calibration command of the view: opens the element's calibration when its access test
    // of mode 1 passes.
    void calibrate();

    // The field's tool-tip text as the views show it.
    std::u16string toolText();

    // A step of the field's spin button to `value`: taken only while the field is operable and
    // the element's access test passes, as a click would be. Answers 1 when the value was set.
    int onSpinChange(double value);

    Element* getElement() const { return element_; }
    VisDef* getDefinition() const { return definition_; }
    Surface* getSurface() const { return surface_; }
    void setSurface(Surface* surface) { surface_ = surface; }
    int16_t getSelector() const { return selector_; }
    const std::string& getElementName() const { return elementName_; }
    const std::string& getTargetName() const { return targetName_; }
    const std::string& getNameText() const { return nameText_; }
    const std::string& getOptionText() const { return optionText_; }
    const std::string& getDefinitionName() const { return definitionName_; }
    // For fields made without the model readers (generated fields, tests).
    void setElement(Element* element) { element_ = element; }
    void setDefinition(VisDef* definition) { definition_ = definition; }
    void setSelector(int16_t selector) { selector_ = selector; }
    void setElementName(std::string name) { elementName_ = std::move(name); }
    void setTargetName(std::string name) { targetName_ = std::move(name); }
    void setNameText(std::string text) { nameText_ = std::move(text); }
    void setOptionText(std::string text) { optionText_ = std::move(text); }
    void setDefinitionName(std::string name) { definitionName_ = std::move(name); }

    // --- Laid out by the display definitions ------------------------------------------------------
    int32_t valueWidth = 0;
    int32_t valueHeight = 0;
    int32_t descWidth = 0;
    int32_t descHeight = 0;
    int32_t unitWidth = 0;
    int32_t unitHeight = 0;
    // Left, top, right, bottom of the value text as last laid out.
    platform::Rect valueRect{0, 0, 0, -1};

    int32_t zoom = 100;
    int32_t posX = 0;
    int32_t posY = 0;
    std::string textColor = "GLOBAL";
    std::string bkColor = "GLOBALBK";
    // The sub-text numbers D, V and U.
    int16_t subTextD = 0;
    int16_t subTextV = 0;
    int16_t subTextU = 0;
    // The embedded display the surface shows; -1 for none.
    int16_t displayNumber = -1;
    int32_t toolId = 0;
    // The radio display's grid (columns, rows, entries), laid out by its definition.
    int32_t radioColumns = 0;
    int32_t radioRows = 0;
    int32_t radioEntries = 0;
    // What lay under a moving or turning picture.
    SaveUnderBitmap saveUnder;

private:
    // An indexed reference follows the current value of its index element in the module the view
    // draws.
    void resolveAtRuntime(const ViewState& view);
    VisElemDef* elemDef() const;
    // The numeric element whose standard value or limit the selector names; null for a field that
    // shows the value.
    ENum* selectedNumber() const;
    bool isNumericWithSpin() const;
    void placeSpinControl(const ViewState& view);

    Element* element_ = nullptr;
    VisDef* definition_ = nullptr;
    Surface* surface_ = nullptr;
    double lastShownValue_ = -1.0;
    int32_t lastShownState_ = -1;
    int16_t lastOperability_ = -1;
    std::string elementName_;
    std::string targetName_;
    std::string nameText_;
    std::string optionText_;
    std::string definitionName_;
    int16_t selector_ = value;
    std::unique_ptr<SpinControl> spin_;
};

// The run's element fields: their count, the next tool id, the next Java number of elements, and
// the emulated displays' key queues (null without them). The windows' side of the fields is a
// view's (ViewState::elemFields).
struct ElemFieldState {
    int32_t count = 0;
    int32_t nextToolId = 0;
    int16_t nextJavaNumber = 0;
    DisplayKeyQueue* keys = nullptr;
};
// The current run's.
ElemFieldState& elemFieldState();
