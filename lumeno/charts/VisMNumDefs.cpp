/*
 * Builds, places and draws the points of a trend chart, draws a spider chart of current values,
 * and switches an outside control on and off. For a trend, drawStatic prepares buffers and flags,
 * and drawChart then fills or re-places the points and draws frame, scales, grid, axes, curves and
 * cursor in that order. The definitions keep no drawing state here: points, flags and colours live
 * in the VisMNum passed in, while view, cursor and run state come from the plug-in system. Values
 * are normalised once when a point is stored, and the drawing applies zoom and offset. Heights
 * grow upwards from the time axis at 0, so a rectangle's top is larger than its bottom.
 */
#include "lumeno/charts/VisMNumDefs.h"

#include "interfaces/PlugInHost.h"
#include "interfaces/gid_vec.h"
#include "lumeno/charts/ChartLegend.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/Element.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/PackedDateTime.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// These three are bits of the chart's modeBits, read in drawScales. The first labels the time axis
// with elapsed time and a unit, the second drops the time labels together with the span text, the
// third drops the Y zoom text.
constexpr int32_t relativeTimes = 0x0800;
constexpr int32_t noTimeLabels = 0x4000;
constexpr int32_t noZoomLabel = 0x8000;
// From here on, the entries kept in VisMNum::values that are not plain readings. A numeric entry
// is a normalised fraction with 5 for no value, a binary entry is its state plus 10 with 50 for no
// value, and a text entry is 200 or 100. rebuildPoints and appendNewPoint must both keep to this,
// because drawCurves compares for exactly these numbers.
constexpr float numericNoValue = 5.0F;
constexpr float binaryNoValue = 50.0F;
constexpr float textSet = 200.0F;
constexpr float textEmpty = 100.0F;
// A point entry at or above this lies after a gap (or, outside compressed mode, before the view).
constexpr float gapMark = 10.0F;
constexpr int32_t gridColor = 0x7F7F7F;
// Windows colours hold red in the lowest byte, so this is red.
constexpr int32_t limitTickColor = 0x0000FF;
constexpr int32_t maxPoints = static_cast<int32_t>(VisMNum::pointCapacity);

// Pixel distances in the drawing are multiplied by this, so a chart in big mode gets texts, ticks
// and rows three times as large.
int scaleOf(const VisMNum& chart) {
    return (chart.modeBits & chartBigModeBit) != 0 ? 3 : 1;
}

// The time in milliseconds between two points above which the curve is broken. Without settings it
// is 0, and then two points with any time between them count as separated by a gap.
int32_t graphLimit() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings ? settings->tGraLimit : 0;
}

// Milliseconds that one record stands for on a compressed time axis. It is 0 without settings, so
// a caller must check it before dividing by it.
int32_t compressedRate() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings ? settings->tGraCompressed : 0;
}

// The time divisions that the NS option asks for at the current zoom level.
int timeDivisions(const VisMNum& chart, const PlugInSystem& system) {
    // Up to 3 the option is taken literally; from 4 to 9 the zoom level decides, and from 10 on it
    // decides with twice the number. An option of 12 at a level with 5 divisions gives 10. The
    // result is never below 1, because drawScales divides by it.
    const int asked = chart.scaleDivisions1;
    if (asked < 1) {
        return 1;
    }
    if (asked <= 3) {
        return asked;
    }
    const int levelDivisions = asked < 10 ? system.getTimeDivisions() : 2 * system.getTimeDivisions();
    return std::max(levelDivisions, 1);
}

// The span must hold at least sizeof(T) bytes. Copying through raw with memcpy avoids reading a
// value from an address that is not aligned for its type.
template <typename T> T readLittle(std::span<const uint8_t> bytes) {
    std::array<uint8_t, sizeof(T)> raw{};
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        raw[i] = bytes[i];
    }
    T value;
    std::memcpy(&value, raw.data(), sizeof(T));
    return value;
}

// A record begins with its packed time in two 32-bit halves, bytes 0 to 3 and 4 to 7, which
// packed2int64 takes in the reverse order. The element values follow from byte 8.
int64_t recordTime(std::span<const uint8_t> record) {
    return packed2int64(readLittle<int32_t>(record.subspan(4)), readLittle<int32_t>(record));
}

// A numeric element's upper scale value aligned so that the chart's value divisions fall on its
// decimal grid at its zoom, for the time of one reading or drawing; put back afterwards.
class AlignedScale {
public:
    // Must live as a named local around every normalize or getTextAtFraction call that should see
    // the aligned scale. For an element that is not an ENum the cast gives null and the object
    // does nothing. Divisions and factor are kept from construction, so the destructor restores
    // with the same pair even if the chart's zoom changed meanwhile.
    AlignedScale(Element* element, const VisMNum& chart)
        : number_(dynamic_cast<ENum*>(element)), divisions_(chart.scaleDivisions2),
          factor_(VisMNum::yZoomFactor(element)) {
        if (number_) {
            saved_ = number_->setScaleMax(divisions_, factor_, noFloatValue);
        }
    }
    ~AlignedScale() {
        if (number_) {
            number_->setScaleMax(divisions_, factor_, saved_);
        }
    }
    // Two copies would each put the saved scale back, the second one possibly over a newer
    // alignment.
    AlignedScale(const AlignedScale&) = delete;
    AlignedScale& operator=(const AlignedScale&) = delete;

private:
    ENum* number_;
    int divisions_;
    int factor_;
    double saved_ = 0.0;
};

// An element-id list made by the host, given back when it goes.
class HostIdList {
public:
    // The list is null without a host or when the host makes none, so get() must be checked before
    // add(), which uses both pointers unchecked. host_ is declared before ids_ and has to outlive
    // this object, since the destructor hands the list back through it.
    explicit HostIdList(PlugInHost* host) : host_(host), ids_(host ? host->createGidVec() : nullptr) {}
    ~HostIdList() {
        if (ids_) {
            host_->deleteGidVec(ids_);
        }
    }
    HostIdList(const HostIdList&) = delete;
    HostIdList& operator=(const HostIdList&) = delete;

    void add(int32_t elementId) { host_->addGidVecId(ids_, elementId); }
    gid_vec* get() const { return ids_; }

private:
    PlugInHost* host_;
    gid_vec* ids_;
};

// Maps a fraction of the view to a place between the value axis and the plot's right edge; y is
// already a height and is only rounded. With a width of 400 and the axis at 20, x = 0.5 gives 20 +
// 190 = 210. onClick reverses this mapping.
platform::Point plotPoint(const VisMNum& chart, double x, double y) {
    const int32_t x0 = chart.valueAxisX;
    return {x0 + static_cast<int32_t>(std::lround(x * (chart.sizeWidth - x0))), static_cast<int32_t>(std::lround(y))};
}

void textRightAligned(platform::Dc& dc, int32_t x, int32_t y, std::u16string_view text) {
    dc.textOut(x - dc.textExtent(text).cx, y, text);
}

} // namespace

// The bodies from here to onClick are the defaults: a definition that does not replace one of them
// has an empty rectangle, draws nothing, does nothing on restart, start or stop, and answers a
// click with 0.
platform::Rect VisMNumDef::getRect(VisMNum*) {
    return {};
}

void VisMNumDef::drawStatic(const DrawContext&, VisMNum*) {}

void VisMNumDef::drawChart(const DrawContext&, VisMNum*) {}

void VisMNumDef::restart(const DrawContext&, VisMNum*) {}

void VisMNumDef::start(VisMNum*) {}

void VisMNumDef::stop(VisMNum*) {}

int VisMNumDef::onClick(ViewState&, VisMNum*, int32_t, int32_t, int) {
    return 0;
}

// --- Trend chart: points --------------------------------------------------------------------------------

std::string VisMNumDefHisto::spanLabel(int64_t viewWidth) {
    const long width = static_cast<long>(viewWidth);
    if (viewWidth < 60'000) {
        return platform::formatC("t = %ld sec     ", width / 1000);
    }
    if (viewWidth < 3'600'000) {
        return platform::formatC("t = %ld min     ", width / 60'000);
    }
    if (viewWidth < 86'400'000) {
        return platform::formatC("t = %ld h       ", width / 3'600'000);
    }
    return platform::formatC("t = %ld d       ", width / 86'400'000);
}

// How many records apart the points are taken so that the view fits the buffers. 6020 steps give
// 1, 6021 give 2, and 12040 already give 3, because the quotient is raised by one without looking
// at the remainder. steps divided by the result therefore never exceeds maxPoints.
int32_t VisMNumDefHisto::compressedStep(int64_t steps) {
    return steps > maxPoints ? static_cast<int32_t>(steps / maxPoints + 1) : 1;
}

namespace {

// No value is a gap, as the element's fields show it: the float marker, or the marker of a numeric
// element's own type, which normalising would clamp onto the scale's low end.
bool holdsNoValue(const Element& element, double x) {
    const auto* number = dynamic_cast<const ENum*>(&element);
    return x == noFloatValue || (number && number->isNoValue(x));
}

} // namespace

// Turns the raw bytes of one element in a record into a chart entry. Missing or too few bytes are
// no error: they give the no-value entry of the type, or textEmpty for a text. For numeric
// elements the caller must hold an AlignedScale, because normalize works on the scale set at that
// moment.
float VisMNumDefHisto::pointValue(Element& element, std::span<const uint8_t> bytes) {
    const int type = element.getElemType();
    if (type == VisMNum::binaryElement) {
        return bytes.empty() || bytes[0] == 255 ? binaryNoValue : static_cast<float>(bytes[0]) + 10.0F;
    }
    if (type == VisMNum::textElement) {
        return !bytes.empty() && bytes[0] != 0 ? textSet : textEmpty;
    }
    const int16_t size = element.getByteSize();
    if (size <= 0 || bytes.size() < static_cast<std::size_t>(size)) {
        return numericNoValue;
    }
    const bool isSigned = element.isSigned() != 0;
    double x = 0.0;
    bool integer = true;
    switch (size) {
    case 1:
        x = bytes[0];
        break;
    case 2:
        x = isSigned ? readLittle<int16_t>(bytes) : readLittle<uint16_t>(bytes);
        break;
    case 4: {
        // Four bytes can be a float or an integer, and the size alone does not tell which; the C
        // type name decides. Eight bytes are read as a double.
        std::string cType;
        element.getCType(cType);
        if (cType == "float") {
            x = readLittle<float>(bytes);
            integer = false;
        } else {
            x = isSigned ? readLittle<int32_t>(bytes) : readLittle<uint32_t>(bytes);
        }
        break;
    }
    case 8:
        x = readLittle<double>(bytes);
        integer = false;
        break;
    default:
        return numericNoValue;
    }
    if (integer) {
        // Integers are recorded without their decimal point: a raw 235 with one decimal becomes
        // 23.5. Floating-point values already hold the real number and skip this.
        x *= std::pow(0.1, element.getDecimals());
    }
    if (holdsNoValue(element, x)) {
        return numericNoValue;
    }
    return static_cast<float>(element.normalize(x));
}

namespace {

// Point k's place on the view: its fraction of the view width; outside compressed mode a later
// point at or before the view start is stored as lying before it, and one after a gap is marked.
float placeOf(const VisMNum& chart, std::size_t k, int64_t viewStart, int64_t viewWidth, bool compressed) {
    double x = static_cast<double>(chart.pointTimes[k] - viewStart) / static_cast<double>(viewWidth);
    // The first point is exempt and keeps its real, possibly negative, fraction.
    if (k > 0 && !compressed && x <= 0.0) {
        return gapMark;
    }
    if (chart.gapBefore[k] != 0) {
        x += gapMark;
    }
    return static_cast<float>(x);
}

} // namespace

// Gives the stored points new fractions after the view moved or changed its width, without reading
// any record. They are worked out afresh from the absolute times in pointTimes, so rounding errors
// of the float fractions do not add up over many moves. The values are untouched, because they do
// not depend on the time axis.
void VisMNumDefHisto::placePointsOnView(VisMNum* chart) {
    PlugInSystem* system = plugInSystem();
    if (!system || !chart->hasBuffers()) {
        return;
    }
    const int64_t viewStart = system->getViewStart(false);
    const int64_t viewWidth = system->getViewWidth();
    // An unchanged view needs no work, which lets drawChart and appendNewPoint call this each
    // time. A width of 0 would be a division by zero in placeOf.
    if (viewWidth <= 0 || (viewStart == chart->placedViewStart && viewWidth == chart->placedViewWidth)) {
        return;
    }
    const bool compressed = system->isCompressed();
    const auto count = static_cast<std::size_t>(std::clamp(chart->pointCount, 0, maxPoints));
    for (std::size_t k = 0; k < count; ++k) {
        chart->times[k] = placeOf(*chart, k, viewStart, viewWidth, compressed);
    }
    chart->placedViewStart = viewStart;
    chart->placedViewWidth = viewWidth;
}

// Reads the records of the current view and replaces the points of the chart. The first loop over
// the records fixes times, gaps and fractions, the second fills the values one element at a time.
// Whenever there is nothing to show, the chart ends up with no points instead of keeping old ones;
// just a missing system or missing buffers leave it as it was.
void VisMNumDefHisto::rebuildPoints(VisMNum* chart) {
    PlugInSystem* system = plugInSystem();
    if (!system || !chart->hasBuffers()) {
        return;
    }
    const int64_t cursor = system->getCursorTime();
    // An empty chart takes the cursor as its last point time, so that appendNewPoint measures the
    // first gap from now and not from a point that is gone.
    const auto noPoints = [&] {
        chart->pointCount = 0;
        chart->firstPointTime = cursor;
        chart->lastPointTime = cursor;
    };
    rw_channel* channel = system->getReadChannel();
    PlugInHost* host = pluginHost();
    const int64_t viewWidth = system->getViewWidth();
    if (!channel || !host || viewWidth <= 0) {
        noPoints();
        return;
    }
    const std::size_t count = chart->getElementCount();
    HostIdList ids(host);
    if (!ids.get()) {
        noPoints();
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (Element* element = chart->getElement(i)) {
            ids.add(element->getElementId());
        }
    }
    // Each channel reads where the list placed its element. An element the list leaves out takes
    // no bytes of a record, so it reads none and shows no value; the channels after it keep theirs.
    constexpr std::size_t unlisted = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> offsets(count, unlisted);
    for (std::size_t i = 0; i < count; ++i) {
        if (Element* element = chart->getElement(i)) {
            const int listed = ids.get()->getOffset(element->getElementId());
            // The list counts its offsets from the end of the eight time bytes: an element listed
            // at 6 starts at byte 14 of the record.
            offsets[i] = listed >= 0 ? 8 + static_cast<std::size_t>(listed) : unlisted;
        }
    }
    const std::size_t recordSize = 8 + static_cast<std::size_t>(std::max(ids.get()->getTotalLength(), 0));

    const int64_t viewStart = system->getViewStart(false);
    const bool compressed = system->isCompressed();
    const int32_t rate = compressedRate();
    int32_t step = 1;
    RecordBlock block;
    int32_t usable = 0;
    // A compressed axis counts records, so they are read by index; otherwise they are read by the
    // time range of the view. A live run takes the records one after another, a recording may skip
    // some.
    if (compressed) {
        const int32_t first = system->getViewStartIndex();
        if (system->getRunMode() == PlugInSystem::liveMode) {
            block = channel->readRecords(*ids.get(), first, maxPoints, 1);
            usable = block.usableCount(recordSize);
        } else {
            // A day of 86,400,000 ms at a rate of 1000 has 86,400 steps. compressedStep makes that
            // every 15th record, and a fixed window then asks for 86,400 / 15 = 5760 of them.
            // Without a fixed window the full buffer is asked for, and the record count below
            // limits what is used.
            const int64_t steps = rate > 0 ? viewWidth / rate : 0;
            step = compressedStep(steps);
            const int64_t wanted = system->isWindowFixed() ? std::min<int64_t>(steps / step, maxPoints) : maxPoints;
            block = channel->readRecords(*ids.get(), first, static_cast<int32_t>(wanted), step);
            usable = std::min(block.usableCount(recordSize), system->getRecordCount() / step);
        }
    } else {
        PackedDateTime start;
        PackedDateTime end;
        int642Packed(viewStart, start.milliseconds, start.date);
        int642Packed(viewStart + viewWidth, end.milliseconds, end.date);
        block = channel->readRecordsByTime(*ids.get(), start.date, start.milliseconds, end.date, end.milliseconds,
                                           maxPoints);
        usable = block.usableCount(recordSize);
    }
    // The last slot stays free, so that appendNewPoint can still add a point to a full chart
    // without overwriting a recorded one.
    const int32_t n = usable > maxPoints - 1 ? maxPoints - 1 : usable;
    // When the read came back full, the limit follows the view instead of the settings: twice the
    // average distance of 6020 points. For a view of an hour that is 3,600,000 / 3010 = 1196 ms.
    const int64_t gapLimit = usable == maxPoints ? viewWidth / 3010 : graphLimit();
    chart->pointCount = n;
    int64_t previous = 0;
    int64_t lastTime = 0;
    double lastX = 0.0;
    for (int32_t k = 0; k < n; ++k) {
        const std::span<const uint8_t> record = block.record(k, recordSize);
        // Compressed points stand at even distances whatever their own time stamp says: with a
        // rate of 1000 and a step of 15, point 100 lies 1,500,000 ms after the view start.
        const int64_t time = compressed ? viewStart + static_cast<int64_t>(k) * rate * step : recordTime(record);
        double x = static_cast<double>(time - viewStart) / static_cast<double>(viewWidth);
        // A point right of the view with more behind it ends the chart. pointCount is cut to the k
        // points before it, and the value loop below runs to pointCount, not to n.
        if (x > 1.0 && k + 1 < n) {
            chart->pointCount = k;
            break;
        }
        lastTime = time;
        lastX = x;
        if (k == 0) {
            chart->firstPointTime = time;
        }
        const auto at = static_cast<std::size_t>(k);
        chart->pointTimes[at] = time;
        chart->gapBefore[at] = k > 0 && !compressed && time - previous > gapLimit ? 1 : 0;
        // placeOf reads pointTimes and gapBefore of this slot, so both must be written first.
        chart->times[at] = placeOf(*chart, at, viewStart, viewWidth, compressed);
        previous = time;
    }
    chart->placedViewStart = viewStart;
    chart->placedViewWidth = viewWidth;
    if (chart->pointCount > 0 && lastX <= 1.0) {
        // Taking the later of last record and cursor keeps the time before this rebuild from
        // counting as a gap when the next live point arrives.
        chart->lastPointTime = std::max(lastTime, cursor);
    } else {
        noPoints();
    }
    for (std::size_t i = 0; i < count; ++i) {
        Element* element = chart->getElement(i);
        if (!element) {
            continue;
        }
        // The loop goes element by element so that the scale is aligned once for a whole column of
        // values and put back before the next element.
        const AlignedScale aligned(element, *chart);
        const std::size_t size = static_cast<std::size_t>(std::max<int16_t>(element->getByteSize(), 0));
        for (int32_t k = 0; k < chart->pointCount; ++k) {
            const std::span<const uint8_t> record = block.record(k, recordSize);
            // An unlisted element has the largest possible offset, fails this test and gets an
            // empty span. A value that would run past the record is cut short, which pointValue
            // then treats as too few bytes.
            const std::span<const uint8_t> bytes =
                offsets[i] < record.size() ? record.subspan(offsets[i], std::min(size, record.size() - offsets[i]))
                                           : std::span<const uint8_t>();
            chart->values[i][static_cast<std::size_t>(k)] = pointValue(*element, bytes);
        }
    }
    chart->lastViewWidth = viewWidth;
}

// Adds the current values as one point at the cursor time, without reading records. The entries
// must have the same form as those of pointValue, since both end up in the same curve.
void VisMNumDefHisto::appendNewPoint(VisMNum* chart) {
    PlugInSystem* system = plugInSystem();
    const int64_t viewWidth = system ? system->getViewWidth() : 0;
    if (!system || !chart->hasBuffers() || viewWidth <= 0) {
        return;
    }
    // The run counts the points since its window last moved; a chart rebuilt since then holds the
    // recorded points up to now, and the new point follows them. Slots past the chart's own points
    // hold points of an earlier window, at places that no longer stand for their times.
    placePointsOnView(chart);
    // The smaller of the run's and the chart's count picks the slot. With 41 points counted in the
    // run and 40 in the chart, the new one goes to slot 40. When the run starts again at 1, it
    // goes to slot 0 and the chart begins anew. A full chart keeps overwriting slot 6019.
    const int32_t p = std::clamp(std::min(system->getPointCount() - 1, chart->pointCount), 0, maxPoints - 1);
    const int64_t cursor = system->getCursorTime();
    const auto at = static_cast<std::size_t>(p);
    chart->pointTimes[at] = cursor;
    // A negative lastPointTime means that the chart has had no point yet, so there is nothing to
    // be separated from.
    chart->gapBefore[at] = chart->lastPointTime >= 0 && cursor - chart->lastPointTime > graphLimit() ? 1 : 0;
    chart->times[at] = placeOf(*chart, at, system->getViewStart(false), viewWidth, system->isCompressed());
    for (std::size_t i = 0; i < chart->getElementCount(); ++i) {
        Element* element = chart->getElement(i);
        if (!element) {
            continue;
        }
        float entry = numericNoValue;
        switch (element->getElemType()) {
        case VisMNum::binaryElement: {
            const double state = element->getShownValue();
            entry = state == 255.0 ? binaryNoValue : static_cast<float>(state) + 10.0F;
            break;
        }
        case VisMNum::textElement: {
            const std::u16string text = element->getShownValueText(0);
            entry = !text.empty() && text[0] != u'\0' && text[0] != u' ' ? textSet : textEmpty;
            break;
        }
        default: {
            // The same alignment as in rebuildPoints, so that appended and recorded points lie on
            // one scale.
            const AlignedScale aligned(element, *chart);
            const double value = element->getShownValue();
            entry = holdsNoValue(*element, value) ? numericNoValue : static_cast<float>(element->normalize(value));
            break;
        }
        }
        chart->values[i][static_cast<std::size_t>(p)] = entry;
    }
    // Slots behind p are dropped here, even when the chart held more points before.
    chart->pointCount = p + 1;
    chart->lastPointTime = cursor;
}

// --- Trend chart: drawing -------------------------------------------------------------------------------

namespace {

// The measures of one drawing: the scale s, the plot's width and height, the place of the value
// axis and the text height. The plot area runs from x0 to w and from 0 to h.
struct Plot {
    int s;
    int32_t w;
    int32_t h;
    int32_t x0;
    int32_t textHeight;
};

Plot plotOf(const VisMNum& chart) {
    const int s = scaleOf(chart);
    return {s, chart.sizeWidth, chart.sizeHeight, chart.valueAxisX, 11 * s};
}

// The frame, then the legend of channel buttons inside it.
void drawFrame(platform::Dc& dc, VisMNum& chart, const Plot& p, int32_t axisColor, ChannelButtonHost* buttons) {
    dc.selectPen(platform::Pen::solid(static_cast<platform::Color>(axisColor), 1));
    dc.selectBrush(platform::Brush::solid(static_cast<platform::Color>(chart.bkColor)));
    dc.rectangle(-47, p.h + 20 * p.s + 25, p.w + 45, -35);
    chart.legend().draw(dc, buttons);
}

// The frame's left and right edges, its line on them.
int32_t frameLeft(const Plot&) {
    return -47;
}

// One less than the right side that drawFrame passes to rectangle, because the line stands one
// column inside it. Change the two together.
int32_t frameRight(const Plot& p) {
    return p.w + 44;
}

// The room a label keeps clear to the next one.
constexpr int32_t labelGap = 4;

// The line of modes above the plot: the time span, then the Y zoom. Each stands at its place unless
// it would cross the frame or the other; then the zoom moves left to the frame's edge and the span
// before it, and a text that finds no room inside the frame is left out.
void drawModeLine(platform::Dc& dc, const Plot& p, const std::string& span, const std::string& zoom) {
    const int32_t y = p.h + 20 * p.s + 10;
    // Measures a text without the blanks at its end, so that padding does not push it away from
    // the frame. A text of blanks alone has width 0.
    const auto inkWidth = [&dc](const std::string& text) {
        const std::size_t end = text.find_last_not_of(' ');
        return end == std::string::npos ? 0 : dc.textExtent(platform::windows1252ToUtf16(text.substr(0, end + 1))).cx;
    };
    const int32_t innerLeft = frameLeft(p) + 2;
    const int32_t innerRight = frameRight(p) - 2;
    int32_t spanEnd = innerRight;
    if (!zoom.empty()) {
        const int32_t width = inkWidth(zoom);
        // In a plot 400 wide at scale 1 the zoom belongs at 350 and the inner edge is at 442. A
        // text 70 wide stays at 350, one 100 wide moves to 342.
        const int32_t x = std::min(p.w - 50 * p.s, innerRight - width);
        if (x >= innerLeft) {
            dc.textOut(x, y, zoom);
            // The span has to end 8 before the zoom text. With the zoom at 350 that is 342, so a
            // span 50 wide moves from its place at 300 to 292.
            spanEnd = x - 2 * labelGap;
        }
    }
    if (!span.empty()) {
        const int32_t width = inkWidth(span);
        const int32_t x = std::min(p.w - 100 * p.s, spanEnd - width);
        if (x >= innerLeft) {
            dc.textOut(x, y, span);
        }
    }
}

// Seconds as the relative time labels show them, with their unit.
std::pair<std::string, const char*> relativeLabel(double seconds, int64_t viewWidth) {
    if (viewWidth <= 2000) {
        return {platform::formatC("%6.1lf", seconds), "[s]"};
    }
    if (viewWidth <= 360'000) {
        return {platform::formatC("  %6.0lf", seconds), "[s]"};
    }
    if (viewWidth <= 21'600'000) {
        return {platform::formatC("  %6.0lf", seconds / 60.0), "[min]"};
    }
    if (viewWidth <= 518'400'000) {
        return {platform::formatC("  %6.0lf", seconds / 3600.0), "[h]"};
    }
    return {platform::formatC("  %6.0lf", seconds / 86400.0), "[d]"};
}

// The rows of a binary element's entries start here.
// The documentation's picture starts them at BO, whatever the element is scrolled to.
int32_t binaryRowBase(const VisMNum& chart, Element& element, std::size_t index, int s, bool documentation) {
    const int32_t indexStep = scaleOf(chart);
    const int32_t scrolled = documentation ? 0 : static_cast<int32_t>(element.getYOffset()) * 10 * s;
    return scrolled + chart.rowOffset + static_cast<int32_t>(index) * indexStep;
}

} // namespace

platform::Rect VisMNumDefHisto::getRect(VisMNum* chart) {
    const int s = scaleOf(*chart);
    return {-66 * s - 10, chart->sizeHeight + 20 * s + 20, chart->sizeWidth + 50 * s + 20, -66 * s};
}

// Prepares the chart for the next drawChart: buffers exist, firstDrawing asks for a full picture,
// and a shownChannel of -1 differs from a real selection, so the channel counts as changed. In big
// mode the curves are drawn at once.
void VisMNumDefHisto::drawStatic(const DrawContext& ctx, VisMNum* chart) {
    platform::Dc& dc = ctx.dc;
    // Inverts each colour byte, so the axes stand out from the background: 0xC0C0C0 gives
    // 0x3F3F3F.
    chart->axisColor = 0xFFFFFF - chart->bkColor;
    chart->firstDrawing = 1;
    chart->allocateBuffers();
    chart->legend().draw(dc, ctx.view.channelButtons);
    chart->shownChannel = -1;
    if ((chart->modeBits & chartBigModeBit) != 0) {
        drawChart(ctx, chart);
    }
}

// Draws the whole picture in one go from the points the chart already holds; nothing is read or
// appended here. drawingDocumentation must be set before drawScales and cleared at the end,
// because it changes the number of time divisions and the start of the binary rows.
void VisMNumDefHisto::drawDocumentation(platform::Dc& dc, VisMNum* chart) {
    if (!plugInSystem()) {
        return;
    }
    chart->axisColor = 0xFFFFFF - chart->bkColor;
    chart->drawingDocumentation = true;
    if ((chart->modeBits & chartBigModeBit) == 0) {
        drawFrame(dc, *chart, plotOf(*chart), chart->axisColor, nullptr);
    }
    drawScales(dc, chart);
    drawGrid(dc, chart);
    drawAxes(dc, chart);
    drawCurves(dc, chart, true);
    chart->drawingDocumentation = false;
}

// Brings the points up to date first and then decides how much to draw. A full drawing starts with
// the frame, a label drawing repeats scales, grid, axes, curves and cursor, and a mere new point
// adds just the newest piece of curve.
void VisMNumDefHisto::drawChart(const DrawContext& ctx, VisMNum* chart) {
    platform::Dc& dc = ctx.dc;
    PlugInSystem* system = plugInSystem();
    // The documentation's picture is drawn whole by the static drawing.
    if (!system || hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML)) {
        return;
    }
    chart->axisColor = 0xFFFFFF - chart->bkColor;
    const Plot p = plotOf(*chart);
    Element* selected = chart->selectedElement();
    const bool channelChange = chart->selectedChannel != chart->shownChannel ||
                               (selected && (selected->isYZoomChanged() != 0 || selected->isYOffsetChanged() != 0));
    if (channelChange && selected) {
        // The offset is read before setSelectedYZoom and written back after it, so the element
        // keeps it whatever the zoom change does to it.
        const auto offset = static_cast<float>(selected->getYOffset());
        chart->setSelectedYZoom(selected->getYZoomIndex());
        selected->setYOffset(offset);
    }
    bool newPoint = false;
    if (chart->hasBuffers()) {
        // Once the legend has its buttons, their colours count. Copying them into colorTable at
        // every drawing makes the value labels in drawScales follow a colour change too.
        if (chart->hasChannelButtons) {
            for (std::size_t i = 0; i < chart->getElementCount(); ++i) {
                chart->colorTable[i] = chart->channels[i].curveColor;
            }
        }
        // Reading records is the expensive way and is kept for a rebuild that the system or the
        // chart asks for, and for big mode. In the other cases the points at hand are only placed
        // on the current view.
        if (system->mustRebuildChart() || (chart->modeBits & chartBigModeBit) != 0 || chart->rebuild == 1) {
            rebuildPoints(chart);
            chart->rebuild = 0;
        } else {
            placePointsOnView(chart);
        }
        // Must come after the rebuild or the placing above, which settle how many points the chart
        // holds and where. A cursor at the view start or before it adds nothing, since its point
        // would not lie inside the view.
        if (system->isNewPointStep() && system->getCursorTime() > system->getViewStart(false)) {
            appendNewPoint(chart);
            newPoint = true;
        }
    }
    const bool full =
        system->mustRedrawScale() || system->recordsRestarted() || chart->firstDrawing != 0 || channelChange;
    // A full drawing has wiped everything with the frame, so it must bring the labels and the
    // complete curves with it.
    const bool labels = full || system->mustRedrawLabels();
    if (full && (chart->modeBits & chartBigModeBit) == 0) {
        drawFrame(dc, *chart, p, chart->axisColor, ctx.view.channelButtons);
    }
    if (labels) {
        drawScales(dc, chart);
        drawGrid(dc, chart);
        drawAxes(dc, chart);
    }
    if (labels || newPoint) {
        drawCurves(dc, chart, labels);
    }
    if (labels) {
        drawCursor(dc, chart);
    }
    chart->firstDrawing = 0;
}

// Draws the mode line, the ticks of both axes, the time labels and the value labels of the
// selected element. Only that element has value labels, because elements differ in scale. Needs a
// plug-in system, which the callers check.
void VisMNumDefHisto::drawScales(platform::Dc& dc, VisMNum* chart) {
    PlugInSystem* system = plugInSystem();
    const Plot p = plotOf(*chart);
    const auto axis = static_cast<platform::Color>(chart->axisColor);
    dc.selectFont(chart->textFont(VisObj::faceArial, p.textHeight));
    dc.setBkMode(platform::BkMode::Transparent);
    dc.setTextColor(axis);
    dc.selectPen(platform::Pen::solid(axis, 1));
    const int32_t bits = chart->modeBits;
    const int64_t viewWidth = system->getViewWidth();
    const int64_t viewStart = system->getViewStart(false);
    Element* selected = chart->selectedElement();
    const int32_t factor = VisMNum::yZoomFactor(selected);
    drawModeLine(dc, p, (bits & (noTimeLabels | chartBigModeBit)) == 0 ? spanLabel(viewWidth) : std::string(),
                 (bits & (noZoomLabel | chartBigModeBit)) == 0 ? platform::formatC("Y-Zoom = x%d  ", factor)
                                                               : std::string());
    const int32_t divisions = chart->scaleDivisions2;
    // Both ends get a tick, so 4 divisions make 5 ticks. The test for divisions above 0 also
    // guards the division in the loop.
    for (int32_t i = 0; divisions > 0 && i <= divisions; ++i) {
        const int32_t y = p.h * i / divisions;
        dc.moveTo(p.x0, y);
        dc.lineTo(p.x0 - 6 * p.s, y);
    }
    if ((bits & noTimeLabels) == 0) {
        const int nt =
            chart->drawingDocumentation ? std::max(chart->scaleDivisions1, 1) : timeDivisions(*chart, *system);
        const bool relative = (bits & relativeTimes) != 0 || system->isCompressed();
        const int64_t graphLength = system->getGraphSpan();
        // Relative times count from the start of the whole graph and not of the view, so scrolling
        // does not restart them at 0. Without a graph span the view start has to serve.
        const int64_t base = graphLength > 0 ? system->getGraphStart(false) : viewStart;
        const char* unit = "[s]";
        // A label that would touch the one before it or cross the frame is left out: the ticks
        // still mark every division, and the labels drawn stay readable.
        int32_t freeFrom = frameLeft(p) + 1;
        for (int j = 0; j <= nt; ++j) {
            const int32_t x = (p.w - p.x0) * j / nt;
            const int64_t time = viewStart + j * viewWidth / nt;
            dc.moveTo(p.x0 + x, 0);
            dc.lineTo(p.x0 + x, -8 * p.s);
            std::vector<std::string> lines;
            int32_t left = p.x0 + x - 25 * p.s;
            if (relative) {
                auto [text, labelUnit] = relativeLabel(static_cast<double>(time - base) / 1000.0, viewWidth);
                unit = labelUnit;
                left = p.x0 + x - 22 * p.s;
                lines.push_back(std::move(text));
            } else {
                lines.push_back(formatStampTime(time, viewWidth > 2000 ? 1 : 2));
                lines.push_back(formatStampDate(time, true));
            }
            // Leading blanks only align the numbers; what counts is where the ink begins and ends.
            int32_t inkLeft = std::numeric_limits<int32_t>::max();
            int32_t inkRight = std::numeric_limits<int32_t>::min();
            for (const std::string& line : lines) {
                const std::size_t first = line.find_first_not_of(' ');
                if (first == std::string::npos) {
                    continue;
                }
                const std::size_t end = line.find_last_not_of(' ') + 1;
                const int32_t before = dc.textExtent(platform::windows1252ToUtf16(line.substr(0, first))).cx;
                const int32_t through = dc.textExtent(platform::windows1252ToUtf16(line.substr(0, end))).cx;
                inkLeft = std::min(inkLeft, left + before);
                inkRight = std::max(inkRight, left + through);
            }
            // A label of blanks alone leaves inkLeft above inkRight and is dropped here as well.
            // The tick was drawn before this point, and freeFrom does not move for a dropped
            // label.
            if (inkLeft > inkRight || inkLeft < freeFrom || inkRight > frameRight(p) - 1) {
                continue;
            }
            dc.textOut(left, -3 * p.s - p.textHeight / 2, lines[0]);
            if (lines.size() > 1) {
                dc.textOut(left, -13 * p.s - p.textHeight / 2, lines[1]);
            }
            freeFrom = inkRight + labelGap;
        }
        if ((bits & relativeTimes) != 0) {
            dc.textOut(p.w + 15 * p.s, -3 * p.s - textHeight / 2, unit);
        }
    }
    if (selected) {
        const std::size_t index = static_cast<std::size_t>(chart->selectedChannel);
        if (selected->getElemType() == VisMNum::numericElement) {
            const AlignedScale aligned(selected, *chart);
            dc.selectPen(platform::Pen::solid(limitTickColor, 1));
            // Alarm limits become short ticks right of the axis. With a normalised limit of 0.75,
            // an offset of 0.5, a factor of 2 and a height of 200, y is 0.25 * 200 * 2 = 100.
            // Limits that the zoom has moved out of the plot are left out.
            for (const double limit : {selected->getAlarm1Min(), selected->getAlarm1Max(), selected->getAlarm2Min(),
                                       selected->getAlarm2Max()}) {
                const double y = (selected->normalize(limit) - selected->getYOffset()) * p.h * factor;
                if (y >= 0 && y <= p.h) {
                    dc.moveTo(p.x0, static_cast<int32_t>(y));
                    dc.lineTo(p.x0 + 6 * p.s, static_cast<int32_t>(y));
                }
            }
            dc.setTextColor(static_cast<platform::Color>(chart->colorTable[index]));
            for (int32_t i = 0; divisions > 0 && i <= divisions; ++i) {
                // The reverse of the formula for the curve's height: with a factor of 2 and an
                // offset of 0.5, label 2 of 4 at half height stands for 0.5 / 2 + 0.5 = 0.75. If
                // one formula changes, the other must follow.
                const double fraction = static_cast<double>(i) / divisions / factor + selected->getYOffset();
                std::string text = selected->getTextAtFraction(fraction, 0);
                // Rounding can leave a lone minus sign before a zero. A blank takes its place, so
                // the text keeps its number of characters.
                if (text.ends_with("-0")) {
                    text.replace(text.size() - 2, 2, " 0");
                }
                textRightAligned(dc, p.x0 - 10 * p.s, p.h * i / divisions + 3 * p.textHeight / 4,
                                 platform::windows1252ToUtf16(text));
            }
            textRightAligned(dc, p.x0 - 10 * p.s, p.h + 2 * p.textHeight, selected->getUnit(0));
            dc.setTextColor(axis);
        } else if (selected->getElemType() == VisMNum::binaryElement) {
            const int entries = selected->getSelectionCount();
            const int32_t base = binaryRowBase(*chart, *selected, index, p.s, chart->drawingDocumentation);
            // Allows about one character for every 8 units of room left of the axis: an axis at 50
            // gives (50 + 30) / 8 = 10. A longer name is cut to that length and its last character
            // becomes a dot.
            const std::size_t limit = static_cast<std::size_t>(std::max((p.x0 + 30) / 8, 1));
            for (int r = 0; r < entries; ++r) {
                const int32_t y = base + r * 10 * p.s;
                if (y < 0 || y > p.h) {
                    continue;
                }
                dc.moveTo(p.x0, y);
                dc.lineTo(p.x0 - 6 * p.s, y);
                std::u16string text;
                if (chart->labelByNumber != 0) {
                    text = platform::windows1252ToUtf16(platform::formatC("%d", r));
                } else {
                    text = selected->getSelTextW(r);
                    if (text.size() > limit) {
                        text.resize(limit);
                        text.back() = u'.';
                    }
                }
                textRightAligned(dc, p.x0 - 10 * p.s, y + 3 * p.textHeight / 4, text);
            }
            if ((bits & chartValueControlsBit) != 0) {
                // The bar scrolls by entries: 12 entries give a range of 0 to 11, and a plot 200
                // high at scale 1 has a page of 20 rows. The state is kept in the chart even while
                // no window exists to show it.
                chart->controls.vertical.minimum = 0;
                chart->controls.vertical.maximum = std::max(entries - 1, 0);
                chart->controls.vertical.page = p.h / (10 * p.s);
                if (ScrollBarWindow* window = chart->controls.verticalBar.barWindow()) {
                    window->setBar(chart->controls.vertical, false);
                }
            }
        }
    }
    chart->shownChannel = chart->selectedChannel;
}

void VisMNumDefHisto::drawGrid(platform::Dc& dc, VisMNum* chart) {
    PlugInSystem* system = plugInSystem();
    const Plot p = plotOf(*chart);
    dc.selectPen(platform::Pen{platform::PenStyle::Dot, p.s > 1 ? 2 : 1, gridColor, false});
    // Counts divisions of the zoom level times grid1, independent of the labels of drawScales. 5
    // divisions with a grid1 of 2 give 11 lines, and a grid1 of 0 gives none.
    const int n = system->getTimeDivisions() * chart->grid1;
    for (int i = 0; n > 0 && i <= n; ++i) {
        const int32_t x = p.x0 + (p.w - p.x0) * i / n;
        dc.moveTo(x, 0);
        dc.lineTo(x, p.h);
    }
    Element* selected = chart->selectedElement();
    if (selected && selected->getElemType() == VisMNum::binaryElement) {
        // A binary element has its lines on the rows that drawScales labelled, scrolled with them.
        // Evenly spaced lines would not match those rows, hence the return below.
        const int32_t base = binaryRowBase(*chart, *selected, static_cast<std::size_t>(chart->selectedChannel), p.s,
                                           chart->drawingDocumentation);
        for (int r = 0; r < selected->getSelectionCount(); ++r) {
            const int32_t y = base + r * 10 * p.s;
            if (y >= 0 && y <= p.h) {
                dc.moveTo(p.x0, y);
                dc.lineTo(p.w, y);
            }
        }
        return;
    }
    const int m = chart->grid2;
    for (int i = 0; m > 0 && i <= m; ++i) {
        const int32_t y = p.h * i / m;
        dc.moveTo(p.x0, y);
        dc.lineTo(p.w, y);
    }
}

void VisMNumDefHisto::drawAxes(platform::Dc& dc, VisMNum* chart) {
    const Plot p = plotOf(*chart);
    dc.selectPen(platform::Pen::solid(static_cast<platform::Color>(chart->axisColor), p.s > 1 ? 5 : 1));
    dc.moveTo(p.x0, 0);
    dc.lineTo(p.x0, p.h + 20);
    dc.moveTo(p.x0, 0);
    dc.lineTo(p.w + 20, 0);
}

// Draws the curves of all shown elements. With fromStart false only the newest segment is added to
// the picture that is already there: of 500 points, those at 498 and 499. That works as long as
// the earlier points have kept their places, so a label drawing passes true.
void VisMNumDefHisto::drawCurves(platform::Dc& dc, VisMNum* chart, bool fromStart) {
    const Plot p = plotOf(*chart);
    const int32_t points = std::min(chart->pointCount, maxPoints);
    if (points < 2 || !chart->hasBuffers()) {
        if (points < 1 || !chart->hasBuffers()) {
            return;
        }
    }
    const int32_t first = fromStart ? 0 : std::max(points - 2, 0);
    // Takes the gap mark off a fraction again: 10.5 becomes 0.5.
    const auto plain = [](float x) { return x >= gapMark ? x - gapMark : x; };
    const std::vector<float>& xs = chart->times;
    for (std::size_t i = 0; i < chart->getElementCount(); ++i) {
        Element* element = chart->getElement(i);
        if (!element || (chart->hasChannelButtons && chart->channels[i].show == 0)) {
            continue;
        }
        const int32_t penWidth = p.s > 1 ? 2 : 1;
        const auto fill = static_cast<platform::Color>(chart->colorTable[i]);
        if (chart->hasChannelButtons) {
            // The style can come from the settings file, so it is limited to the five pen styles
            // before the cast.
            const auto style = static_cast<platform::PenStyle>(std::clamp(chart->channels[i].lineStyle, 0, 4));
            dc.selectPen(
                platform::Pen{style, penWidth, static_cast<platform::Color>(chart->channels[i].curveColor), false});
        } else {
            dc.selectPen(platform::Pen::solid(fill, penWidth));
        }
        dc.selectBrush(platform::Brush::solid(fill));
        const std::vector<float>& vs = chart->values[i];
        const int type = element->getElemType();
        if (type == VisMNum::textElement) {
            for (int32_t k = first; k < points; ++k) {
                const float x = plain(xs[static_cast<std::size_t>(k)]);
                if (vs[static_cast<std::size_t>(k)] == textSet && x >= 0.0F && x <= 1.0F) {
                    // A text has no height of its own; each point where it was set is marked by a
                    // small triangle just above the plot.
                    const platform::Point at = plotPoint(*chart, x, p.h + 10);
                    const std::array<platform::Point, 3> triangle{
                        {{at.x - 3, at.y}, {at.x + 3, at.y}, {at.x, at.y + 3}}};
                    dc.polygon(triangle);
                }
            }
            continue;
        }
        const bool binary = type == VisMNum::binaryElement;
        const float noValue = binary ? binaryNoValue : numericNoValue;
        const double factor = VisMNum::yZoomFactor(element);
        const double offset = element->getYOffset();
        const int32_t rowBase = binary ? binaryRowBase(*chart, *element, i, p.s, chart->drawingDocumentation) : 0;
        // Turns an entry into a height. A binary 12 is state 2 and stands 20 * s above the row
        // base; a numeric fraction is shifted by the offset and then stretched by the zoom.
        const auto yOf = [&](float v) {
            return binary ? rowBase + (v - 10.0) * 10 * p.s : (v - offset) * p.h * factor;
        };
        const auto inPlot = [&](double y) { return y >= 0.0 && y <= p.h; };
        // Marks a point next to a gap, which might otherwise have no line to show it. Points
        // without a value or outside the plot's height get no square.
        const auto square = [&](int32_t k) {
            const float v = vs[static_cast<std::size_t>(k)];
            const double y = yOf(v);
            if (v == noValue || !inPlot(y)) {
                return;
            }
            const platform::Point at = plotPoint(*chart, plain(xs[static_cast<std::size_t>(k)]), y);
            dc.rectangle(at.x - 2, at.y + 2, at.x + 2, at.y - 2);
        };
        for (int32_t k = first; k < points; ++k) {
            const auto ku = static_cast<std::size_t>(k);
            // A marked entry means that the gap lies before this point. The point gets its square
            // here, and the line to the next point may still start from it.
            if (xs[ku] >= gapMark) {
                square(k);
            }
            if (k + 1 >= points) {
                break;
            }
            // The next point lies after a gap: this one ends its piece of curve with a square, and
            // no line bridges the gap.
            if (xs[ku + 1] >= gapMark) {
                square(k);
                continue;
            }
            const float v0 = vs[ku];
            const float v1 = vs[ku + 1];
            const double y0 = yOf(v0);
            const double y1 = yOf(v1);
            // A segment is drawn only if both ends have a value and lie inside the plot. It is
            // left out whole rather than cut at the edge, so a steep curve under high zoom can
            // show breaks. xs[ku + 1] needs no plain() here, since marked entries were handled
            // above.
            if (v0 == noValue || v1 == noValue || !inPlot(y0) || !inPlot(y1) || plain(xs[ku]) < 0.0F ||
                xs[ku + 1] > 1.0F) {
                continue;
            }
            const platform::Point a = plotPoint(*chart, plain(xs[ku]), y0);
            const platform::Point b = plotPoint(*chart, xs[ku + 1], y1);
            dc.moveTo(a.x, a.y);
            dc.lineTo(b.x, b.y);
        }
    }
}

void VisMNumDefHisto::drawCursor(platform::Dc& dc, VisMNum* chart) {
    PlugInSystem* system = plugInSystem();
    const int64_t viewWidth = system->getViewWidth();
    if (system->getRunMode() == PlugInSystem::liveMode || (chart->modeBits & chartBigModeBit) != 0 || viewWidth <= 0) {
        return;
    }
    const Plot p = plotOf(*chart);
    // On a compressed axis the cursor is placed by record index, like the points: index 160 in a
    // view starting at 100, with a rate of 1000 and a width of 120,000 ms, lies at 60,000 /
    // 120,000 = 0.5. Otherwise its time decides.
    const double x = system->isCompressed()
                         ? static_cast<double>(system->getCursorIndex() - system->getViewStartIndex()) *
                               compressedRate() / static_cast<double>(viewWidth)
                         : static_cast<double>(system->getCursorTime() - system->getViewStart(false)) /
                               static_cast<double>(viewWidth);
    if (x < 0.0 || x > 1.0) {
        return;
    }
    const platform::Point top = plotPoint(*chart, x, p.h + 5 * p.s);
    dc.selectPen(platform::Pen::solid(static_cast<platform::Color>(chart->axisColor), 1));
    dc.moveTo(top.x, 2 * p.s);
    dc.lineTo(top.x, top.y);
}

void VisMNumDefHisto::restart(const DrawContext& ctx, VisMNum* chart) {
    PlugInSystem* system = plugInSystem();
    if (!system) {
        return;
    }
    // The flag must be set before drawChart below, which would otherwise just place the points on
    // the new view and not read any.
    chart->rebuild = 1;
    chart->pointCount = 0;
    system->setGraphStart(0);
    system->setViewStart(0, true);
    system->setUpdateAll(true);
    drawChart(ctx, chart);
}

int VisMNumDefHisto::onClick(ViewState& view, VisMNum* chart, int32_t x, int32_t, int) {
    PlugInSystem* system = plugInSystem();
    const int32_t x0 = chart->valueAxisX;
    const int32_t width = chart->sizeWidth - x0;
    // The x of the click includes the chart's position, so posX and the axis are taken off before
    // the fraction is formed. A plot without width answers 0 instead of dividing by it.
    const double f = width != 0 ? static_cast<double>(x - chart->posX - x0) / width : 0.0;
    const int64_t graphLength = system ? system->getGraphSpan() : 0;
    // Turns the fraction of the view into one of the whole graph. With a graph from 0 to 200,000,
    // a view starting at 50,000 and 100,000 wide, and a click at 0.25, the position is 75,000 /
    // 200,000 = 0.375. A missing system also gives length 0 and so never reaches the calls below.
    if (graphLength != 0) {
        view.chartCursorPosition =
            (static_cast<double>(system->getViewStart(false)) + static_cast<double>(system->getViewWidth()) * f -
             static_cast<double>(system->getGraphStart(false))) /
            static_cast<double>(graphLength);
        view.chartCursorSource = 1;
    }
    return 1;
}

// --- Spider chart ---------------------------------------------------------------------------------------

double VisMNumDefSpider::angleOf(std::size_t index, std::size_t count) {
    return count == 0 ? 0.0 : 2.0 * static_cast<double>(index) * 3.14159 / static_cast<double>(count);
}

platform::Rect VisMNumDefSpider::halfSizeRect(int32_t a, int32_t b) {
    return {-a - 5, b + 5, a + 5, -b - 5};
}

namespace {

// Where the spider chart writes the name of element `index` of `count` (its upper left corner) and
// how large it is there: beyond the spoke's end, left of it on the left half, above it on the upper.
struct SpiderName {
    std::u16string text;
    platform::Point at;
    platform::Size size;
};

// Font selection is up to the caller and must be the one of spiderNameFont, or getRect and
// drawStatic disagree about the sizes. The index must be below the number of names.
SpiderName spiderName(platform::Dc& dc, VisMNum& chart, std::size_t index, std::size_t count) {
    const double angle = VisMNumDefSpider::angleOf(index, count);
    SpiderName name{platform::windows1252ToUtf16(chart.getElementNames()[index]), {}, {}};
    name.size = dc.textExtent(name.text);
    name.at.x = static_cast<int32_t>(1.1 * chart.sizeWidth * std::cos(angle));
    name.at.y = static_cast<int32_t>(1.1 * chart.sizeHeight * std::sin(angle));
    // Text is written to the right and downwards from its upper left corner. On the left half it
    // therefore moves left by its width, and on the upper half up by its height, to keep clear of
    // the spoke.
    if (name.at.x < 0) {
        name.at.x -= name.size.cx;
    }
    if (name.at.y >= 0) {
        name.at.y += name.size.cy;
    }
    return name;
}

platform::Font spiderNameFont(const VisMNum& chart) {
    return chart.textFont(VisObj::faceArial, 11);
}

} // namespace

platform::Rect VisMNumDefSpider::getRect(VisMNum* chart) {
    // The spokes reach a tenth past the web, and the names stand beyond their ends, as wide as the
    // drawing's text layout sets them.
    platform::Rect rect = halfSizeRect(static_cast<int32_t>(std::ceil(1.1 * chart->sizeWidth)),
                                       static_cast<int32_t>(std::ceil(1.1 * chart->sizeHeight)));
    // Measuring text needs a drawing context, and none is passed in, so a bitmap of one pixel
    // provides one. If it cannot be made, the rectangle covers the web and spokes without the
    // names.
    platform::BitmapResult scratch = platform::Bitmap::create(1, 1);
    if (!scratch.ok()) {
        return rect;
    }
    platform::Dc dc(scratch.bitmap);
    dc.selectFont(spiderNameFont(*chart));
    const std::size_t n = chart->getElementCount();
    for (std::size_t i = 0; i < n; ++i) {
        const SpiderName name = spiderName(dc, *chart, i, n);
        rect.left = std::min(rect.left, name.at.x);
        rect.top = std::max(rect.top, name.at.y);
        rect.right = std::max(rect.right, name.at.x + name.size.cx);
        rect.bottom = std::min(rect.bottom, name.at.y - name.size.cy);
    }
    return rect;
}

void VisMNumDefSpider::drawStatic(const DrawContext& ctx, VisMNum* chart) {
    platform::Dc& dc = ctx.dc;
    const std::size_t n = chart->getElementCount();
    dc.selectFont(spiderNameFont(*chart));
    dc.setBkMode(platform::BkMode::Transparent);
    // The names are black whatever the objects drawn before left in the context: a chart must look
    // the same wherever it stands on its surface.
    const platform::Color previousText = dc.setTextColor(platform::rgb(0, 0, 0));
    for (std::size_t i = 0; i < n; ++i) {
        const SpiderName name = spiderName(dc, *chart, i, n);
        dc.textOut(name.at.x, name.at.y, name.text);
    }
    dc.setTextColor(previousText);
}

// Draws web, limits and values on each call; the names belong to drawStatic. For every element
// four points are formed on its spoke: the end, the value and the two limits of the first alarm.
void VisMNumDefSpider::drawChart(const DrawContext& ctx, VisMNum* chart) {
    platform::Dc& dc = ctx.dc;
    const std::size_t n = chart->getElementCount();
    if (n == 0) {
        return;
    }
    std::vector<platform::Point> outer;
    std::vector<platform::Point> values;
    std::vector<platform::Point> lows;
    std::vector<platform::Point> highs;
    const auto scaled = [](double px, double py, double f) {
        return platform::Point{static_cast<int32_t>(px * f), static_cast<int32_t>(py * f)};
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double angle = angleOf(i, n);
        const double px = chart->sizeWidth * std::cos(angle);
        const double py = chart->sizeHeight * std::sin(angle);
        outer.push_back(scaled(px, py, 1.0));
        Element* element = chart->getElement(i);
        // An element that is not bound counts as 0 and puts its corner in the centre, so the
        // polygons keep one corner for each name. At a width of 100 and an angle of 0, a
        // normalised 0.4 gives the point (40, 0).
        const double value = element ? element->normalize(element->getShownValueClamped()) : 0.0;
        const double low = element ? element->normalize(element->getAlarm1Min()) : 0.0;
        const double high = element ? element->normalize(element->getAlarm1Max()) : 0.0;
        values.push_back(scaled(px, py, value));
        lows.push_back(scaled(px, py, low));
        highs.push_back(scaled(px, py, high));
    }
    dc.selectPen(platform::Pen::solid(static_cast<platform::Color>(outlineColor), 1));
    dc.selectBrush(platform::Brush::solid(static_cast<platform::Color>(webFillColor)));
    // The filled web has to come first, since it covers what lies below it. The polygons after the
    // spokes are drawn with an empty brush for the same reason, and the values come last, on top
    // of the limits.
    dc.polygon(outer);
    for (const platform::Point& end : outer) {
        dc.moveTo(0, 0);
        dc.lineTo(static_cast<int32_t>(end.x * 1.1), static_cast<int32_t>(end.y * 1.1));
    }
    dc.selectBrush(platform::Brush::null());
    dc.selectPen(platform::Pen::solid(static_cast<platform::Color>(limitColor), 1));
    dc.polygon(lows);
    dc.polygon(highs);
    dc.selectPen(platform::Pen::solid(static_cast<platform::Color>(valueColor), 1));
    dc.polygon(values);
}

// --- Outside-control chart -----------------------------------------------------------------------------

namespace {

// Switches the outside control through the chart's first element.
void writeFirstElement(VisMNum* chart, double value) {
    PlugInHost* host = pluginHost();
    rw_channel* channel = getHostChannel();
    Element* element = chart->getElement(0);
    if (!host || !channel || !element) {
        return;
    }
    HostIdList ids(host);
    if (!ids.get()) {
        return;
    }
    ids.add(element->getElementId());
    std::array<uint8_t, sizeof(double)> bytes{};
    uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    // Shifting lays the double out in little-endian order on any host: for 1.0 the first six bytes
    // are 0, followed by 0xF0 and 0x3F.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(raw >> (8 * i));
    }
    channel->writeValues(*ids.get(), bytes);
}

} // namespace

platform::Rect VisMNumDefOcx::getRect(VisMNum* chart) {
    const int s = scaleOf(*chart);
    const int32_t textHeight = 11 * s;
    // Room for one more row of text for each full three elements; the division drops the rest, so
    // 7 elements give 2 rows. At scale 1 a row takes 11 * 15 / 10 = 16, which adds 32 to the top.
    const auto rows = static_cast<int32_t>(chart->getElementCount() / 3);
    return {-66 * s, chart->sizeHeight + 23 * s + (textHeight * 15 / 10) * rows, chart->sizeWidth + 50 * s, -66 * s};
}

// Start and stop reach the control only through its first element, set to 1 here and back to 0 in
// stop, so the order of a chart's elements matters.
void VisMNumDefOcx::start(VisMNum* chart) {
    writeFirstElement(chart, 1.0);
}

void VisMNumDefOcx::stop(VisMNum* chart) {
    writeFirstElement(chart, 0.0);
}
