// A trend chart in the simulation: the sample's surface 113, opened from the structure panel, shows
// its chart with the time and value zoom buttons, the value scroll bar, the info button and the
// legend's channel buttons (the time scroll bar only where the record panel does not receive);
// time zoom +, a scroll bar and a channel's dialog each change the chart.

#include "journeys/UserDay.h"

namespace {

const std::string chartSurface = "113";
// The surface's trend chart stands at (80, -260) with a plot of 280 x 174 (its 200 less a legend
// row); its controls lie around the plot's lower left corner, its legend above the frame. Pixels
// from the surface's upper left corner.
const ScreenArea valueAxisTop{40, 60, 60, 40};
const ScreenArea timeZoomIn{80, 296, 22, 22};
const ScreenArea timeZoomOut{108, 296, 22, 22};
const ScreenArea info{52, 296, 22, 22};
const ScreenArea yZoomIn{8, 270, 22, 22};
const ScreenArea yZoomOut{8, 296, 22, 22};
const ScreenArea horizontalBar{140, 298, 220, 18};
const ScreenArea verticalBar{12, 92, 18, 174};
const ScreenArea legend{80, 21, 120, 20};
// The frame of the chart, with its labels and curves.
const ScreenArea chartFrame{33, 41, 372, 255};

ScreenArea at(const ScreenArea& origin, const ScreenArea& part) {
    return {origin.x + part.x, origin.y + part.y, part.width, part.height};
}

platform::Bitmap cut(const platform::Bitmap& shot, const ScreenArea& area) {
    platform::BitmapResult picture = platform::Bitmap::create(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const int sx = area.x + x;
            const int sy = area.y + y;
            if (sx >= 0 && sy >= 0 && sx < shot.width() && sy < shot.height()) {
                picture.bitmap.setPixel(x, y, shot.pixel(sx, sy));
            }
        }
    }
    return std::move(picture.bitmap);
}

// The caption bars of the child windows, in the blue they draw them in, from the top down.
std::vector<ScreenArea> childCaptions(const platform::Bitmap& shot) {
    const uint32_t captionBlue = 0x466496U;
    const auto blue = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < shot.width() && y < shot.height() &&
               (shot.pixel(x, y) & 0xFFFFFFU) == captionBlue;
    };
    std::vector<ScreenArea> bars;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (!blue(x, y) || blue(x - 1, y) || blue(x, y - 1)) {
                continue;
            }
            int width = 1;
            while (blue(x + width, y)) {
                ++width;
            }
            int height = 1;
            while (blue(x, y + height)) {
                ++height;
            }
            // Below a letter of the title a shorter run begins; a caption is its whole height.
            if (width >= 60 && height >= 15) {
                bars.push_back({x, y, width, height});
            }
        }
    }
    return bars;
}

} // namespace

class ChartControls : public UserDay {
protected:
    // Opens the root's surface 113 from the structure panel and its choice of the root's surfaces;
    // where the surface begins on the screen, empty when it did not show.
    ScreenArea openChartSurface() {
        const std::optional<WindowPlace> panel = openStructurePanel();
        if (!panel) {
            return {};
        }
        step("the root's surfaces");
        // From the pump's line one up to the root's: Return offers the root's surfaces, sorted by
        // name: 0, 101, 103, 104, 106, 110, 113, Main.
        click(panel->x + 85, panel->y + 37);
        const std::vector<std::string> known = programWindows();
        key("Up");
        key("Return");
        if (waitForBox(known).empty()) {
            ADD_FAILURE() << "no choice of the root's surfaces";
            return {};
        }
        for (int i = 0; i < 6; ++i) {
            key("Down");
        }
        key("Return");
        step("the chart's surface, maximised");
        // The new child stands lowest of the cascade; its maximise button is the first of the two at the
        // caption's right end.
        std::vector<ScreenArea> captions;
        within(20, [&] {
            captions = childCaptions(screenshot());
            return captions.size() >= 2;
        });
        if (captions.size() < 2) {
            ADD_FAILURE() << "the chart's window has no caption";
            return {};
        }
        const ScreenArea caption = captions.back();
        click(caption.x + caption.width - 33, caption.centreY());
        const platform::Bitmap drawn = drawnSurface(chartSurface, {}, "450x340");
        const ScreenArea axis = waitUntilShown(drawn, valueAxisTop, 30);
        if (axis.empty()) {
            screenshot("no-chart");
            ADD_FAILURE() << "the chart's surface is not on the screen";
            return {};
        }
        return {axis.x - valueAxisTop.x, axis.y - valueAxisTop.y, drawn.width(), drawn.height()};
    }
};

TEST_F(ChartControls, ZoomScrollAndAChannelsColourChangeTheTrendChart) {
    startSimulation();
    const ScreenArea surface = openChartSurface();
    ASSERT_FALSE(surface.empty());
    // Where the headless drawing shows only the surface's background, the window shows the chart's
    // controls and its legend's buttons.
    const platform::Bitmap headless = drawnSurface(chartSurface, {}, "450x340");
    const platform::Bitmap opened = screenshot("opened");
    const std::pair<const char*, ScreenArea> controls[] = {
        {"time zoom +", timeZoomIn},
        {"time zoom -", timeZoomOut},
        {"info", info},
        {"Y zoom +", yZoomIn},
        {"Y zoom -", yZoomOut},
        {"value scroll bar", verticalBar},
        {"legend", legend},
    };
    for (const auto& [name, place] : controls) {
        EXPECT_FALSE(samePicture(cut(opened, at(surface, place)), cut(headless, place))) << name << " is not shown";
    }
    // The record panel receives: the time is the controller's, so the time scroll bar stays hidden.
    EXPECT_TRUE(samePicture(cut(opened, at(surface, horizontalBar)), cut(headless, horizontalBar)))
        << "time scroll bar is shown while the panel receives";

    const auto chartChangesAfter = [&](const char* what, const std::function<void()>& act) {
        step(what);
        const platform::Bitmap before = cut(screenshot(), at(surface, chartFrame));
        act();
        return within(20, [&] { return !samePicture(cut(screenshot(), at(surface, chartFrame)), before); });
    };
    const auto clickOn = [&](const ScreenArea& place) {
        const ScreenArea where = at(surface, place);
        click(where.centreX(), where.centreY());
    };
    EXPECT_TRUE(chartChangesAfter("time zoom +", [&] { clickOn(timeZoomIn); })) << "the time span stayed";
    screenshot("time-zoomed");
    // At the first Y zoom the value bar's page covers the whole bar; zoomed, its thumb stands at the
    // bottom, and a click above it scrolls the values up.
    EXPECT_TRUE(chartChangesAfter("Y zoom +", [&] { clickOn(yZoomIn); })) << "the value zoom stayed";
    EXPECT_TRUE(chartChangesAfter("the value scroll bar", [&] {
        const ScreenArea bar = at(surface, verticalBar);
        click(bar.centreX(), bar.y + 10);
    })) << "the values did not scroll";
    screenshot("value-scrolled");

    // A right click on the first channel button opens its dialog; a text colour of 255 (red) taken
    // with OK colours the channel's name and curve.
    step("the channel dialog");
    const auto redPixels = [&](const platform::Bitmap& shot) {
        const platform::Bitmap part =
            cut(shot, at(surface, {legend.x, legend.y, legend.width, chartFrame.y + chartFrame.height - legend.y}));
        int red = 0;
        for (int y = 0; y < part.height(); ++y) {
            for (int x = 0; x < part.width(); ++x) {
                red += (part.pixel(x, y) & 0xFFFFFFU) == 0xFF0000U;
            }
        }
        return red;
    };
    const int redBefore = redPixels(screenshot());
    const std::vector<std::string> known = programWindows();
    const ScreenArea firstButton = at(surface, {legend.x, legend.y, 20, legend.height});
    clickButton(firstButton.centreX(), firstButton.centreY(), 3, false);
    ASSERT_FALSE(waitForBox(known).empty()) << "no channel dialog";
    screenshot("channel-dialog");
    key("Tab");
    key("Tab");
    chord("ctrl+a");
    type("255");
    key("Return");
    EXPECT_TRUE(within(20, [&] { return redPixels(screenshot()) > redBefore + 20; }))
        << "the chosen colour does not show";
    screenshot("coloured");
}
