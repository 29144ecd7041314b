/*
 * Draws each chart found in a module tree into a PNG, fed by a synthetic recording instead of a
 * controller. drawCharts gathers the charts, lists their elements with the recording, installs it
 * as plug-in host and engine handle, runs one update cycle and then draws chart by chart. Records
 * read through its channel functions and the values set in the elements come from the same curve
 * function. Listing must come first, because record layout and curves depend on the ids and sizes
 * fixed there. The recording is local to drawCharts, so host and system must let go of it before
 * the return.
 */
#include "ChartDump.h"
#include "ViewPicture.h"

#include "interfaces/PlugInHost.h"
#include "interfaces/gid_vec.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/run/PackedDateTime.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/charts/VisMNum.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/surface/ViewState.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// The element kinds as the charts tell them apart.
constexpr int kindBinary = 2;
constexpr int kindText = 3;

// 600 records, ten a second, from 10 o'clock on 5 March 2024; the playback stands on the last one.
// Each element gets a curve of its own: numbers a slow wave inside their range, binaries and texts
// a change every few seconds. The recording is also the host that makes the charts' id lists, and
// the id lists know every chart element with its size.
class GeneratedRecording : public ctr_engine_handle, public rw_channel, public PlugInHost {
public:
    static constexpr int32_t recordCount = 600;
    // In milliseconds: record 599, the last, is stamped 36,000,000 + 599 * 100 = 36,059,900.
    static constexpr int32_t interval = 100;
    // The year sits above bit 16, the month in bits 8 to 15 and the day below, so a later date is
    // also the larger integer.
    static constexpr int32_t date = 2024 << 16 | 3 << 8 | 5;
    // Milliseconds since midnight: 10 * 3,600,000.
    static constexpr int32_t start = 36'000'000;

    GeneratedRecording() : table_(std::make_shared<element_table>()) {}

    // Elements that the controller does not exchange share id 0; each gets an id of its own here,
    // so that each draws its own curve.
    void listElement(Element& element) {
        // An element shared by several charts is listed once. Without this check its second
        // listing would find its own id in the table and renumber it.
        if (std::find(elements_.begin(), elements_.end(), &element) != elements_.end()) {
            return;
        }
        // Elements with the ids 0, 0, 7, 0, listed in this order, end up as 0, 1, 7, 8. The new id
        // is written into the element itself and stays there after the drawing.
        if (table_->lookup(element.getElementId())) {
            element.setElementId(nextFreeId_);
        }
        nextFreeId_ = std::max(nextFreeId_, element.getElementId() + 1);
        struct_entry entry;
        entry.id = element.getElementId();
        // A negative byte size counts as 0; such an element adds no bytes to a record.
        entry.size = std::max<int16_t>(element.getByteSize(), 0);
        table_->set(entry.id, entry);
        elements_.push_back(&element);
    }

    // The elements show what the playback position holds, as after a playback step.
    void showPlaybackValues() {
        // Needs the ids from listElement, since the curves are shifted by id. Texts are left out
        // because valueAt yields only numbers.
        for (Element* element : elements_) {
            if (element->getElemType() != kindText) {
                element->setValue(valueAt(*element, getPosition()));
                element->updateShownValue();
            }
        }
    }

    // --- The engine handle: a playback that stands still -----------------------------------------
    void startRecording() override {}
    void stopRecording() override {}
    void setBurstEvent() override {}
    void resetBurstEvent() override {}
    void setReceiveEvent() override {}
    void resetReceiveEvent() override {}
    bool isRecording() override { return false; }
    void recordOnce() override {}
    void clearRecording() override {}
    int32_t getLastRecord() override { return recordCount - 1; }
    int32_t getPosition() override { return recordCount - 1; }
    bool isPlaybackActive() override { return true; }
    void setPlaybackActive() override {}
    void clearPlaybackActive() override {}
    // An index outside 0 to 599 gets the time of the nearest end.
    int32_t getRecordTime(int32_t index) override { return start + clamp(index) * interval; }
    int32_t getRecordDate(int32_t) override { return date; }
    // Rounds down to the record at or before the time: 36,012,345 gives 12,345 / 100 = 123. Times
    // outside the recording give its first or last record, and the date is not looked at.
    int32_t findRecord(int32_t, int32_t milliseconds) override { return clamp((milliseconds - start) / interval); }
    void stepForward(int32_t, int16_t) override {}
    void stepBackward(int32_t, int16_t) override {}
    void resetPosition(int16_t) override {}
    void gotoEnd(int16_t) override {}
    int16_t takeStepUnit() override { return 0; }

    // --- The read channel ----------------------------------------------------------------------
    ctr_engine_handle* getHandle() override { return this; }
    RecordBlock readRecords(const gid_vec& ids, int32_t first, int32_t maxCount, int32_t step) override {
        RecordBlock block;
        // A negative start is moved to 0, and a step below 1 becomes 1 so that the loop advances.
        // With first 590 and step 4 the records 590, 594 and 598 are given, if maxCount allows
        // three.
        for (int32_t index = std::max(first, 0); index < recordCount && block.count < maxCount;
             index += std::max(step, 1)) {
            appendRecord(block, ids, index);
        }
        return block;
    }
    RecordBlock readRecordsByTime(const gid_vec& ids, int32_t startDate, int32_t startTime, int32_t endDate,
                                  int32_t endTime, int32_t maxCount) override {
        RecordBlock block;
        // Date and time are joined into one number, so that a span across midnight compares
        // correctly.
        const int64_t first = packed2int64(startTime, startDate);
        const int64_t last = packed2int64(endTime, endDate);
        for (int32_t index = 0; index < recordCount && block.count < maxCount; ++index) {
            const int64_t time = packed2int64(getRecordTime(index), date);
            // Both ends belong to the span. When more records match than maxCount allows, the
            // earliest ones are kept.
            if (time >= first && time <= last) {
                appendRecord(block, ids, index);
            }
        }
        return block;
    }
    std::span<const uint8_t> readCurrentValues() override { return {}; }
    bool writeValues(const gid_vec&, std::span<const uint8_t>) override { return false; }
    void setName(std::string_view) override {}
    void requestCycle() override {}
    void sendStepData(int32_t) override {}
    bool isCyclePending() override { return false; }

    // --- The host ------------------------------------------------------------------------------
    gid_vec* createGidVec() override { return new gid_vec(table_); }
    void addGidVecId(gid_vec* ids, int32_t elementId) override { ids->add(elementId); }
    // A list made by createGidVec belongs to its caller until it is handed back here.
    void deleteGidVec(gid_vec* ids) override { delete ids; }
    rw_channel* getHostChannel() override { return nullptr; }
    CConnection* getHostConnection() override { return nullptr; }
    // The same mode that drawCharts sets in the plug-in system.
    int getHostPanelMode() override { return 2; }

private:
    static int32_t clamp(int32_t index) { return std::clamp(index, 0, recordCount - 1); }

    // Null for an id that was not listed; appendRecord then leaves the value's bytes at zero.
    Element* elementOf(int32_t id) const {
        for (Element* element : elements_) {
            if (element->getElementId() == id) {
                return element;
            }
        }
        return nullptr;
    }

    // Lays a record out without padding: date and time with 4 bytes each, then the values in the
    // order of the ids, each as long as its table entry says. Two ids of sizes 4 and 1 make 4 + 4
    // + 4 + 1 = 13 bytes. An id without an entry adds nothing.
    void appendRecord(RecordBlock& block, const gid_vec& ids, int32_t index) const {
        std::vector<uint8_t>& out = block.bytes;
        const int32_t milliseconds = start + index * interval;
        append(out, &date, sizeof date);
        append(out, &milliseconds, sizeof milliseconds);
        for (const int id : ids.ids()) {
            const struct_entry* entry = table_->lookup(id);
            const auto size = static_cast<std::size_t>(entry ? entry->size : 0);
            // Zeroed first, because encode sets only the first byte of a text or a binary.
            std::vector<uint8_t> value(size, 0);
            if (Element* element = elementOf(id)) {
                encode(*element, index, value);
            }
            out.insert(out.end(), value.begin(), value.end());
        }
        ++block.count;
    }

    // What the generated curves hold for a number or a binary at record `index`.
    static double valueAt(Element& element, int32_t index) {
        const int32_t id = element.getElementId();
        if (element.getElemType() == kindBinary) {
            // The integer division holds the value for 60 records, six seconds. At record 599 it
            // gives 9, so id 1 shows 0 and id 2 shows 1; neighbouring ids are always opposite.
            return (index / 60 + id) % 2;
        }
        const double low = element.getAlarm2Min();
        const double high = element.getAlarm2Max();
        // One wave takes 150 records, 15 seconds; the id shifts it in radians.
        const double phase = 2.0 * std::numbers::pi * index / 150.0 + static_cast<double>(id);
        // The factor runs from 0.1 to 0.9, so the curve keeps a tenth of the range free at both
        // ends: between 0 and 100 it moves from 10 to 90.
        return low + (high - low) * (0.5 + 0.4 * std::sin(phase));
    }

    // Writes the value in the element's own storage form. The size of `out` is fixed by the caller
    // and must not change, as it determines where the next value of the record starts.
    static void encode(Element& element, int32_t index, std::vector<uint8_t>& out) {
        if (out.empty()) {
            return;
        }
        const int kind = element.getElemType();
        if (kind == kindText) {
            // The text "a" for 50 records, then an empty text for 50.
            out[0] = index % 100 < 50 ? 'a' : 0;
            return;
        }
        const double x = valueAt(element, index);
        if (kind == kindBinary) {
            out[0] = static_cast<uint8_t>(x);
            return;
        }
        std::string cType;
        element.getCType(cType);
        // Eight bytes are filled as a double whatever the C type says; four bytes hold a float
        // only when the C type is "float", otherwise a scaled integer.
        if (out.size() == 8) {
            std::memcpy(out.data(), &x, 8);
        } else if (out.size() == 4 && cType == "float") {
            const auto f = static_cast<float>(x);
            std::memcpy(out.data(), &f, 4);
        } else {
            // Integers carry their decimals in the number.
            const auto raw = static_cast<int64_t>(std::llround(x * std::pow(10.0, element.getDecimals())));
            // The low byte goes first: 12.34 with two decimals becomes 1234, in two bytes D2 04.
            // Negative numbers come out in two's complement.
            for (std::size_t b = 0; b < out.size(); ++b) {
                out[b] = static_cast<uint8_t>(static_cast<uint64_t>(raw) >> (8 * b));
            }
        }
    }

    static void append(std::vector<uint8_t>& out, const void* value, std::size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        out.insert(out.end(), bytes, bytes + size);
    }

    std::shared_ptr<element_table> table_;
    std::vector<Element*> elements_;
    int32_t nextFreeId_ = 0;
};

// Borrowed pointers; module and surface are kept because drawing needs them in the ViewState.
struct ShownChart {
    Modul* modul;
    Surface* surface;
    VisMNum* chart;
};

// Takes a module's own charts before those of its children, which fixes the numbers in the file
// names.
void collectCharts(Modul& modul, std::vector<ShownChart>& out) {
    for (Surface* surface = modul.getFirstSurface(); surface; surface = surface->getNext()) {
        if (surface->getType() != Surface::SURFACE_VIS) {
            continue;
        }
        for (VisObj* object = surface->getFirstVisObj(); object; object = object->getNext()) {
            if (auto* chart = dynamic_cast<VisMNum*>(object)) {
                out.push_back({&modul, surface, chart});
            }
        }
    }
    for (Modul* child = modul.getFirstChild(); child; child = child->getNext()) {
        collectCharts(*child, out);
    }
}

// Windows colours are 0x00BBGGRR.
std::string colourText(int32_t colour) {
    const auto c = static_cast<uint32_t>(colour);
    // The low byte is red, so 0x00FF8000 is printed as "0080FF".
    return platform::formatC("%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Room around the chart's own rectangle for the value axis, the labels and the legend.
constexpr int32_t margin = 100;

bool drawChart(const ShownChart& shown, const std::filesystem::path& png) {
    VisMNum& chart = *shown.chart;
    ViewState view;
    view.modul = shown.modul;
    view.surface = shown.surface;
    chart.startChart();
    platform::Rect rect = chart.getRect(view);
    // Both extents must be zero for this; a rectangle that is flat in one direction only is used
    // as it is.
    if (rect.left == rect.right && rect.top == rect.bottom) {
        // A chart that names no extent of its own (the spider) lies around its position.
        rect = {chart.posX - chart.sizeWidth, chart.posY + chart.sizeHeight, chart.posX + chart.sizeWidth,
                chart.posY - chart.sizeHeight};
    }
    const int32_t left = std::min(rect.left, rect.right) - margin;
    // The view's y axis points up, so the upper edge is the larger y. min, max and abs make the
    // result independent of the order in which the chart gives its edges.
    const int32_t top = std::max(rect.top, rect.bottom) + margin;
    const int32_t width = std::abs(rect.right - rect.left) + 2 * margin;
    const int32_t height = std::abs(rect.top - rect.bottom) + 2 * margin;
    platform::BitmapResult image = platform::Bitmap::create(std::max(width, 1), std::max(height, 1));
    if (!image.ok()) {
        std::cerr << "lumeno-dump: " << image.error << '\n';
        return false;
    }
    {
        // The context ends with this block, before the bitmap is saved.
        platform::Dc dc(image.bitmap);
        dc.fillRect({0, 0, width, height}, platform::Brush::solid(platform::rgb(255, 255, 255)));
        mapAsView(dc, left, top);
        chart.drawStatic(DrawContext{view, dc});
    }
    return savePicture(image.bitmap, png);
}

} // namespace

bool drawCharts(Modul& root, const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "lumeno-dump: the folder \"" << folder.string() << "\" cannot be made: " << error.message()
                  << '\n';
        return false;
    }
    std::vector<ShownChart> charts;
    collectCharts(root, charts);

    GeneratedRecording recording;
    for (const ShownChart& shown : charts) {
        for (std::size_t i = 0; i < shown.chart->getElementCount(); ++i) {
            if (Element* element = shown.chart->getElement(i)) {
                recording.listElement(*element);
            }
        }
    }
    // Kept so that the host in place before the call can be put back at the end.
    PlugInHost* const previousHost = hostAccess().host;
    hostAccess().host = &recording;
    bool ok = true;
    if (PlugInSystem* system = runModel().system.get()) {
        // A recording was just opened for playback: one cycle fits the window to it.
        system->lateInit(&recording);
        system->setHostPanelMode(2);
        system->markFileOpened();
        // Any other result skips the step and endUpdate; the charts are drawn all the same.
        if (system->beginUpdate() == 0) {
            system->stepTimeAxis();
            system->endUpdate();
        }
    }
    // After the cycle and before the drawing, so that the elements hold the values of record 599.
    recording.showPlaybackValues();
    int k = 0;
    for (const ShownChart& shown : charts) {
        const std::string name = "chart" + std::to_string(++k) + ".png";
        if (!drawChart(shown, folder / name)) {
            ok = false;
            // Leaves only the loop: the clean-up below must still run, since `recording` is
            // destroyed on return.
            break;
        }
        const VisMNum& chart = *shown.chart;
        std::cout << name << ' ' << chart.getDefinitionName() << " elements=" << chart.getElementCount()
                  << " points=" << chart.pointCount << " bk=" << colourText(chart.bkColor) << '\n';
    }
    if (PlugInSystem* system = runModel().system.get()) {
        system->lateInit(nullptr);
    }
    hostAccess().host = previousHost;
    return ok;
}
