#pragma once

// A multi-element chart (model keyword MNUM, type 13): up to ten elements shown together in the
// style of a chart definition (a trend over the recording, a spider of the current values, or an
// outside control). The chart holds what is per chart: its element list, position and options,
// the point buffers a trend chart draws from, the per-channel settings that the legend shows and
// the settings file keeps from one run to the next.

#include "lumeno/charts/ChartControls.h"
#include "lumeno/fields/VisFormat.h"
#include "lumeno/surface/VisObj.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ChartLegend;
class Element;
class Modul;
class PlugInSystem;
class VisDef;
class VisMNumDef;

// What a channel of a chart keeps: the legend shows it, the settings file stores it.
// A scroll bar of a chart: it starts at 0 to 100 with a page of 25.
struct ScrollBar : ScrollBarState {
    ScrollBar() {
        maximum = 100;
        page = 25;
    }
};

struct ChartChannelSettings {
    // BC, FC: Windows colours.
    int32_t fillColor = 0;
    int32_t curveColor = 0;
    // LA: a pen style, 0 solid to 4 dash-dot-dot.
    int32_t lineStyle = 0;
    // SK.
    int32_t show = 1;
    // Set when the settings file gave the channel its values.
    int32_t loaded = 0;
    // AZ.
    int32_t autoZoom = 0;
    // ZY, ZX.
    int32_t yZoomIndex = 0;
    int32_t timeZoomLevel = 0;
    // YS.
    float yOffset = 0.0F;
};

class VisMNum : public VisObj, public VisFormat {
public:
    static constexpr std::size_t maxElements = 10;
    static constexpr std::size_t nameSize = 150;
    static constexpr std::size_t pointCapacity = 6020;
    static constexpr const char* modelKeyword = "MNUM";
    static constexpr const char* settingsFileName = "vmnumsettings";
    // The kinds of element a chart shows, as getElemType answers them.
    static constexpr int numericElement = 1;
    static constexpr int binaryElement = 2;
    static constexpr int textElement = 3;

    VisMNum();
    // The copy for a module instance: names, elements, definition, options and position; no
    // buffers, no number.
    VisMNum(const VisMNum& source);
    ~VisMNum() override;

    // The charts that exist now; counted in the run.
    static int32_t count();

    // "ElemList", "Darstellungsart" (an unknown name ends the import), "xpos", "ypos", "Option",
    // "DID"; other names are ignored.
    void setAttr(std::string_view name, std::string_view value);

    // Takes the module's next chart number and binds each name in the module. A name that cannot
    // be bound ends the import; answers false then.
    bool bindToInstance(Modul* modul);

    // --- Operations of the chain ------------------------------------------------------------------
    VisMNum* findMNum() override { return this; }
    void startChart() override;
    void stopChart() override;
    void drawStatic(const DrawContext& ctx) override;
    void drawDynamic(const DrawContext& ctx) override;
    void update(const DrawContext& ctx) override;
    void drawChart(const DrawContext& ctx) override;
    void openChart(const DrawContext* ctx) override;
    int onInput(const DrawContext& ctx, int32_t x, int32_t y, int32_t event) override;
    void check() override;
    void setVisible(int visible) override;
    platform::Rect getRect(const ViewState& view) override;
    int16_t getType() const override { return VisType::MNum; }
    int isOperable() override { return 1; }
    int isClickable() override { return 1; }

    // --- The chart's own ----------------------------------------------------------------------------

    const std::vector<std::string>& getElementNames() const { return names_; }
    Element* getElement(std::size_t index) const { return index < elements_.size() ? elements_[index] : nullptr; }
    std::size_t getElementCount() const { return names_.size(); }
    // For charts made without the model readers (tests, generated views).
    void setElements(std::vector<std::string> names, std::vector<Element*> elements);
    VisDef* getDefinition() const { return definition_; }
    // Null when the named definition is no chart definition.
    VisMNumDef* chartDef() const;
    void setDefinition(VisDef* definition) { definition_ = definition; }
    const std::string& getOptionText() const { return optionText_; }
    // Empty without a definition.
    std::string getDefinitionName() const;
    Modul* getModul() override { return modul_; }
    int16_t getChartNumber() const { return chartNumber_; }

    // --- Channel settings and the settings file ---------------------------------------------------

    std::array<ChartChannelSettings, maxElements> channels;

    // "<module C name>_<chart number>".
    std::string settingsKey();
    // The chart's entry of the settings file, closed by "; \n".
    std::string settingsEntry();
    // Replaces the chart's entry in `folder`'s settings file (a chart without elements writes
    // nothing); the file is written whole or left as it was. False when it could not be written.
    bool saveSettings(const std::filesystem::path& folder);
    // Takes the chart's entry from `folder`'s settings file. Channels without settings take the
    // chart's background as fill colour and their colour-list entry as curve colour.
    void loadSettings(const std::filesystem::path& folder);
    // The first channel with loaded settings gives its zooms back to its element and to the time
    // window, once per run; later charts and channels keep the current zooms.
    void restoreSavedZoomOnce();
    // The channel buttons under the plot; made with the chart, bound to `channels`.
    ChartLegend& legend() { return *legend_; }

    int32_t posX = 0;
    int32_t posY = 0;
    int16_t selectedChannel = 0;

    // --- What the chart's controls show and do --------------------------------------------------
    // The chart keeps the controls' state; where a view draws the chart (ViewState::chartControls),
    // each control also gets a window, bound to its link, which shows that state.

    struct Controls {
        bool created = false;
        bool timeControls = false;
        bool valueControls = false;
        bool horizontalShown = false;
        bool timeZoomShown = false;
        bool yZoomShown = false;
        ScrollBar horizontal;
        ScrollBar vertical;
        // Bound to the handlers below for as long as the chart lives.
        BmBtnLink info;
        BmBtnLink yZoomOut;
        BmBtnLink yZoomIn;
        BmBtnLink timeZoomOut;
        BmBtnLink timeZoomIn;
        // The vertical bar takes its run's number first.
        ScBarLink verticalBar;
        ScBarLink horizontalBar;
    };
    Controls controls;

    // Each runs at once, or after the drawing under way when one is.
    void onTimeZoomIn();
    void onTimeZoomOut();
    void onYZoomIn();
    void onYZoomOut();
    // `code` is a scroll code; the position counts for the end of scrolling and thumb moves.
    void onValueScroll(int16_t code, int32_t position);
    // Puts the view's chart cursor where the time bar now stands.
    void onTimeScroll(ViewState& view, int32_t position);
    // Shows the selected element's information text.
    void onInfo();

    // The Y zoom factor of the element's zoom index (1 ... 10000).
    static int32_t yZoomFactor(Element* element);
    // Sets the index on the selected element and, with the coupling setting, on every element of
    // the same type (which then takes the selected element's Y offset too).
    void setSelectedYZoom(int index);
    // Lets the selected element's zoom follow its values when its channel has AutoZoom.
    void autoYZoomStep();
    // The rows of legend buttons that the names need beside a plot `plotWidth` wide.
    int legendRows() const;

    // --- The trend chart's points ---------------------------------------------------------------

    Element* selectedElement() const { return getElement(static_cast<std::size_t>(selectedChannel)); }
    bool hasBuffers() const { return !times.empty(); }
    void allocateBuffers();

    std::array<std::vector<float>, maxElements> values;
    // Each point's place as a fraction of the view it was placed in (placedViewStart, placedViewWidth),
    // 10 added after a gap; its time on the axis and whether a gap lies before it, from which it
    // is placed again when the chart is drawn under another view.
    std::vector<float> times;
    std::vector<int64_t> pointTimes;
    std::vector<uint8_t> gapBefore;
    int64_t placedViewStart = 0;
    int64_t placedViewWidth = 0;
    int32_t pointCount = 0;
    int64_t lastViewWidth = 0;
    int64_t firstPointTime = -1;
    int64_t lastPointTime = -1;
    int32_t savedPlotHeight = -1;
    int16_t shownChannel = -1;
    int32_t shownYZoom = -1;
    double shownYOffset = 0.0;
    int16_t channelChanged = 0;
    int16_t repositionThumb = 1;
    int16_t rebuild = 1;
    // Set once the legend made its channel buttons: their colours then drive the curves.
    bool hasChannelButtons = false;
    // What the trend chart's drawing keeps between two drawings of this chart: the axes' colour
    // (the inverse of the background, set at every drawing), whether the next drawing of the chart
    // part draws everything (set by every static drawing) and whether the documentation's picture
    // is being drawn.
    int32_t axisColor = 0;
    int32_t firstDrawing = 1;
    bool drawingDocumentation = false;
    std::array<double, maxElements> autoZoomMax{};

private:
    void setElementList(std::string_view value);
    // The scroll bars and the shown controls after a drawing of the chart part.
    void updateControls(ViewState& view, PlugInSystem& system);
    void bindControls();
    // Makes the controls' windows on the view that draws (its chart control host), or moves those
    // that exist, to where the chart now is in `dc`.
    void placeControls(ViewState& view, const platform::Dc& dc);
    // Shows or hides the controls' windows as the shown flags say.
    void showControls();

    std::unique_ptr<ChartLegend> legend_;
    VisDef* definition_ = nullptr;
    std::string optionText_;
    std::vector<std::string> names_;
    std::vector<Element*> elements_;
    Modul* modul_ = nullptr;
    int16_t chartNumber_ = 0;
    // The view whose host made the controls' windows, where their scrolls put the cursor; null
    // while no window exists. The windows go with their view.
    ViewState* controlsView_ = nullptr;
};
