/*
 * Lays out and paints a chart's channel names, either as plain text or as buttons, and carries the
 * channel dialog's values to and from the chart. ChartLegend binds each button to its channel
 * settings, and its draw makes missing button windows through the host or moves those that exist.
 * Buttons read the shared settings when they paint; a left click changes the chart's selected
 * channel, and a right click copies the settings into a GraphDlg and back again on OK. Inside the
 * dialog, onInitDialog has to fill the control values before onOk reads them.
 */
#include "lumeno/charts/ChartLegend.h"

#include "lumeno/elements/Element.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <charconv>
#include <cstdlib>

namespace {

constexpr int32_t messageAccessDenied = 20002;
constexpr int32_t noLegendBit = 0x8000;
// Control ids follow the channel index, so channel 3 gets id 13.
constexpr int32_t firstButtonId = 10;
// Buttons are 20 high, so this step leaves 2 pixels between rows.
constexpr int32_t rowStep = 22;

// The system colours of button edges.
constexpr platform::Color edgeLight = platform::rgb(227, 227, 227);
constexpr platform::Color edgeHighlight = platform::rgb(255, 255, 255);
constexpr platform::Color edgeShadow = platform::rgb(160, 160, 160);
constexpr platform::Color edgeDarkShadow = platform::rgb(105, 105, 105);

// Paints a one-pixel outline. Right and bottom are exclusive, hence the `- 1`: a bottom of 5
// paints row 4. The last two fills overwrite the top right and bottom left corners, so both take
// the `bottomRight` colour.
void frame(platform::Dc& dc, const platform::Rect& r, platform::Color topLeft, platform::Color bottomRight) {
    dc.fillRect({r.left, r.top, r.right, r.top + 1}, platform::Brush::solid(topLeft));
    dc.fillRect({r.left, r.top, r.left + 1, r.bottom}, platform::Brush::solid(topLeft));
    dc.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, platform::Brush::solid(bottomRight));
    dc.fillRect({r.right - 1, r.top, r.right, r.bottom}, platform::Brush::solid(bottomRight));
}

// A two-pixel edge inside `r`, in device pixels (y down).
void drawEdge(platform::Dc& dc, const platform::Rect& r, bool sunken) {
    // The second ring lies one pixel further in, and the two together make the two-pixel edge.
    const platform::Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (sunken) {
        frame(dc, r, edgeShadow, edgeHighlight);
        frame(dc, inner, edgeDarkShadow, edgeLight);
    } else {
        frame(dc, r, edgeLight, edgeDarkShadow);
        frame(dc, inner, edgeHighlight, edgeShadow);
    }
}

// Every other pixel of the outline inverted, so that drawing it twice takes it away again.
void drawFocusRect(platform::Dc& dc, const platform::Rect& r) {
    auto invert = [&dc](int32_t x, int32_t y) {
        const platform::Color c = dc.getPixel(x, y);
        // A pixel that cannot be read is left alone, as inverting the error value would write a
        // meaningless colour.
        if (c != platform::invalidColor) {
            dc.setPixel(x, y, c ^ 0xFFFFFFU);
        }
    };
    for (int32_t x = r.left; x < r.right; x += 2) {
        invert(x, r.top);
        invert(x, r.bottom - 1);
    }
    // Starts below the top row and stops before the bottom one, so that no corner is inverted
    // twice and thereby restored. A 5 by 5 rectangle at 0 gets x 0, 2 and 4 in its top and bottom
    // rows, and y 2 at its sides.
    for (int32_t y = r.top + 2; y < r.bottom - 1; y += 2) {
        invert(r.left, y);
        invert(r.right - 1, y);
    }
}

platform::Font legendFont(int32_t height, int32_t weight) {
    platform::Font font;
    font.face = "Arial";
    font.height = -height;
    font.weight = weight;
    return font;
}

// Prefers the live element's description and falls back on the name list kept by the chart. The
// list is indexed without a check, so `index` must be below the chart's element count, as it is in
// ChartLegend::draw.
std::u16string channelName(VisMNum& chart, std::size_t index) {
    if (Element* element = chart.getElement(index)) {
        return element->getDesc();
    }
    return platform::windows1252ToUtf16(chart.getElementNames()[index]);
}

// A signed decimal number as a numbers-only edit gives it: the leading number, 0 without one.
int32_t editNumber(std::u16string_view text) {
    const std::string narrow = platform::utf16ToWindows1252(text);
    std::size_t at = narrow.find_first_not_of(' ');
    if (at == std::string::npos) {
        return 0;
    }
    // from_chars leaves `value` untouched when it fails, so text without a number and numbers too
    // large for 32 bits both give 0. "  12a" gives 12, while "+5" gives 0 because a plus sign is
    // not accepted.
    int32_t value = 0;
    std::from_chars(narrow.data() + at, narrow.data() + narrow.size(), value);
    return value;
}

std::u16string editText(int32_t value) {
    return platform::windows1252ToUtf16(std::to_string(value));
}

} // namespace

// --- Buttons -------------------------------------------------------------------------------------------

void cGrButton::draw(platform::Dc& dc, const platform::Rect& rect, bool pressed) const {
    if (!settings) {
        return;
    }
    // Passed to drawEdge as `sunken`: a visible channel gets a sunken edge, a hidden one a raised
    // edge.
    const bool shown = settings->show != 0;
    dc.fillRect(rect, platform::Brush::solid(static_cast<platform::Color>(settings->fillColor)));
    if (pressed) {
        drawEdge(dc, rect, shown);
    }
    const platform::Color oldText = dc.setTextColor(static_cast<platform::Color>(settings->curveColor));
    const platform::BkMode oldMode = dc.setBkMode(platform::BkMode::Transparent);
    // Stays empty when the button has no font of its own; then the context's font is used and
    // nothing has to be put back.
    std::optional<platform::Font> oldFont;
    if (font) {
        oldFont = dc.selectFont(*font);
    }
    platform::Rect textRect = rect;
    dc.drawText(text, textRect,
                platform::drawtext::singleLine | platform::drawtext::center | platform::drawtext::vcenter);
    if (oldFont) {
        dc.selectFont(*oldFont);
    }
    dc.setBkMode(oldMode);
    dc.setTextColor(oldText);
    // The selection mark comes after the text, so it lies on top. The focus outline is inset by 3
    // to clear the two-pixel edge, and is left out for a hidden channel.
    if (owner && owner->selectedChannel == channelIndex) {
        drawEdge(dc, rect, shown);
        if (shown) {
            drawFocusRect(dc, {rect.left + 3, rect.top + 3, rect.right - 3, rect.bottom - 3});
        }
    }
}

void cGrButton::invalidateParent() const {
    if (ChannelButtonWindow* w = buttonWindow()) {
        w->invalidateParent();
    }
}

// A hidden channel cannot be selected. The chart holds one selected index, so choosing this
// channel replaces the former choice, and the view is redrawn to show it.
void cGrButton::onLeftButtonUp() {
    if (!owner || !settings || settings->show == 0) {
        return;
    }
    owner->selectedChannel = static_cast<int16_t>(channelIndex);
    invalidateParent();
}

void cGrButton::onRightButtonDown(ChannelDialogRunner& runner) {
    if (!owner || !settings) {
        return;
    }
    // Level 0 on the chart means no check. Otherwise the current level must reach the chart's:
    // with 3 required, 2 brings up the message and 3 opens the dialog.
    if (owner->accessLevel != 0 && elementState().accessLevel < owner->accessLevel) {
        showRuntimeMessageNr(messageAccessDenied);
        return;
    }
    // The dialog works on copies, so leaving it with anything but idOk keeps the channel's
    // settings as they were.
    GraphDlg dialog;
    dialog.fillColor = settings->fillColor;
    dialog.textColor = settings->curveColor;
    dialog.show = static_cast<uint8_t>(settings->show);
    dialog.lineStyle = static_cast<int16_t>(settings->lineStyle);
    dialog.autoZoom = static_cast<uint8_t>(settings->autoZoom);
    if (Element* element = owner->getElement(static_cast<std::size_t>(channelIndex))) {
        dialog.title = element->getDesc();
    }
    if (runner.runModal(dialog) != idOk) {
        return;
    }
    settings->fillColor = dialog.fillColor;
    settings->curveColor = dialog.textColor;
    settings->show = dialog.show;
    settings->lineStyle = dialog.lineStyle;
    settings->autoZoom = dialog.autoZoom;
    invalidateParent();
}

// --- Legend --------------------------------------------------------------------------------------------

ChartLegend::ChartLegend(VisMNum& chart) : chart_(chart) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i].settings = &chart.channels[i];
    }
}

void ChartLegend::draw(platform::Dc& dc, ChannelButtonHost* host) {
    if ((chart_.modeBits & noLegendBit) != 0) {
        return;
    }
    const bool big = (chart_.modeBits & chartBigModeBit) != 0;
    const int32_t s = big ? 3 : 1;
    const bool documentation = hasMode(MODE_EXPORT_HTML | MODE_EXPORT_QHTML);
    const platform::Font font = legendFont(11 * s, platform::fontweight::normal);
    const platform::Font oldFont = dc.selectFont(font);
    const platform::Color oldText = dc.setTextColor(platform::rgb(0, 0, 0));
    const platform::Color oldBk = dc.setBkColor(static_cast<platform::Color>(chart_.bkColor));
    PlugInSystem* system = plugInSystem();
    const platform::Point origin = dc.windowOrg();
    // Elements beyond the size of the button array get no legend entry.
    const std::size_t count = std::min(chart_.getElementCount(), buttons.size());
    bool made = false;

    // `s` scales the text layout: the first row lies 40 past sizeHeight normally and 80 past it in
    // big mode.
    int32_t y = chart_.sizeHeight + 20 * s + 20;
    std::size_t i = 0;
    while (i < count) {
        // Two positions advance side by side: `x` places buttons and decides where a row ends,
        // while `tx` places plain text.
        int32_t x = -origin.x;
        int32_t tx = 16 * s + chart_.valueAxisX;
        int k = 0;
        while (k < 3 && i < count) {
            const std::u16string name = channelName(chart_, i);
            const platform::Size extent = dc.textExtent(name);
            dc.setTextColor(static_cast<platform::Color>(chart_.colorTable[i]));
            // The button width `w` is measured in a font of its own, while `extent` was measured
            // in the legend font. The legend font must be selected again before any textOut.
            dc.selectFont(legendFont(12, 500));
            const int32_t w = dc.textExtent(name).cx;
            dc.selectFont(font);
            if (big) {
                dc.textOut(tx, y, name);
            } else if (documentation) {
                dc.textOut(tx, y - 15, name);
            } else {
                // Converts to the window's pixels, where y runs the other way. With origin.y 400
                // and y 100 the button spans 275 to 295.
                const platform::Rect rect{x, origin.y - y - 25, x + w, origin.y - y - 5};
                cGrButton& button = buttons[i];
                Element* element = chart_.getElement(i);
                // A button that has its window is only moved and renamed, and picks up the
                // element's current zoom and offset and the system's zoom level.
                if (ChannelButtonWindow* window = button.buttonWindow()) {
                    window->place(rect);
                    window->setText(name);
                    button.text = name;
                    if (element) {
                        button.settings->yZoomIndex = element->getYZoomIndex();
                        button.settings->yOffset = static_cast<float>(element->getYOffset());
                    }
                    if (system) {
                        button.settings->timeZoomLevel = system->getZoomLevel();
                    }
                } else if (host) {
                    if (ChannelButtonWindow* created =
                            host->createButton(button, firstButtonId + static_cast<int32_t>(i), rect, u"Gr-Button")) {
                        // Registers the window with the button, so that the next drawing takes the
                        // branch above instead of making a second one.
                        button.windowCreated(created);
                        platform::Font buttonFont;
                        buttonFont.face = "MS Sans Serif";
                        buttonFont.height = 12;
                        button.font = buttonFont;
                        created->setFont(buttonFont);
                        // Colours are preset from the chart only if no settings were loaded;
                        // otherwise the loaded ones stay.
                        if (button.settings->loaded == 0) {
                            button.settings->fillColor = chart_.bkColor;
                            button.settings->curveColor = chart_.colorTable[i];
                        }
                        created->setText(name);
                        button.text = name;
                        created->showWindow(true);
                        button.channelIndex = static_cast<int32_t>(i);
                        button.owner = &chart_;
                        made = true;
                    }
                }
            }
            x += w + 8;
            // Setting k back to 1 lets the row go beyond three names while there is room. With
            // origin.x -50, sizeWidth 400 and names 100 wide, x is 374 after the third name; 424
            // is below 450, so a fourth follows. Then x is 482, k reaches 3 and the row ends.
            if (x + 50 < std::abs(origin.x) + chart_.sizeWidth && k == 2) {
                k = 1;
            }
            tx += 16 * s + extent.cx;
            ++k;
            ++i;
        }
        y += rowStep;
    }
    // Waits until the loop is done, so that the buttons of all listed channels have been handled
    // before the saved zoom is restored.
    if (made) {
        chart_.hasChannelButtons = true;
        chart_.restoreSavedZoomOnce();
    }
    dc.setBkColor(oldBk);
    dc.setTextColor(oldText);
    dc.selectFont(oldFont);
}

// --- Channel dialog ------------------------------------------------------------------------------------

const std::array<GraphDlg::Control, 12>& GraphDlg::controlTable() {
    // The two colour buttons are narrower than any word: they open the colour chooser, which their
    // ellipsis says in every language, where a cut "TextColor" read "extColo".
    static const std::array<Control, 12> table{{
        {1092, 15, 14, 68, 8, u"BkColor", "GRP_BUT_BKCOLOR"},
        {idFillEdit, 96, 15, 40, 14, u"", nullptr},
        {idFillButton, 143, 15, 22, 14, u"...", nullptr},
        {1093, 15, 33, 68, 8, u"Color", "GRP_COLOR"},
        {idTextEdit, 96, 33, 40, 14, u"", nullptr},
        {idTextButton, 143, 33, 22, 14, u"...", nullptr},
        {1095, 15, 50, 68, 8, u"Linienart", "GRP_LINIENART"},
        {idLineStyle, 96, 51, 75, 39, u"", nullptr},
        {idShow, 15, 70, 142, 10, u"Show-Kanal (Elem)", "GRP_SHOW_KANAL"},
        {idAutoZoom, 15, 87, 142, 10, u"AutoZoom", "GRP_AUTOZOOM"},
        {idOk, 15, 103, 50, 14, u"OK", "OK"},
        {idCancel, 121, 103, 50, 14, u"Abbrechen", "Abbrechen"},
    }};
    return table;
}

// The position in this list is the number stored in `lineStyle`, so the order must not change: 2
// is PS_DOT.
const std::array<const char16_t*, 5>& GraphDlg::lineStyleItems() {
    static const std::array<const char16_t*, 5> items{u"PS_SOLID", u"PS_DASH", u"PS_DOT", u"PS_DASHDOT",
                                                      u"PS_DASHDOTDOT"};
    return items;
}

// The text table comes first; a control without a key, or whose key yields an empty text, shows
// its resource text. An id that is not in the control table gives an empty string.
std::u16string GraphDlg::caption(int32_t id) {
    for (const Control& control : controlTable()) {
        if (control.id != id) {
            continue;
        }
        if (control.key) {
            std::u16string text = dlgTexts().getText(control.key);
            if (!text.empty()) {
                return text;
            }
        }
        return control.resourceText;
    }
    return {};
}

// Colours are shown as decimal numbers: the default fill 0xC0C0C0 appears as 12632256.
void GraphDlg::onInitDialog() {
    values.fillText = editText(fillColor);
    values.textText = editText(textColor);
    values.showChecked = show != 0;
    values.lineSelection = lineStyle;
    values.autoZoomChecked = autoZoom != 0;
}

// The edits decide the colours here, whatever the fields held before; an emptied edit stores 0.
int GraphDlg::onOk() {
    fillColor = editNumber(values.fillText);
    textColor = editNumber(values.textText);
    show = values.showChecked ? 1 : 0;
    lineStyle = static_cast<int16_t>(values.lineSelection);
    autoZoom = values.autoZoomChecked ? 1 : 0;
    return idOk;
}

bool GraphDlg::pickColor(int32_t buttonId, const std::function<std::optional<int32_t>(int32_t start)>& chooser) {
    const bool fill = buttonId == idFillButton;
    if (!fill && buttonId != idTextButton) {
        return false;
    }
    std::u16string& edit = fill ? values.fillText : values.textText;
    // Starts from the number in the edit, so a value typed but not yet confirmed is respected.
    const std::optional<int32_t> chosen = chooser(editNumber(edit));
    if (!chosen) {
        return false;
    }
    // Both places are updated, because onOk reads the edit while paintSwatch reads the field.
    // Cancelling still discards the choice, as the caller copies the fields only on idOk.
    edit = editText(*chosen);
    (fill ? fillColor : textColor) = *chosen;
    return true;
}

// Reaches 5 pixels past the button on each side, leaving a coloured rim: a button from 100 to 140
// gives a swatch from 95 to 145.
platform::Rect GraphDlg::swatchRect(const platform::Rect& button) {
    return {button.left - 5, button.top - 5, button.right + 5, button.bottom + 5};
}

void GraphDlg::paintSwatch(platform::Dc& dc, int32_t buttonId, const platform::Rect& button) const {
    // Any id other than idFillButton gets the text colour.
    const int32_t colour = buttonId == idFillButton ? fillColor : textColor;
    dc.fillRect(swatchRect(button), platform::Brush::solid(static_cast<platform::Color>(colour)));
}
