/*
 * Implements a chart of several element channels: it reads the attributes, finds the elements,
 * keeps each channel's look in a settings file and leaves the picture to its definition
 * (VisMNumDef). The calls build on each other: attributes give the names, bindToInstance finds the
 * elements and numbers the chart, openChart loads the settings under a key made from that number,
 * and drawStatic places the controls that update then refreshes. Zoom and scroll handlers change
 * the shared Element, PlugInSystem or ViewState, and later drawing calls read the new state from
 * there.
 */
#include "lumeno/charts/VisMNum.h"

#include "fundel/Fundel.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/BurstGraph.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/charts/ChartControls.h"
#include "lumeno/charts/ChartLegend.h"
#include "lumeno/surface/Coordinates.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/charts/VisMNumDefs.h"
#include "lumeno/surface/VisState.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <functional>

namespace {

constexpr int messageDefinitionNotFound = 4;
constexpr int messageInvalidDefinition = 67;
constexpr int messageBadFormatChars = 85;
constexpr int16_t fatalMissingElement = -12;
constexpr int16_t fatalUnknownDefinition = -20;
constexpr int16_t elementFieldUserType = 11;
// One character less than the name size; setElementList cuts longer names to this length.
constexpr std::size_t nameLimit = VisMNum::nameSize - 1;

// Separator and end mark frame one chart's entry, as in "Pump_1 : Speed(BC=255 FC=0 ...) ,; " and
// a line end. Saving, erasing and loading all search for these exact strings, so a change makes
// the entries of existing files unreadable.
constexpr std::string_view entrySeparator = " : ";
constexpr std::string_view entryEnd = "; \n";

// The start of the key's entry: the key at a line's start followed by the separator, so that
// "Pump_1" never takes the entry of "Pump_10" or "MainPump_1".
std::size_t findEntry(std::string_view file, std::string_view key) {
    // A hit in the wrong place is skipped by the key's length and the search goes on, so a later
    // true entry is still found.
    std::size_t at = 0;
    while ((at = file.find(key, at)) != std::string_view::npos) {
        const bool lineStart = at == 0 || file[at - 1] == '\n';
        if (lineStart && file.substr(at + key.size(), entrySeparator.size()) == entrySeparator) {
            return at;
        }
        at += key.size();
    }
    return std::string_view::npos;
}

// The text after "<key>=" in a channel part; nothing when the part does not name the key.
std::optional<std::string_view> valueOf(std::string_view part, std::string_view key) {
    std::size_t at = 0;
    while ((at = part.find(key, at)) != std::string_view::npos) {
        // A key counts only after '(' or a blank and directly before '='. In "(BC=5 FC=7" the key
        // "FC" gives "7", and the text returned runs on to the end of the part, so the number
        // reader has to stop at the first character that does not belong to the number.
        const bool wordStart = at == 0 || part[at - 1] == '(' || part[at - 1] == ' ';
        if (wordStart && part.substr(at + key.size(), 1) == "=") {
            return part.substr(at + key.size() + 1);
        }
        at += key.size();
    }
    return std::nullopt;
}

// A key that is missing leaves its field as it was, so entries with fewer keys can still be read.
// The two switches are brought to 0 or 1, whatever number the file holds. The channel counts as
// loaded even if none of the keys was found, which keeps loadSettings from giving it the default
// colours.
void applyPart(std::string_view part, ChartChannelSettings& channel) {
    const auto readInt = [&](std::string_view key, int32_t& target) {
        if (const auto value = valueOf(part, key)) {
            target = platform::atoiC(*value);
        }
    };
    readInt("BC", channel.fillColor);
    readInt("FC", channel.curveColor);
    readInt("LA", channel.lineStyle);
    readInt("SK", channel.show);
    channel.show = channel.show != 0 ? 1 : 0;
    readInt("AZ", channel.autoZoom);
    channel.autoZoom = channel.autoZoom != 0 ? 1 : 0;
    readInt("ZY", channel.yZoomIndex);
    readInt("ZX", channel.timeZoomLevel);
    if (const auto value = valueOf(part, "YS")) {
        channel.yOffset = static_cast<float>(platform::atofC(*value));
    }
    channel.loaded = 1;
}

} // namespace

// Each constructor raises the shared chart count and the destructor lowers it, so a further
// constructor has to do the same or count() goes wrong.
VisMNum::VisMNum() : legend_(std::make_unique<ChartLegend>(*this)) {
    bindControls();
    ++visState().chartCount;
}

// The copy takes format, position, definition, option text, names and elements, but not the module
// or the chart number. It needs its own bindToInstance before settingsKey names an entry of its
// own. The legend is made new because it refers to its chart.
VisMNum::VisMNum(const VisMNum& source)
    : VisObj(), VisFormat(source), posX(source.posX), posY(source.posY), legend_(std::make_unique<ChartLegend>(*this)),
      definition_(source.definition_), optionText_(source.optionText_), names_(source.names_),
      elements_(source.elements_) {
    // The VisObj base is built by its default constructor here, so origin and did have to be
    // carried over by hand.
    setOrigin(source.getOrigin());
    setDid(source.getDid());
    // The call-backs hold a pointer to the chart, so the copy registers itself instead of sharing
    // the source's.
    bindControls();
    ++visState().chartCount;
}

VisMNum::~VisMNum() {
    --visState().chartCount;
}

int32_t VisMNum::count() {
    return visState().chartCount;
}

// Names not listed here are passed over without a message. An unknown definition is reported and
// leaves definition_ null; the drawing methods then do only what VisObj does.
void VisMNum::setAttr(std::string_view name, std::string_view value) {
    if (name == "ElemList") {
        setElementList(value);
    } else if (name == "Darstellungsart") {
        definition_ = findVisDef(value);
        if (!definition_) {
            reportFatalError(fatalUnknownDefinition, std::string(value), errHandler().getContextPath(), false);
        }
    } else if (name == "xpos") {
        posX = readNumber(value, "VisMNum->xpos: only number");
    } else if (name == "ypos") {
        posY = readNumber(value, "VisMNum->ypos: only number");
    } else if (name == "Option") {
        // The parser gets the value, and the raw text is kept as well because check() searches it
        // for characters that are not allowed.
        parse(value, getOrigin());
        optionText_ = std::string(value);
    }
}

// Blanks and tabs go first, even inside a name, and empty parts are dropped: "A, ,B" gives the two
// names A and B. The new list replaces the old one, and the elements stay null until
// bindToInstance looks them up.
void VisMNum::setElementList(std::string_view value) {
    std::string list(value);
    std::erase_if(list, [](char c) { return c == ' ' || c == '\t'; });
    names_.clear();
    elements_.clear();
    std::size_t start = 0;
    bool tooMany = false;
    // The search result is cut to the list's size, so the last part ends there; start then becomes
    // size + 1 and ends the loop. An empty list gives one empty part, which is skipped.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view part = std::string_view(list).substr(start, comma - start);
        start = comma + 1;
        if (part.empty()) {
            continue;
        }
        // Tested before a name is added, so exactly maxElements names raise no message. The flag
        // lets the message come once, however many names are left over.
        if (names_.size() == maxElements) {
            tooMany = true;
            break;
        }
        if (part.size() > nameLimit) {
            errHandler().report("VisMNum->ElemList: name too long, cut to 149 characters", ErrHandler::freeText);
        }
        names_.emplace_back(part.substr(0, nameLimit));
    }
    if (tooMany) {
        errHandler().report("VisMNum->ElemList: more than 10 elements, the rest is left out", ErrHandler::freeText);
    }
    elements_.assign(names_.size(), nullptr);
}

// Keeps both lists equally long and within maxElements: surplus names and elements are cut off,
// and names without an element get null. Other methods use one index for names_, elements_ and
// channels, and rely on this.
void VisMNum::setElements(std::vector<std::string> names, std::vector<Element*> elements) {
    names_ = std::move(names);
    elements_ = std::move(elements);
    names_.resize(std::min(names_.size(), maxElements));
    elements_.resize(names_.size(), nullptr);
}

bool VisMNum::bindToInstance(Modul* modul) {
    modul_ = modul;
    // The number goes up with each bind to the same module and becomes part of the settings key.
    // Charts must therefore be bound in the same order each time, or they pick up one another's
    // entries.
    chartNumber_ = ++visState().chartNumbers[modul];
    elements_.assign(names_.size(), nullptr);
    // Without a module no name can be looked up, so only a chart without names counts as bound.
    if (!modul) {
        return names_.empty();
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        Modul* owner = nullptr;
        elements_[i] = modul->findElementRefIndexed(names_[i], &owner, getOrigin());
        if (!elements_[i]) {
            // The first missing element ends the search, and the entries after it stay null. Code
            // that walks elements_ therefore has to test each pointer.
            reportFatalError(fatalMissingElement, names_[i], getOrigin(), false);
            return false;
        }
    }
    return true;
}

VisMNumDef* VisMNum::chartDef() const {
    // Null both without a definition and with one of another kind, so callers need only this one
    // test before they draw.
    return dynamic_cast<VisMNumDef*>(definition_);
}

std::string VisMNum::getDefinitionName() const {
    return definition_ ? definition_->name : std::string();
}

void VisMNum::check() {
    {
        // The place is set only for this block; VisObj::check below runs after it has been given
        // back.
        const ErrHandler::PlaceScope place(errHandler(), getOrigin());
        if (!definition_) {
            errHandler().report("VisMNum", messageDefinitionNotFound);
        } else {
            if (definition_->userType == elementFieldUserType) {
                errHandler().report(definition_->name, messageInvalidDefinition);
            }
            definition_->check();
        }
        if (optionText_.find_first_of("(){}+*\\/") != std::string::npos) {
            errHandler().report("VisMNum", messageBadFormatChars);
        }
    }
    VisObj::check();
}

// --- Settings file ---------------------------------------------------------------------------------

std::string VisMNum::settingsKey() {
    // The second chart bound to a module named "Pump" gets "Pump_2"; without a module the key is
    // just "_" and the number.
    return (modul_ ? modul_->getCName() : std::string()) + platform::formatC("_%d", chartNumber_);
}

// Writes one group for each name, in the order of names_, and loadSettings matches the groups by
// that same order. Each group ends in a comma, the last one too, which leaves an empty rest when
// the entry is split.
std::string VisMNum::settingsEntry() {
    std::string entry = settingsKey();
    entry += entrySeparator;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const ChartChannelSettings& c = channels[i];
        entry += names_[i];
        entry += '(';
        entry += platform::formatC("BC=%d FC=%d LA=%d SK=%d AZ=%d ZY=%d ZX=%d YS=%0.10f", c.fillColor, c.curveColor,
                                   c.lineStyle, c.show, c.autoZoom, c.yZoomIndex, c.timeZoomLevel,
                                   static_cast<double>(c.yOffset));
        entry += ") ,";
    }
    entry += entryEnd;
    return entry;
}

// Replaces this chart's entry in the file shared by the charts and keeps the others. A chart
// without names has nothing to store and reports success without touching the file.
bool VisMNum::saveSettings(const std::filesystem::path& folder) {
    if (names_.empty()) {
        return true;
    }
    const std::filesystem::path path = folder / settingsFileName;
    std::string file;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        platform::FileContent content = platform::readWholeFile(path);
        if (!content.error.empty()) {
            // Rewriting what could not be read would lose the other charts' entries.
            return false;
        }
        file.assign(content.bytes.begin(), content.bytes.end());
    }
    const std::string key = settingsKey();
    // Every entry of the chart goes, so that a damaged file with two cannot give the older one back.
    for (std::size_t at = findEntry(file, key); at != std::string::npos; at = findEntry(file, key)) {
        // An entry without an end mark is erased up to the end of the file, as nothing tells where
        // it stops.
        const std::size_t end = file.find(entryEnd, at);
        file.erase(at, end == std::string::npos ? std::string::npos : end - at + entryEnd.size());
    }
    // An entry is found only at a line start: after a last line without its end it would be lost.
    if (!file.empty() && file.back() != '\n') {
        file += '\n';
    }
    file += settingsEntry();
    return platform::writeFileAtomic(path, file);
}

// Resets the channels, reads the chart's entry if there is one, and gives default colours to the
// channels that got no group. A file that is missing or cannot be read is no error here: all
// channels then end up with the defaults.
void VisMNum::loadSettings(const std::filesystem::path& folder) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        channels[i] = ChartChannelSettings{};
    }
    const platform::FileContent content = platform::readWholeFile(folder / settingsFileName);
    if (content.error.empty()) {
        const std::string file(content.bytes.begin(), content.bytes.end());
        const std::string key = settingsKey();
        if (const std::size_t at = findEntry(file, key); at != std::string::npos) {
            const std::size_t begin = at + key.size() + entrySeparator.size();
            const std::size_t end = std::min(file.find(entryEnd, begin), file.size());
            std::string_view parts = std::string_view(file).substr(begin, end - begin);
            for (std::size_t i = 0; i < names_.size() && !parts.empty(); ++i) {
                const std::size_t comma = std::min(parts.find(','), parts.size());
                const std::string_view part = parts.substr(0, comma);
                // Takes the comma away too, but no more than is left: the last part may have no
                // comma behind it.
                parts.remove_prefix(std::min(comma + 1, parts.size()));
                const std::size_t open = part.find('(');
                // Position and name must both fit. If the elements were reordered from A, B to B,
                // A, neither group matches and both channels fall back to the defaults.
                if (open != std::string_view::npos && part.substr(0, open) == names_[i]) {
                    applyPart(part.substr(open), channels[i]);
                }
            }
        }
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (channels[i].loaded == 0) {
            channels[i].fillColor = bkColor;
            channels[i].curveColor = colorTable[i];
        }
    }
}

// Gives back the zoom of the first loaded channel only, once for all charts, since the mark is
// kept in the PlugInSystem. With no loaded channel the mark stays unset, so a later call or
// another chart can still do it. It has to follow loadSettings, which sets the loaded flags.
void VisMNum::restoreSavedZoomOnce() {
    PlugInSystem* system = plugInSystem();
    if (!system || system->chartZoomRestored != 0) {
        return;
    }
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (channels[i].loaded == 0) {
            continue;
        }
        if (Element* element = elements_[i]) {
            element->setYZoomIndex(channels[i].yZoomIndex);
            element->setYOffset(channels[i].yOffset);
        }
        // The time zoom belongs to the whole system, so it is set even when the channel has no
        // element.
        system->setZoomLevel(channels[i].timeZoomLevel);
        system->chartZoomRestored = 1;
        return;
    }
}

// --- Drawing --------------------------------------------------------------------------------------------

namespace {

// Indexed by an element's Y zoom index; index 3 magnifies 10 times and shows a tenth of the range.
// The largest index below must stay the table's length minus one, because the clamps rely on it.
constexpr std::array<int32_t, 13> yZoomFactors{1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
constexpr int maxYZoomIndex = 12;
constexpr int32_t legendRowHeight = 26;

// Runs the handler now, or once the drawing under way has ended.
void runHandler(const std::function<void()>& handler) {
    if (PlugInSystem* system = plugInSystem()) {
        system->runChartHandler(handler);
    } else {
        handler();
    }
}

// A bitmap button's call-back: runs the chart's handler.
template <void (VisMNum::*Handler)()> int callHandler(void* chart) {
    (static_cast<VisMNum*>(chart)->*Handler)();
    return 0;
}

void showWindowIf(const ChartControlLink& control, bool shown) {
    if (shown) {
        showWindowIfCreated(control);
    } else {
        hideWindowIfCreated(control);
    }
}

// Marks the charts as drawing for the time of one drawing call, so that handlers wait for its end.
class DrawingMark {
public:
    // The system is remembered, so the end goes to the same one that got the beginning, also when
    // a drawing call returns early.
    DrawingMark() : system_(plugInSystem()) {
        if (system_) {
            system_->beginChartDrawing();
        }
    }
    ~DrawingMark() {
        if (system_) {
            system_->endChartDrawing();
        }
    }
    DrawingMark(const DrawingMark&) = delete;
    DrawingMark& operator=(const DrawingMark&) = delete;

private:
    PlugInSystem* system_;
};

} // namespace

int32_t VisMNum::yZoomFactor(Element* element) {
    // Without an element the factor is 1, and an index outside the table is clamped. The result is
    // never 0, so callers may divide by it.
    const int index = element ? std::clamp(element->getYZoomIndex(), 0, maxYZoomIndex) : 0;
    return yZoomFactors[static_cast<std::size_t>(index)];
}

// Buffers that exist already keep their contents. All are made equally long, so one index below
// pointCapacity is valid in each of them.
void VisMNum::allocateBuffers() {
    if (hasBuffers()) {
        return;
    }
    for (auto& buffer : values) {
        buffer.assign(pointCapacity, 0.0F);
    }
    times.assign(pointCapacity, 0.0F);
    pointTimes.assign(pointCapacity, 0);
    gapBefore.assign(pointCapacity, 0);
}

// Counts the rows the channel names fill, at an estimated 7 units a character plus 24 for each
// button. With a start of 50, a width of 400 and names of 8 characters, each needs 80: three reach
// 290, and the fourth is tested as 290 + 80 + 50 = 420, so it opens a new row.
int VisMNum::legendRows() const {
    const int32_t start = valueAxisX + 16;
    int rows = 0;
    std::size_t i = 0;
    while (i < names_.size()) {
        ++rows;
        int32_t width = start;
        std::size_t inRow = 0;
        while (i < names_.size()) {
            const int32_t need = 7 * static_cast<int32_t>(names_[i].size()) + 16 + 8;
            // The first three names of a row are taken whatever their width. This also makes each
            // pass of the outer loop move on, so a very narrow chart cannot keep it running
            // forever.
            if (inRow >= 3 && width + need + 50 >= sizeWidth) {
                break;
            }
            width += need;
            ++inRow;
            ++i;
        }
    }
    return rows;
}

void VisMNum::startChart() {
    if (VisMNumDef* def = chartDef()) {
        def->start(this);
    }
    if (scaleDivisions2 == -1) {
        for (Element* element : elements_) {
            // The cast passes over null entries and elements of other types.
            if (auto* number = dynamic_cast<ENum*>(element)) {
                number->fitScaleSteps();
            }
        }
    }
    // The full height is kept at the first start and put back at each later one. Otherwise the
    // legend would be taken off again each time: 300 with two rows gives 248, and the next start
    // has to begin at 300 again, not at 248.
    if (savedPlotHeight == -1) {
        savedPlotHeight = sizeHeight;
    } else {
        sizeHeight = savedPlotHeight;
    }
    if ((modeBits & chartBigModeBit) == 0) {
        sizeHeight -= legendRowHeight * legendRows();
    }
    VisObj::startChart();
}

void VisMNum::stopChart() {
    if (VisMNumDef* def = chartDef()) {
        def->stop(this);
    }
    VisObj::stopChart();
}

// An HTML export gets the whole picture in one go, without controls or an automatic zoom step. On
// a view the static part and the controls come first, then update draws the curves.
void VisMNum::drawStatic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    VisMNumDef* def = chartDef();
    if (def && hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML)) {
        const DrawingMark mark;
        beginDraw(dc, posX, posY, 100);
        def->drawStatic(ctx, this);
        if (auto* histo = dynamic_cast<VisMNumDefHisto*>(def)) {
            histo->drawDocumentation(dc, this);
        } else {
            // The spider's web and limits are its chart; without them the picture shows names only.
            def->drawChart(ctx, this);
        }
        endDraw(dc);
    } else if (def) {
        {
            // The block ends this mark before update sets its own, so handlers that waited for the
            // static part need not wait for the curves.
            const DrawingMark mark;
            autoYZoomStep();
            if (PlugInSystem* system = plugInSystem()) {
                system->setChartOptions(modeBits);
            }
            beginDraw(dc, posX, posY, 100);
            def->drawStatic(ctx, this);
            if (def->hasControls != 0) {
                // The option bits are read only at the first drawing; later changes to them do not
                // alter which controls the chart has.
                if (!controls.created) {
                    controls.created = true;
                    controls.timeControls = (modeBits & chartTimeControlsBit) != 0;
                    controls.valueControls = (modeBits & chartValueControlsBit) != 0;
                }
                // Must stand before endDraw, because the places are worked out from the window
                // origin the dc has during the drawing.
                placeControls(ctx.view, dc);
            }
            endDraw(dc);
        }
        // No element is expected to have index -1, so the next updateControls sees a changed zoom
        // and sets the vertical bar again.
        shownYZoom = -1;
        update(ctx);
    }
    VisObj::drawStatic(ctx);
}

void VisMNum::drawDynamic(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    if (VisMNumDef* def = chartDef()) {
        if (PlugInSystem* system = plugInSystem()) {
            system->setChartOptions(modeBits);
        }
        const DrawingMark mark;
        beginDraw(dc, posX, posY, 100);
        dc.setBkMode(platform::BkMode::Transparent);
        def->drawStatic(ctx, this);
        endDraw(dc);
    }
    VisObj::drawDynamic(ctx);
}

// The zoom step comes before the curves, so they are drawn with the new zoom at once. The controls
// are refreshed after the drawing and need a PlugInSystem, as their state comes from it.
void VisMNum::update(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    VisMNumDef* def = chartDef();
    PlugInSystem* system = plugInSystem();
    if (def) {
        {
            const DrawingMark mark;
            autoYZoomStep();
            beginDraw(dc, posX, posY, 100);
            def->drawChart(ctx, this);
            endDraw(dc);
        }
        if (system) {
            updateControls(ctx.view, *system);
        }
    }
    VisObj::update(ctx);
}

// Works out which controls show, then sets both bars from the system and the selected element.
// Before drawStatic has set up the controls there is nothing to do.
void VisMNum::updateControls(ViewState& view, PlugInSystem& system) {
    if (!controls.created) {
        return;
    }
    // A negative channel number turns into a huge unsigned value and fails the range test below,
    // so it never indexes channels.
    const std::size_t selected = static_cast<std::size_t>(selectedChannel);
    controls.horizontalShown = controls.timeControls && system.getRunMode() != PlugInSystem::liveMode;
    controls.timeZoomShown = controls.timeControls && !system.isBurstMode();
    // With automatic zoom on, the buttons and the bar for the Y zoom are hidden, as autoYZoomStep
    // sets the zoom then.
    controls.yZoomShown = controls.valueControls && !(selected < maxElements && channels[selected].autoZoom != 0);

    showControls();

    ScrollBar& bar = controls.horizontal;
    bar.minimum = 0;
    bar.maximum = 1000;
    const int64_t graphLength = system.getGraphSpan();
    bool newThumb = graphLength <= 0;
    // No graph length yet: the thumb fills the bar, and the division below is avoided.
    if (graphLength <= 0) {
        bar.page = 1000;
        bar.position = 0;
    } else {
        // The page is the visible share in thousandths: a view of 250 on a graph of 1000 gives
        // 250. A view wider than the graph is held at 1000, which leaves no way to scroll.
        bar.page = static_cast<int32_t>(std::clamp<int64_t>(system.getViewWidth() * 1000 / graphLength, 0, 1000));
        const int16_t source = system.getNavigationMark();
        // The thumb follows the cursor unless the movement came from this very bar; setting it
        // then would work against the user's own scrolling. A changed zoom level or a chart that
        // was hidden asks for it in either case.
        if (source == 1 || (source > 1 && source != controls.horizontalBar.number()) || repositionThumb != 0 ||
            system.getZoomLevel() != view.chartThumbZoomLevel) {
            const int32_t records = system.getRecordCount();
            const int64_t free = 1000 - bar.page;
            // Fewer than two records would make the last index 0, and the compressed case divides
            // by it.
            if (records < 2) {
                bar.position = 0;
            } else if (system.isCompressed()) {
                const int64_t lastIndex = records - 1;
                bar.position = static_cast<int32_t>(system.getCursorIndex() * 100 / lastIndex * free / 100);
            } else {
                // The cursor's share of the graph is spread over the way the thumb can move: 400
                // into a graph of 1000 with a page of 250 gives 400 * 750 / 1000 = 300.
                bar.position =
                    static_cast<int32_t>((system.getCursorTime() - system.getGraphStart(false)) * free / graphLength);
            }
            repositionThumb = 0;
            view.chartThumbZoomLevel = system.getZoomLevel();
            newThumb = true;
        }
    }
    if (ScrollBarWindow* window = controls.horizontalBar.barWindow()) {
        // The window is told each time, with newThumb saying whether the position was worked out
        // anew.
        window->setBar(bar, newThumb);
    }

    Element* element = selectedElement();
    // Binary elements are left out, as onValueScroll handles their bar by other rules. For the
    // rest the bar is set only after a change of zoom or channel, so a plain update does not
    // disturb it.
    if (element && element->getElemType() != binaryElement &&
        (element->getYZoomIndex() != shownYZoom || channelChanged != 0)) {
        // At zoom index 0 the whole range shows, so an offset left from a higher zoom is taken
        // away.
        if (element->getYZoomIndex() == 0) {
            element->setYOffset(0.0F);
        }
        const int32_t page = 1000 / yZoomFactor(element);
        controls.vertical.minimum = 0;
        controls.vertical.maximum = 999;
        controls.vertical.page = page;
        controls.vertical.position = static_cast<int32_t>((1000 - page) - element->getYOffset() * (1000 - page));
        shownYZoom = element->getYZoomIndex();
        shownYOffset = element->getYOffset();
        channelChanged = 0;
        if (ScrollBarWindow* window = controls.verticalBar.barWindow()) {
            window->setBar(controls.vertical, true);
        }
    }
}

// The settings are loaded before the first drawing, which needs the channels' colours and zoom.
// Without a context the chart is only loaded, not drawn.
void VisMNum::openChart(const DrawContext* ctx) {
    loadSettings(FDgetProjectFolder());
    // A window draws its view as soon as it is made, before the chart opens: buttons made then had
    // no loaded channel to give its zoom back.
    if (hasChannelButtons) {
        restoreSavedZoomOnce();
    }
    if (ctx) {
        drawChart(*ctx);
    }
}

void VisMNum::drawChart(const DrawContext& ctx) {
    platform::Dc& dc = ctx.dc;
    if (VisMNumDef* def = chartDef()) {
        const DrawingMark mark;
        beginDraw(dc, posX, posY, 100);
        def->restart(ctx, this);
        endDraw(dc);
    }
    VisObj::drawChart(ctx);
}

// The definition is asked first, and only for points inside a visible chart. If it takes the
// event, the 1 returned keeps VisObj from handling it too.
int VisMNum::onInput(const DrawContext& ctx, int32_t x, int32_t y, int32_t event) {
    ViewState& view = ctx.view;
    if (VisMNumDef* def = chartDef(); def && getVisible() != 0) {
        const platform::Rect r = getRect(view);
        // Either corner may hold the larger coordinate, so the limits are sorted; points on the
        // edge count as inside.
        const bool inside = x >= std::min(r.left, r.right) && x <= std::max(r.left, r.right) &&
                            y >= std::min(r.top, r.bottom) && y <= std::max(r.top, r.bottom);
        if (inside && def->onClick(ctx.view, this, x, y, event) != 0) {
            return 1;
        }
    }
    return VisObj::onInput(ctx, x, y, event);
}

// The definition gives its rectangle relative to the chart, and the position is added here.
// Without a chart definition the result is an empty rectangle at the origin.
platform::Rect VisMNum::getRect(const ViewState&) {
    VisMNumDef* def = chartDef();
    if (!def) {
        return {};
    }
    platform::Rect r = def->getRect(this);
    r.left += posX;
    r.right += posX;
    r.top += posY;
    r.bottom += posY;
    return r;
}

// The windows are switched only when the state really changes and the controls have been set up.
// The legend's buttons are windows of their own and have to be switched along with the rest.
void VisMNum::setVisible(int visible) {
    if (controls.created && visible != getVisible()) {
        const bool shown = visible != 0;
        const PlugInSystem* system = plugInSystem();
        const bool live = system && system->getRunMode() == PlugInSystem::liveMode;
        controls.horizontalShown = shown && controls.timeControls && !live;
        controls.timeZoomShown = shown && controls.timeControls;
        controls.yZoomShown = shown && controls.valueControls;
        showControls();
        showWindowIf(controls.info, shown);
        for (const cGrButton& button : legend_->buttons) {
            showWindowIf(button, shown);
        }
    }
    // Asks for a rebuild and a new thumb position, since the bar may no longer fit the cursor when
    // the chart shows again.
    if (visible == 0) {
        rebuild = 1;
        repositionThumb = 1;
    }
    VisObj::setVisible(visible);
}

// --- Zoom and scroll ------------------------------------------------------------------------------------

void VisMNum::setSelectedYZoom(int index) {
    Element* selected = selectedElement();
    if (!selected) {
        return;
    }
    selected->setYZoomIndex(index);
    // Only with zaOption 1 does the zoom spread to the chart's other elements of the same type,
    // together with the selected element's offset, so that their curves stay on one scale.
    const SystemSettings* settings = systemSettingsIfAny();
    if (!settings || settings->zaOption != 1) {
        return;
    }
    const auto offset = static_cast<float>(selected->getYOffset());
    for (Element* element : elements_) {
        if (element && element != selected && element->getElemType() == selected->getElemType()) {
            element->setYZoomIndex(index);
            element->setYOffset(offset);
        }
    }
}

void VisMNum::onTimeZoomIn() {
    // The handler may run later, after the drawing under way, so it fetches the system again
    // instead of keeping a pointer from now.
    runHandler([this] {
        if (PlugInSystem* system = plugInSystem()) {
            system->setViewWidth(system->zoomIn());
            system->setUpdateAll(true);
        }
    });
}

void VisMNum::onTimeZoomOut() {
    runHandler([this] {
        if (PlugInSystem* system = plugInSystem()) {
            system->setViewWidth(system->zoomOut());
            system->setUpdateAll(true);
        }
    });
}

void VisMNum::onYZoomIn() {
    runHandler([this] {
        Element* selected = selectedElement();
        if (!selected) {
            return;
        }
        const int index = selected->getYZoomIndex();
        // The index is tested first, as the next factor is read from the table: at 12 there is
        // none. The element then decides whether its scale still allows that factor.
        if (index <= maxYZoomIndex - 1 &&
            selected->fitsStep(scaleDivisions2,
                               static_cast<int16_t>(yZoomFactors[static_cast<std::size_t>(index) + 1]))) {
            setSelectedYZoom(index + 1);
        }
    });
}

void VisMNum::onYZoomOut() {
    runHandler([this] {
        Element* selected = selectedElement();
        if (selected && selected->getYZoomIndex() > 0) {
            setSelectedYZoom(selected->getYZoomIndex() - 1);
        }
    });
}

void VisMNum::onValueScroll(int16_t code, int32_t position) {
    runHandler([this, code, position] {
        Element* selected = selectedElement();
        if (!selected) {
            return;
        }
        ScrollBar& bar = controls.vertical;
        if (selected->getElemType() == binaryElement) {
            // For a binary element the page codes only move the bar; the offset is set at the end
            // of the scroll. With maximum 9, page 4 and position 2 it becomes -(9 - 4 - 2 + 1) =
            // -4.
            if (code == static_cast<int16_t>(ScrollCode::PageUp)) {
                bar.position = std::max(bar.position - bar.page, bar.minimum);
            } else if (code == static_cast<int16_t>(ScrollCode::PageDown)) {
                bar.position = std::min(bar.position + bar.page, bar.maximum);
            } else if (code == static_cast<int16_t>(ScrollCode::EndScroll)) {
                selected->setYOffset(static_cast<float>(-(bar.maximum - bar.page - bar.position + 1)));
            }
            if (ScrollBarWindow* window = controls.verticalBar.barWindow()) {
                window->setBar(bar, true);
            }
            return;
        }
        const int32_t page = 1000 / yZoomFactor(selected);
        bar.position = position;
        // A scroll ends with the position it reached already (thumb release, end of scrolling): the
        // same offset set again would take the element's mark of a changed offset, and the chart
        // would not show the scroll.
        const float offset = static_cast<float>(1000 - page - position) / 1000.0F;
        if (offset != static_cast<float>(selected->getYOffset())) {
            selected->setYOffset(offset);
        }
    });
}

void VisMNum::onTimeScroll(ViewState& view, int32_t position) {
    runHandler([this, &view, position] {
        PlugInSystem* system = plugInSystem();
        if (!system) {
            return;
        }
        system->setUpdateAll(true);
        const SystemSettings* settings = systemSettingsIfAny();
        const int16_t burst = settings ? settings->burstMode : 0;
        // With burst trends the bar moves the cursor only once the simulation has told the burst
        // graph's length, which is asked for here until it has.
        if (burst == 0 || (burst == 1 && fetchBurstGraphTime(*system) > 0)) {
            // The bar runs from 0 to 1000, so 250 asks for a quarter of the graph. The bar's
            // number goes along and tells which control asked.
            view.chartCursorPosition = position / 1000.0;
            view.chartCursorSource = controls.horizontalBar.number();
        }
    });
}

void VisMNum::onInfo() {
    // Only a box is shown, so there is no drawing to wait for.
    if (Element* element = selectedElement()) {
        element->getElementInfo();
    }
}

// --- Controls' windows ----------------------------------------------------------------------------------

void VisMNum::bindControls() {
    // The links take plain functions with a void pointer, so each gets a callHandler made for its
    // method and the chart itself as the pointer. The chart must therefore stay at its address
    // while the links can call it.
    controls.info.setCallback(&callHandler<&VisMNum::onInfo>, this);
    controls.yZoomOut.setCallback(&callHandler<&VisMNum::onYZoomOut>, this);
    controls.yZoomIn.setCallback(&callHandler<&VisMNum::onYZoomIn>, this);
    controls.timeZoomOut.setCallback(&callHandler<&VisMNum::onTimeZoomOut>, this);
    controls.timeZoomIn.setCallback(&callHandler<&VisMNum::onTimeZoomIn>, this);
    controls.verticalBar.setCallback(
        [](void* chart, int value, int16_t code) { static_cast<VisMNum*>(chart)->onValueScroll(code, value); }, this);
    controls.horizontalBar.setCallback(
        [](void* chart, int value, int16_t) {
            auto* self = static_cast<VisMNum*>(chart);
            // The bar's window exists only on a view, the one that made it.
            if (self->controlsView_) {
                self->onTimeScroll(*self->controlsView_, value);
            }
        },
        this);
}

// Runs at each static drawing: windows that exist are moved to their new places, and those still
// missing are made if the view has a host. Without a host no window is made. The view is
// remembered because the horizontal bar's call-back needs one.
void VisMNum::placeControls(ViewState& view, const platform::Dc& dc) {
    ChartControlHost* host = view.chartControls;
    if (host) {
        controlsView_ = &view;
    }
    const int32_t bits =
        (controls.timeControls ? chartTimeControlsBit : 0) | (controls.valueControls ? chartValueControlsBit : 0);
    // Each control's link, and its picture or the state of its bar.
    struct Slot {
        ChartControlKind kind;
        BmBtnLink* button;
        ChartPicture picture;
        ScBarLink* scrollBar;
        const ScrollBar* state;
    };
    const Slot slots[] = {
        {ChartControlKind::HorizontalBar, nullptr, ChartPicture::Info, &controls.horizontalBar, &controls.horizontal},
        {ChartControlKind::VerticalBar, nullptr, ChartPicture::Info, &controls.verticalBar, &controls.vertical},
        {ChartControlKind::TimeZoomIn, &controls.timeZoomIn, ChartPicture::ZoomPlus, nullptr, nullptr},
        {ChartControlKind::TimeZoomOut, &controls.timeZoomOut, ChartPicture::ZoomMinus, nullptr, nullptr},
        {ChartControlKind::YZoomIn, &controls.yZoomIn, ChartPicture::ZoomPlus, nullptr, nullptr},
        {ChartControlKind::YZoomOut, &controls.yZoomOut, ChartPicture::ZoomMinus, nullptr, nullptr},
        {ChartControlKind::Info, &controls.info, ChartPicture::Info, nullptr, nullptr},
    };
    for (const ChartControlPlace& place : chartControlPlaces(dc.windowOrg(), sizeWidth, sizeHeight, bits)) {
        // The result is used without a test for the end, so each kind that chartControlPlaces can
        // return needs a row in slots.
        const Slot& slot = *std::find_if(std::begin(slots), std::end(slots),
                                         [&place](const Slot& candidate) { return candidate.kind == place.kind; });
        BmBtnLink* button = slot.button;
        ScBarLink* scrollBar = slot.scrollBar;
        // A row holds either a button or a scroll bar, never both; the other pointer is null.
        const ChartControlLink& link = button ? static_cast<ChartControlLink&>(*button) : *scrollBar;
        if (ChartControlWindow* window = link.window()) {
            window->place(place.rect);
        } else if (host && button) {
            if (ChartControlWindow* made = host->createBitmapButton(*button, place.id, place.rect, slot.picture)) {
                button->windowCreated(made);
                button->windowMissing = 0;
            }
        } else if (host) {
            const bool vertical = place.kind == ChartControlKind::VerticalBar;
            if (ScrollBarWindow* made = host->createScrollBar(*scrollBar, place.id, place.rect, vertical)) {
                scrollBar->windowCreated(made);
                scrollBar->windowMissing = 0;
                // A new bar gets its range and thumb at once. updateControls sets the vertical bar
                // only after a change, so it could otherwise stay empty.
                made->setBar(*slot.state, true);
            }
        }
    }
}

void VisMNum::showControls() {
    showWindowIf(controls.horizontalBar, controls.horizontalShown);
    showWindowIf(controls.timeZoomIn, controls.timeZoomShown);
    showWindowIf(controls.timeZoomOut, controls.timeZoomShown);
    showWindowIf(controls.yZoomIn, controls.yZoomShown);
    showWindowIf(controls.yZoomOut, controls.yZoomShown);
    showWindowIf(controls.verticalBar, controls.yZoomShown);
}

// Moves the automatic Y zoom by at most one step per call, so large changes take several drawings.
// It applies only to a numeric selected element whose channel has automatic zoom on.
void VisMNum::autoYZoomStep() {
    Element* selected = selectedElement();
    const std::size_t index = static_cast<std::size_t>(selectedChannel);
    if (!selected || index >= maxElements || channels[index].autoZoom == 0 ||
        selected->getElemType() != numericElement) {
        return;
    }
    // The search starts at the element's normalised lower limit, which is also the result while
    // there are no buffers or points.
    double maximum = selected->normalize(selected->getLow());
    if (hasBuffers()) {
        const int32_t points = std::min<int32_t>(pointCount, static_cast<int32_t>(pointCapacity));
        for (int32_t k = 0; k + 1 < points; ++k) {
            const float v = values[index][static_cast<std::size_t>(k)];
            // Entries of exactly 5.0 do not count towards the maximum.
            if (v != 5.0F) {
                maximum = std::max(maximum, static_cast<double>(v));
            }
        }
    }
    autoZoomMax[index] = maximum;
    const int zoom = std::clamp(selected->getYZoomIndex(), 0, maxYZoomIndex);
    // The upper edge of the visible range: factor 2 without an offset shows up to 0.5.
    const double top = 1.0 / yZoomFactors[static_cast<std::size_t>(zoom)] + selected->getYOffset();
    if (top > maximum && zoom <= maxYZoomIndex - 1) {
        const int32_t next = yZoomFactors[static_cast<std::size_t>(zoom) + 1];
        // Zooms in only if the maximum still fits below the next edge. At factor 2 a maximum of
        // 0.15 lies under 1/5 and steps on to factor 5, while 0.3 stays; without this test the
        // zoom would swing in and out from one drawing to the next.
        if (maximum < 1.0 / next + selected->getYOffset() &&
            selected->fitsStep(scaleDivisions2, static_cast<int16_t>(next))) {
            setSelectedYZoom(zoom + 1);
        }
    } else if (top < maximum && zoom > 0) {
        // The curve goes past the visible edge, as 0.6 does at factor 2, so one step back shows
        // more of the range.
        setSelectedYZoom(zoom - 1);
    }
}
