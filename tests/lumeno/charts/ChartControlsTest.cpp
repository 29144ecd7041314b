/*
 * Checks that chart scroll bars and buttons turn window events into call-backs and new positions,
 * and that links and windows survive each other's end. Most cases drive a link directly: a scroll
 * code goes in, the link computes the next position, hands it to a setter and tells the call-back,
 * and ScrollRecord keeps both for comparison. FakeWindow stands in where showing and detaching
 * matter. The last test repeats the path with wx windows, where links and windows are destroyed in
 * different orders and windowMissing has to follow.
 */
#include "lumeno/charts/ChartControls.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/charts/ChartControlsWx.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The vertical tests use the same codes, so there lineLeft and lineRight mean one step up and
// down, and pageLeft and pageRight a page up and down.
constexpr int16_t lineLeft = 0, lineRight = 1, pageLeft = 2, pageRight = 3, thumbPosition = 4, thumbTrack = 5, top = 6,
                  bottom = 7, endScroll = 8;

// The defaulted comparison lets a test compare the whole vector of calls, so a missing, doubled or
// reordered call fails as well as a wrong value.
struct Told {
    int value;
    int16_t code;
    bool operator==(const Told&) const = default;
};

// What a scroll bar's call-back was told, and what its window was set to.
struct ScrollRecord {
    std::vector<Told> told;
    // Both optionals stay empty until the link calls its setter, which keeps "not moved" apart
    // from "moved to 0".
    std::optional<ScrollBarState> setBar;
    std::optional<int32_t> setPosition;

    // Static because the link takes a plain function and a data pointer; the record passes itself
    // as that pointer and so must outlive the scrolling.
    static void callback(void* self, int value, int16_t code) {
        static_cast<ScrollRecord*>(self)->told.push_back({value, code});
    }
    void horizontal(const ScBarLink& link, const ScrollBarState& bar, int16_t code) {
        link.horizontalScroll(bar, code, [this](const ScrollBarState& next) { setBar = next; });
    }
    void vertical(const ScBarLink& link, const ScrollBarState& bar, int16_t code, int32_t thumb) {
        link.verticalScroll(bar, code, thumb, [this](int32_t position) { setPosition = position; });
    }
};

// Message 10019 shows a text of its own, so that a test sees it among the recorded boxes.
class ChartControls : public PlugInRunTest {
protected:
    void SetUp() override {
        PlugInRunTest::SetUp();
        // The text file has to exist before CLang is built with its name and directory;
        // setDlgTexts then takes ownership of the texts.
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR19\r\nkein Callback\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    }
};

TEST_F(ChartControls, HorizontalPageRightStopsWhereThePageReachesTheEnd) {
    struct Case {
        int32_t from;
        int32_t to;
        int value;
    };
    // A page of 300 moves by 100, and the position ends at 1000 - 300 = 700. From 650 the step
    // would give 750 and is cut to 700. The value told is position * 1000 / (range - page), cut to
    // a whole number: 400 * 1000 / 700 gives 571.
    const Case cases[] = {{600, 700, 1000}, {650, 700, 1000}, {300, 400, 571}};
    for (const Case& c : cases) {
        ScBarLink link;
        ScrollRecord record;
        link.setCallback(&ScrollRecord::callback, &record);
        record.horizontal(link, {0, 1000, 300, c.from, 0}, pageRight);
        // An assertion rather than an expectation, since the lines below read through the
        // optional.
        ASSERT_TRUE(record.setBar) << c.from;
        EXPECT_EQ(record.setBar->position, c.to) << c.from;
        // The track position starts at 0 here and must come back equal to the new position.
        EXPECT_EQ(record.setBar->trackPosition, c.to) << c.from;
        EXPECT_EQ(record.setBar->page, 300) << c.from;
        EXPECT_EQ(record.told, (std::vector<Told>{{c.value, pageRight}})) << c.from;
    }
}

TEST_F(ChartControls, HorizontalCodesMoveWithinTheThousand) {
    struct Case {
        const char* name;
        ScrollBarState bar;
        int16_t code;
        std::optional<int32_t> position; // nothing: the bar stays and the call-back is not told
        int value;
    };
    // The small page of 100 moves by its half: 500 + 50 = 550, told as 550 * 1000 / 900 = 611.
    // With range 100 and page 25 the half is cut to 12, and the value is 12 * 1000 / (100 - 25) =
    // 160, although the bar set afterwards runs to 1000. A page as large as the range would make
    // the divisor 0, so the value is 0 while the position still goes to 1000 - 100 = 900.
    const Case cases[] = {
        {"line left goes to the start", {0, 1000, 100, 500, 0}, lineLeft, 0, 0},
        {"line right goes to the end", {0, 1000, 100, 500, 0}, lineRight, 900, 1000},
        {"small page left by half a page", {0, 1000, 100, 500, 0}, pageLeft, 450, 500},
        {"small page right by half a page", {0, 1000, 100, 500, 0}, pageRight, 550, 611},
        {"wide page left by 100", {0, 1000, 300, 500, 0}, pageLeft, 400, 571},
        {"page left stops at the start", {0, 1000, 100, 30, 0}, pageLeft, 0, 0},
        {"thumb track goes to the track position", {0, 1000, 100, 500, 321}, thumbTrack, 321, 356},
        {"the value counts against the range before the step", {0, 100, 25, 0, 0}, pageRight, 12, 160},
        {"range equal to the page gives 0", {0, 100, 100, 0, 0}, lineRight, 900, 0},
        {"thumb position moves nothing", {0, 1000, 100, 500, 200}, thumbPosition, std::nullopt, 0},
        {"top moves nothing", {0, 1000, 100, 500, 0}, top, std::nullopt, 0},
        {"bottom moves nothing", {0, 1000, 100, 500, 0}, bottom, std::nullopt, 0},
        {"end of scrolling moves nothing", {0, 1000, 100, 500, 0}, endScroll, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        ScBarLink link;
        ScrollRecord record;
        link.setCallback(&ScrollRecord::callback, &record);
        record.horizontal(link, c.bar, c.code);
        // For a code that moves nothing, neither the setter nor the call-back may run, unlike the
        // vertical bar, which tells its call-back even then.
        if (!c.position) {
            EXPECT_FALSE(record.setBar) << c.name;
            EXPECT_TRUE(record.told.empty()) << c.name;
            continue;
        }
        ASSERT_TRUE(record.setBar) << c.name;
        EXPECT_EQ(record.setBar->minimum, 0) << c.name;
        // The maximum is 1000 after a move even when the bar came in with a range of 100.
        EXPECT_EQ(record.setBar->maximum, 1000) << c.name;
        EXPECT_EQ(record.setBar->page, c.bar.page) << c.name;
        EXPECT_EQ(record.setBar->position, *c.position) << c.name;
        EXPECT_EQ(record.told, (std::vector<Told>{{c.value, c.code}})) << c.name;
    }
}

TEST_F(ChartControls, VerticalCodesMoveWithinTheRangeAndAlwaysTellTheCallback) {
    struct Case {
        const char* name;
        int32_t position;
        int16_t code;
        int32_t thumb;
        int32_t expected;
    };
    // Range 0 to 100 with a page of 25: the position goes from 0 to 75.
    const Case cases[] = {
        {"line up", 50, lineLeft, 0, 49},
        {"line down", 50, lineRight, 0, 51},
        {"page up by a tenth of the range", 50, pageLeft, 0, 40},
        {"page down by a tenth of the range", 50, pageRight, 0, 60},
        {"thumb track goes to the thumb", 50, thumbTrack, 70, 70},
        {"thumb track stops where the page ends", 50, thumbTrack, 90, 75},
        {"page up stops at the minimum", 5, pageLeft, 0, 0},
        {"line down stops where the page ends", 75, lineRight, 0, 75},
        {"another code keeps the position", 50, endScroll, 10, 50},
    };
    for (const Case& c : cases) {
        ScBarLink link;
        ScrollRecord record;
        link.setCallback(&ScrollRecord::callback, &record);
        // The thumb is passed beside the bar, whose own track position stays 0, so the thumb track
        // cases show that the separate argument counts.
        record.vertical(link, {0, 100, 25, c.position, 0}, c.code, c.thumb);
        // An empty optional never equals a number, so this also fails if the setter was not
        // called; even "another code" must set the unchanged 50.
        EXPECT_EQ(record.setPosition, c.expected) << c.name;
        EXPECT_EQ(record.told, (std::vector<Told>{{c.expected, c.code}})) << c.name;
    }
}

// Both codes would move the bar if a call-back were set, so the empty optionals show that the
// setter too is skipped without one.
TEST_F(ChartControls, ScrollBarWithoutCallbackStaysAsItIs) {
    ScBarLink link;
    ScrollRecord record;
    record.horizontal(link, {0, 1000, 100, 500, 0}, pageRight);
    record.vertical(link, {0, 100, 25, 50, 0}, pageRight, 0);
    EXPECT_FALSE(record.setBar);
    EXPECT_FALSE(record.setPosition);
}

TEST_F(ChartControls, ScrollBarsAreNumberedInTheirRunAndStartWithoutWindow) {
    const ScBarLink first;
    const ScBarLink second;
    EXPECT_EQ(first.number(), 0);
    EXPECT_EQ(second.number(), 1);
    EXPECT_EQ(first.windowMissing, 1);
    {
        // An inner run counts from 0 again. When it ends, the outer count goes on where it stood,
        // so the next link gets 2.
        const CaseRun next(lineSink);
        EXPECT_EQ(ScBarLink().number(), 0);
    }
    EXPECT_EQ(ScBarLink().number(), 2);
}

TEST_F(ChartControls, ClickAnswersTheCallbackOrTellsThatThereIsNone) {
    struct Chart {
        std::vector<int> clicks;
    } chart;
    BmBtnLink bitmapButton;
    BtnLink button;
    EXPECT_EQ(bitmapButton.windowMissing, 1);
    EXPECT_EQ(button.windowMissing, 1);

    // Without a call-back a click returns 0 and shows message 19's text once per click, hence two
    // boxes for the two buttons.
    EXPECT_EQ(bitmapButton.click(), 0);
    EXPECT_EQ(button.click(7), 0);
    EXPECT_EQ(box.shown, (std::vector<std::u16string>{u"kein Callback", u"kein Callback"}));

    // Cleared so that the last check sees only boxes from the clicks that have a call-back.
    box.shown.clear();
    bitmapButton.setCallback(
        [](void* data) {
            // The bitmap button's call-back gets no value, so -1 marks its click in the shared
            // list; the other button passes on the 7 it was clicked with.
            static_cast<Chart*>(data)->clicks.push_back(-1);
            return 5;
        },
        &chart);
    button.setCallback(
        [](void* data, int value) {
            static_cast<Chart*>(data)->clicks.push_back(value);
            return 6;
        },
        &chart);
    EXPECT_EQ(bitmapButton.click(), 5);
    EXPECT_EQ(button.click(7), 6);
    EXPECT_EQ(chart.clicks, (std::vector<int>{-1, 7}));
    EXPECT_TRUE(box.shown.empty());
}

// Records what its link asks of it, as a window of a control would.
class FakeWindow : public ChartControlWindow {
public:
    void showWindow(bool show) override { shows.push_back(show); }
    void place(const platform::Rect&) override {}
    void detachLink() override { detached = true; }
    std::vector<bool> shows;
    bool detached = false;
};

TEST_F(ChartControls, ShowAndHideReachOnlyAnExistingWindow) {
    // Declared outside the link's block, so that the window is still there when the link's
    // destructor calls detachLink.
    FakeWindow window;
    {
        BmBtnLink link;
        // No window is attached yet, so this call must leave no trace in shows; the same holds for
        // the hide after windowDestroyed.
        showWindowIfCreated(link);
        link.windowCreated(&window);
        // The creator of the window clears the mark itself; windowDestroyed sets it back to 1.
        link.windowMissing = 0;
        hideWindowIfCreated(link);
        showWindowIfCreated(link);
        link.windowDestroyed();
        EXPECT_EQ(link.windowMissing, 1);
        hideWindowIfCreated(link);
        // Attached again so that the link ends with a window still registered, the case in which
        // it has to detach.
        link.windowCreated(&window);
    }
    EXPECT_EQ(window.shows, (std::vector<bool>{false, true}));
    // The link went first: its window must not call into it any more.
    EXPECT_TRUE(window.detached);
}

TEST_F(ChartControls, PlacesFollowTheOptionsAndTheWindowOrigin) {
    // A plot of 300 x 100 drawn with the window origin at (-80, 200): the chart's (x, y) is the
    // pixel (x + 80, 200 - y).
    using Places = std::vector<std::pair<int32_t, platform::Rect>>;
    // Rectangles are left, top, right, bottom in pixels. This one ends at 380, the plot's right
    // edge 300 + 80, and starts at 238, which is 38 below the axis at 200.
    const std::pair<int32_t, platform::Rect> horizontal{12, {140, 238, 380, 256}};
    const std::pair<int32_t, platform::Rect> timeIn{316, {80, 236, 102, 258}};
    const std::pair<int32_t, platform::Rect> timeOut{317, {108, 236, 130, 258}};
    const std::pair<int32_t, platform::Rect> vertical{13, {12, 106, 30, 206}};
    const std::pair<int32_t, platform::Rect> yIn{314, {8, 210, 30, 232}};
    const std::pair<int32_t, platform::Rect> yOut{315, {8, 236, 30, 258}};
    const std::pair<int32_t, platform::Rect> info{318, {52, 236, 74, 258}};
    struct Case {
        int32_t modeBits;
        Places places;
    };
    // Bit 0x0200 brings the horizontal bar with its two buttons, 0x0400 the vertical ones, and the
    // info button comes in all four cases. The extra 0x8000 in the last case must add nothing. The
    // order of the places is compared too.
    const Case cases[] = {
        {0, {info}},
        {0x0200, {horizontal, timeIn, timeOut, info}},
        {0x0400, {vertical, yIn, yOut, info}},
        {0x8600, {horizontal, timeIn, timeOut, vertical, yIn, yOut, info}},
    };
    for (const Case& c : cases) {
        Places places;
        for (const ChartControlPlace& place : chartControlPlaces({-80, 200}, 300, 100, c.modeBits)) {
            places.emplace_back(place.id, place.rect);
        }
        EXPECT_EQ(places, c.places) << c.modeBits;
    }
}

TEST_F(ChartControls, ButtonPicturesShowTheirSignOnARaisedFace) {
    constexpr platform::Color black = platform::rgb(0, 0, 0);
    constexpr platform::Color face = platform::rgb(192, 192, 192);
    constexpr platform::Color white = platform::rgb(255, 255, 255);
    struct Case {
        ChartPicture picture;
        bool across;  // the bar of "+" and "-"
        bool upright; // the upright bar of "+"
    };
    const Case cases[] = {
        {ChartPicture::ZoomPlus, true, true},
        {ChartPicture::ZoomMinus, true, false},
        {ChartPicture::Info, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.picture));
        const platform::Bitmap bitmap = chartButtonPicture(c.picture, 22, 22);
        ASSERT_EQ(bitmap.width(), 22);
        ASSERT_EQ(bitmap.height(), 22);
        const auto at = [&bitmap](int x, int y) { return platform::colorOf(bitmap.pixel(x, y)); };
        // A light top left corner and a dark bottom right one make the face look raised.
        EXPECT_EQ(at(0, 0), white);
        EXPECT_EQ(at(21, 21), black);
        // Both probes lie off the centre, one to the left and one above, so each hits just one bar
        // of the sign: "+" darkens both, "-" only the first.
        EXPECT_EQ(at(6, 11) == black, c.across);
        EXPECT_EQ(at(11, 6) == black, c.upright);
        // Counts the pixels inside the border that differ from the face. For the info picture both
        // probes expect no black, so this count is what shows that a sign was drawn at all.
        int dark = 0;
        for (int y = 4; y < 18; ++y) {
            for (int x = 4; x < 18; ++x) {
                dark += at(x, y) == face ? 0 : 1;
            }
        }
        EXPECT_GT(dark, 10);
    }
    EXPECT_TRUE(chartButtonPicture(ChartPicture::Info, 0, 22).isEmpty());
}

// Built on RunTest directly, so the message text of the other fixture is not installed; the
// buttons clicked here have a call-back.
class ChartControlsWindow : public RunTest {};

TEST_F(ChartControlsWindow, ControlsShowHideScrollAndMarkTheirWindowMissingWhenDestroyed) {
    // Comes before the links and windows, so it is destroyed after them.
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display can be opened";
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "chart");
    ScBarLink bar;
    BmBtnLink button;
    ScrollRecord record;
    bar.setCallback(&ScrollRecord::callback, &record);
    int clicks = 0;
    button.setCallback(
        [](void* data) {
            ++*static_cast<int*>(data);
            return 1;
        },
        &clicks);

    auto* barWindow = new CScBar(bar, frame, wxID_ANY, wxSB_HORIZONTAL);
    bar.windowMissing = 0;
    auto* buttonWindow = new CBmBtn(button, frame, wxID_ANY, wxBitmap(16, 16));
    button.windowMissing = 0;

    hideWindowIfCreated(bar);
    hideWindowIfCreated(button);
    // IsShown reports the window's own flag, so the frame need not be shown for these checks.
    EXPECT_FALSE(barWindow->IsShown());
    EXPECT_FALSE(buttonWindow->IsShown());
    showWindowIfCreated(bar);
    showWindowIfCreated(button);
    EXPECT_TRUE(barWindow->IsShown());
    EXPECT_TRUE(buttonWindow->IsShown());

    // The arguments are position, thumb size, range and page size. One page right from 600 gives
    // 700, the end of the range for a page of 300, so the call-back is told 1000.
    barWindow->SetScrollbar(600, 300, 1000, 300);
    wxScrollEvent pageDown(wxEVT_SCROLL_PAGEDOWN, barWindow->GetId(), 0, wxHORIZONTAL);
    pageDown.SetEventObject(barWindow);
    // Processed at once, without an event loop, so the results can be checked on the next lines.
    barWindow->ProcessWindowEvent(pageDown);
    EXPECT_EQ(barWindow->GetThumbPosition(), 700);
    EXPECT_EQ(record.told, (std::vector<Told>{{1000, pageRight}}));

    wxCommandEvent click(wxEVT_BUTTON, buttonWindow->GetId());
    click.SetEventObject(buttonWindow);
    buttonWindow->ProcessWindowEvent(click);
    EXPECT_EQ(clicks, 1);

    const size_t children = frame->GetChildren().size();
    {
        BtnLink plain;
        // The frame owns the window as its child, so no pointer is kept; the count of children
        // shows when it goes.
        new CBtn(plain, frame, wxID_ANY, "plain");
        EXPECT_EQ(frame->GetChildren().size(), children + 1);
    }
    // A link that goes first takes its window with it.
    EXPECT_EQ(frame->GetChildren().size(), children);

    // A child window is deleted at once by Destroy, so its link can be checked straight away. The
    // button's link must not be touched by it.
    barWindow->Destroy();
    EXPECT_EQ(bar.windowMissing, 1);
    EXPECT_EQ(bar.window(), nullptr);
    EXPECT_EQ(button.windowMissing, 0);
    // Destroy would put off the end of a top-level window until idle time; delete takes the frame
    // and its remaining child, the button, right here.
    delete frame;
    EXPECT_EQ(button.windowMissing, 1);
    EXPECT_EQ(button.window(), nullptr);
    // Must do nothing: the link outlives its window and may not reach for the deleted one.
    showWindowIfCreated(button);
}

} // namespace
