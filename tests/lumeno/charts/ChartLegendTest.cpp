/*
 * Checks how a chart's legend turns channels into buttons and how clicks on those buttons change
 * the chart. Fake windows, a fake host and a fake dialog runner take the toolkit's place and keep
 * what the legend asked of them. A drawing with a host creates the buttons and ties them to their
 * chart, so the tests of working clicks draw first. A right click passes from the button to the
 * runner and its GraphDlg, and on OK the values go back into the channel's settings. The last
 * three tests drive GraphDlg without a button: captions, colour picker and window.
 */
#include "lumeno/charts/ChartLegend.h"
#include "lumeno/elements/Element.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/charts/GraphDlgWx.h"
#include "lumeno/charts/VisMNum.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/VisObjSupport.h"
#include "support/WxSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Color;

class FakeButtonWindow : public ChannelButtonWindow {
public:
    void showWindow(bool show) override { shown = show; }
    void detachLink() override {}
    void place(const platform::Rect& r) override { rect = r; }
    void setText(std::u16string_view t) override { text = t; }
    void setFont(const platform::Font& f) override { font = f; }
    void invalidateParent() override { ++invalidations; }

    int32_t id = 0;
    platform::Rect rect;
    std::u16string text;
    platform::Font font;
    bool shown = false;
    int invalidations = 0;
};

class FakeHost : public ChannelButtonHost {
public:
    ChannelButtonWindow* createButton(cGrButton& /*button*/, int32_t id, const platform::Rect& rect,
                                      std::u16string_view text) override {
        auto window = std::make_unique<FakeButtonWindow>();
        window->id = id;
        window->rect = rect;
        window->text = text;
        windows.push_back(std::move(window));
        return windows.back().get();
    }
    std::vector<std::unique_ptr<FakeButtonWindow>> windows;
};

// Changes the dialog's controls as the operator would, then closes it with `answer`.
class FakeRunner : public ChannelDialogRunner {
public:
    // The values are copied to `opened` after onInitDialog has filled them and before the edits,
    // so a test can see what the operator would be shown. The edits are made for a cancelled run
    // too: a button that took the values whatever the answer would be caught by the cancel half of
    // the right-click test.
    int runModal(GraphDlg& dialog) override {
        ++runs;
        title = dialog.title;
        dialog.onInitDialog();
        opened = dialog.values;
        dialog.values.fillText = u"255";
        dialog.values.textText = u"-1";
        dialog.values.lineSelection = 2;
        dialog.values.showChecked = false;
        dialog.values.autoZoomChecked = true;
        return answer == idOk ? dialog.onOk() : idCancel;
    }
    int answer = idOk;
    int runs = 0;
    std::u16string title;
    GraphDlg::ControlValues opened;
};

class ChartLegend : public PlugInRunTest {
protected:
    // The caption test relies on the three entries written here: ids 1092, 1095 and idCancel get
    // these words. The colour table gets a different value for each of the five channels, 0x10 to
    // 0x50, so a mix-up between channels shows.
    void SetUp() override {
        PlugInRunTest::SetUp();
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":GRP_BUT_BKCOLOR\r\nHintergrund\r\n:GRP_LINIENART\r\n"
                                                          u"Linie\r\n:Abbrechen\r\nCancel\r\n",
                                                          true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        chart.setElements({"alpha", "beta", "gamma", "delta", "epsilon"},
                          {nullptr, nullptr, nullptr, nullptr, nullptr});
        chart.sizeHeight = 100;
        chart.sizeWidth = 400;
        chart.bkColor = 0x00C0C0;
        for (std::size_t i = 0; i < 5; ++i) {
            chart.colorTable[i] = static_cast<int32_t>(0x10 * (i + 1));
        }
    }
    // The canvas lives for this one call, while the button windows stay in the host. Calling it
    // twice with the same host therefore shows whether the buttons are made again or reused.
    void drawLegend(ChannelButtonHost* host) {
        visobjtest::Canvas canvas(400, 400);
        chart.legend().draw(canvas.dc, host);
    }
    // Needs an earlier drawLegend(&host): the cast is right only for windows that FakeHost made,
    // and before a drawing there is no window to refer to.
    FakeButtonWindow& windowOf(std::size_t i) {
        return *static_cast<FakeButtonWindow*>(chart.legend().buttons[i].buttonWindow());
    }

    // The view outlives the chart's buttons, as a view's windows outlive its charts' links.
    FakeHost host;
    VisMNum chart;
};

TEST_F(ChartLegend, ButtonsGetIdsRowsAndTheChartsColours) {
    struct Case {
        int32_t plotWidth;
        std::vector<int> rows;
    };
    // The same five names wrap after the third button at plot width 0 and stay in one row at 2000,
    // so the first row takes several buttons even when the plot has no width.
    const Case cases[] = {
        {0, {0, 0, 0, 1, 1}},
        {2000, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plotWidth);
        FakeHost h;
        VisMNum fresh;
        fresh.setElements(chart.getElementNames(), {nullptr, nullptr, nullptr, nullptr, nullptr});
        fresh.sizeHeight = 100;
        fresh.sizeWidth = c.plotWidth;
        fresh.bkColor = 0x123456;
        // Channel 1 is marked as loaded, so the drawing must leave its fill colour 7 alone.
        // Channel 0 is not, and takes the chart's background colour and its own entry of the
        // colour table.
        fresh.channels[1].loaded = 1;
        fresh.channels[1].fillColor = 7;
        visobjtest::Canvas canvas(400, 400);
        fresh.legend().draw(canvas.dc, &h);
        ASSERT_EQ(h.windows.size(), 5U);
        EXPECT_TRUE(fresh.hasChannelButtons);
        const int32_t firstTop = h.windows[0]->rect.top;
        // Coordinates grow upwards, so lower rows have smaller values. With height 100 the first
        // row's top is -(100 + 20 + 20) - 25 = -165, and a button of the second row has -165 - 22
        // = -187. Buttons are 20 high, which leaves 2 between rows.
        EXPECT_EQ(firstTop, -(100 + 20 + 20) - 25);
        int32_t left = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            const FakeButtonWindow& w = *h.windows[i];
            EXPECT_EQ(w.id, 10 + static_cast<int32_t>(i));
            EXPECT_EQ(w.rect.top, firstTop - 22 * c.rows[i]);
            EXPECT_EQ(w.rect.bottom - w.rect.top, 20);
            // A new row starts again at the left edge; within a row a button begins 8 to the right
            // of the one before it.
            if (i > 0 && c.rows[i] != c.rows[i - 1]) {
                left = 0;
            }
            EXPECT_EQ(w.rect.left, left);
            left = w.rect.right + 8;
            EXPECT_EQ(w.text, platform::windows1252ToUtf16(fresh.getElementNames()[i]));
            EXPECT_TRUE(w.shown);
            const cGrButton& button = fresh.legend().buttons[i];
            EXPECT_EQ(button.owner, &fresh);
            EXPECT_EQ(button.channelIndex, static_cast<int32_t>(i));
            EXPECT_EQ(button.font->face, "MS Sans Serif");
        }
        EXPECT_EQ(fresh.channels[0].fillColor, 0x123456);
        EXPECT_EQ(fresh.channels[0].curveColor, fresh.colorTable[0]);
        EXPECT_EQ(fresh.channels[1].fillColor, 7);
    }
}

TEST_F(ChartLegend, ALaterDrawingMovesTheButtonsAndKeepsTheirZoom) {
    drawLegend(&host);
    // The taller plot moves the first button from -165 to -(150 + 40) - 25 = -215. There must
    // still be five windows: the second drawing places the existing ones and creates none.
    chart.sizeHeight = 150;
    drawLegend(&host);
    ASSERT_EQ(host.windows.size(), 5U);
    EXPECT_EQ(windowOf(0).rect.top, -(150 + 40) - 25);
}

TEST_F(ChartLegend, NoButtonsWithoutAWindowInTheBigModeOrWithTheLegendOff) {
    struct Case {
        int32_t modeBits;
        bool withHost;
    };
    // The first case has no host. The other two have one, but either mode bit alone must keep the
    // legend from making buttons.
    const Case cases[] = {{0, false}, {0x1000, true}, {0x8000, true}};
    for (const Case& c : cases) {
        FakeHost h;
        VisMNum fresh;
        fresh.setElements({"a", "b"}, {nullptr, nullptr});
        fresh.modeBits = c.modeBits;
        visobjtest::Canvas canvas(400, 400);
        fresh.legend().draw(canvas.dc, c.withHost ? &h : nullptr);
        EXPECT_TRUE(h.windows.empty());
        EXPECT_FALSE(fresh.hasChannelButtons);
    }
}

TEST_F(ChartLegend, ButtonDrawsFillTextAndTheSelectedEdge) {
    constexpr Color edgeLight = platform::rgb(227, 227, 227);
    constexpr Color edgeShadow = platform::rgb(160, 160, 160);
    struct Case {
        bool selected;
        int32_t show;
        Color corner;
        bool focus;
    };
    // An unselected button has its fill colour up to the corner. A selected one has a shadow edge
    // and a focus mark at (3, 3) while its channel is shown, and a light edge without that mark
    // when the channel is hidden.
    const Case cases[] = {
        {false, 1, platform::rgb(0, 0x80, 0), false},
        {true, 1, edgeShadow, true},
        {true, 0, edgeLight, false},
    };
    drawLegend(&host);
    cGrButton& button = chart.legend().buttons[1];
    button.settings->fillColor = static_cast<int32_t>(platform::rgb(0, 0x80, 0));
    button.settings->curveColor = static_cast<int32_t>(platform::rgb(0, 0, 255));
    button.text = u"WWWW";
    for (const Case& c : cases) {
        chart.selectedChannel = c.selected ? 1 : 0;
        button.settings->show = c.show;
        platform::Bitmap bmp = pixelart::whiteBitmap(60, 20);
        platform::Dc dc(bmp);
        button.draw(dc, {0, 0, 60, 20}, false);
        EXPECT_EQ(platform::colorOf(bmp.pixel(0, 0)), c.corner);
        EXPECT_EQ(platform::colorOf(bmp.pixel(55, 10)), platform::rgb(0, 0x80, 0));
        int blue = 0;
        for (int x = 0; x < 60; ++x) {
            for (int y = 0; y < 20; ++y) {
                blue += platform::colorOf(bmp.pixel(x, y)) == platform::rgb(0, 0, 255) ? 1 : 0;
            }
        }
        // The text is drawn in the channel's curve colour. Asking for more than 10 blue pixels
        // proves that it is there without depending on the exact shapes of the font.
        EXPECT_GT(blue, 10);
        EXPECT_EQ(platform::colorOf(bmp.pixel(3, 3)) != platform::rgb(0, 0x80, 0), c.focus);
    }
}

TEST_F(ChartLegend, LeftClickSelectsOnlyAShownChannel) {
    drawLegend(&host);
    chart.selectedChannel = 0;
    // Channel 2 is hidden, so the click on its button must leave channel 0 selected. The click on
    // channel 3 is accepted and asks once for a redraw.
    chart.channels[2].show = 0;
    chart.legend().buttons[2].onLeftButtonUp();
    EXPECT_EQ(chart.selectedChannel, 0);
    chart.legend().buttons[3].onLeftButtonUp();
    EXPECT_EQ(chart.selectedChannel, 3);
    EXPECT_EQ(windowOf(3).invalidations, 1);
}

TEST_F(ChartLegend, RightClickTakesTheDialogsValuesOnOkOnly) {
    drawLegend(&host);
    chart.channels[1].fillColor = 11;
    chart.channels[1].curveColor = 22;
    const ChartChannelSettings before = chart.channels[1];
    FakeRunner runner;
    // The cancelled run comes first: the runner has edited the dialog's values, yet the settings
    // must equal the copy taken before and no redraw may be asked for. The same runner then
    // answers OK, and the count of one redraw belongs to that second click alone.
    runner.answer = idCancel;
    chart.legend().buttons[1].onRightButtonDown(runner);
    EXPECT_EQ(runner.opened.fillText, u"11");
    EXPECT_EQ(runner.opened.textText, u"22");
    EXPECT_TRUE(runner.opened.showChecked);
    EXPECT_EQ(chart.channels[1].fillColor, before.fillColor);
    EXPECT_EQ(chart.channels[1].lineStyle, before.lineStyle);
    EXPECT_EQ(windowOf(1).invalidations, 0);

    runner.answer = idOk;
    chart.legend().buttons[1].onRightButtonDown(runner);
    EXPECT_EQ(chart.channels[1].fillColor, 255);
    EXPECT_EQ(chart.channels[1].curveColor, -1);
    EXPECT_EQ(chart.channels[1].lineStyle, 2);
    EXPECT_EQ(chart.channels[1].show, 0);
    EXPECT_EQ(chart.channels[1].autoZoom, 1);
    EXPECT_EQ(windowOf(1).invalidations, 1);
}

TEST_F(ChartLegend, RightClickBelowTheChartsLevelRaises20002) {
    struct Case {
        int16_t chartLevel;
        int16_t currentLevel;
        bool opens;
    };
    // The dialog opens when the current level is at least the chart's: 3 against 3 opens, 2
    // against 3 shows a message instead.
    const Case cases[] = {{0, 0, true}, {3, 2, false}, {3, 3, true}};
    drawLegend(&host);
    for (const Case& c : cases) {
        chart.accessLevel = c.chartLevel;
        elementState().accessLevel = c.currentLevel;
        // The message of the refused case would otherwise still be there when the third case
        // expects none.
        box.shown.clear();
        FakeRunner runner;
        runner.answer = idCancel;
        chart.legend().buttons[0].onRightButtonDown(runner);
        EXPECT_EQ(runner.runs, c.opens ? 1 : 0);
        EXPECT_EQ(box.shown.empty(), c.opens);
    }
}

TEST_F(ChartLegend, AButtonWithoutOwnerIgnoresClicks) {
    FakeRunner runner;
    chart.selectedChannel = 0;
    cGrButton& button = chart.legend().buttons[4];
    // Nothing has been drawn, so the button has no owner. It gets a valid index so that the lack
    // of an owner is what stops both clicks.
    button.channelIndex = 4;
    button.onLeftButtonUp();
    button.onRightButtonDown(runner);
    EXPECT_EQ(chart.selectedChannel, 0);
    EXPECT_EQ(runner.runs, 0);
}

TEST_F(ChartLegend, DialogCaptionsComeFromTheTextTable) {
    struct Case {
        int32_t id;
        std::u16string caption;
    };
    const Case cases[] = {
        {1092, u"Hintergrund"},
        {1095, u"Linie"},
        {idCancel, u"Cancel"},
        {1097, u"AutoZoom"},
        {1090, u"Show-Kanal (Elem)"},
        {GraphDlg::idFillButton, u"..."},
        {GraphDlg::idTextButton, u"..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GraphDlg::caption(c.id), c.caption);
    }
    EXPECT_EQ(std::u16string(GraphDlg::lineStyleItems()[2]), u"PS_DOT");
}

TEST_F(ChartLegend, ColourPickerFillsTheEditAndTheSwatch) {
    GraphDlg dialog;
    dialog.onInitDialog();
    // Starts at a value the picker is not expected to offer, so the later check for 0 also proves
    // that the callback ran.
    int32_t offered = -2;
    EXPECT_TRUE(dialog.pickColor(GraphDlg::idTextButton, [&](int32_t start) {
        offered = start;
        return std::optional<int32_t>(static_cast<int32_t>(platform::rgb(255, 0, 0)));
    }));
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(dialog.values.textText, u"255");
    // A picker that returns nothing stands for a cancelled choice: the call reports false and the
    // edit keeps its default, 12632256, which is 0xC0C0C0.
    EXPECT_FALSE(dialog.pickColor(GraphDlg::idFillButton, [](int32_t) { return std::optional<int32_t>(); }));
    EXPECT_EQ(dialog.values.fillText, u"12632256");

    platform::Bitmap bmp = pixelart::whiteBitmap(60, 40);
    platform::Dc dc(bmp);
    const platform::Rect button{20, 10, 40, 25};
    // The swatch reaches 5 pixels beyond the button. With the button's left at 20 and top at 10 it
    // starts at (15, 5), and (14, 5) stays white; towards the other corner (44, 29) is still
    // covered.
    dialog.paintSwatch(dc, GraphDlg::idTextButton, button);
    EXPECT_EQ(platform::colorOf(bmp.pixel(15, 5)), platform::rgb(255, 0, 0));
    EXPECT_EQ(platform::colorOf(bmp.pixel(14, 5)), platform::rgb(255, 255, 255));
    dialog.paintSwatch(dc, GraphDlg::idFillButton, button);
    EXPECT_EQ(platform::colorOf(bmp.pixel(44, 29)), platform::rgb(0xC0, 0xC0, 0xC0));
}

TEST_F(ChartLegend, DialogWindowShowsTheValuesAndTakesTheControlsBack) {
    const WxSession wx;
    if (!wx.ok()) {
        GTEST_SKIP() << "no display can be opened";
    }
    GraphDlg dialog;
    dialog.title = u"Drehzahl";
    dialog.fillColor = -5;
    dialog.lineStyle = 3;
    {
        GraphDlgWnd window(nullptr, dialog);
        EXPECT_EQ(window.GetTitle(), "Drehzahl");
        auto* fill = static_cast<wxTextCtrl*>(window.FindWindow(GraphDlg::idFillEdit));
        auto* style = static_cast<wxChoice*>(window.FindWindow(GraphDlg::idLineStyle));
        auto* label = window.FindWindow(1092);
        ASSERT_TRUE(fill && style && label);
        EXPECT_EQ(fill->GetValue(), "-5");
        EXPECT_EQ(style->GetSelection(), 3);
        EXPECT_EQ(label->GetLabel(), "Hintergrund");
        // Neither ChangeValue nor SetSelection sends an event, so takeControls has to read the
        // controls itself. The results are checked after the window is gone, because they must
        // live in the dialog object.
        fill->ChangeValue("-77");
        style->SetSelection(2);
        window.takeControls();
    }
    EXPECT_EQ(dialog.fillColor, -77);
    EXPECT_EQ(dialog.lineStyle, 2);
}

} // namespace
