// The documentation rows of the numeric, string, time and date elements in the element tables of
// the HTML documentation.

#include "lumeno/elements/ElementDocRows.h"

#include "lumeno/elements/Assign.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

// Writes HTML table rows in which a name cell on the left spans the rows on its right: the
// information text first, then the value, range or hardware rows. EStr, ETim and EDat only prepare
// a label and a value and leave the layout to writeHtmlDocRows, while ENum lays out its own rows.
// The pieces go out directly in document order, so each must be written in the order in which the
// markup nests.
constexpr int textStandardValue = 28;
constexpr int textRange = 29;
constexpr int textInputRange = 30;
constexpr int textOutputRange = 31;
constexpr int textConstantValue = 34;

// Without system settings there are no hardware rows.
bool hardwareRows() {
    const SystemSettings* settings = systemSettingsIfAny();
    return settings && settings->docTableOption == 1;
}

std::u16string wide(std::string_view text) {
    return platform::windows1252ToUtf16(text);
}

// Markup characters of a narrow model text escaped.
std::u16string escapedWide(std::string_view text) {
    return escapeHtml(wide(text));
}

// Opens the table row and the name cell. The caller must fill exactly this many rows beside the
// cell, counting the one begun here, or the following rows shift sideways.
std::u16string firstRow(int rows) {
    return wide(platform::formatC("<tr> \n<td width=\"50%%\" rowspan=%d>", rows));
}

std::u16string nameBody(const Element& element, const std::string& location) {
    return u"<font color=\"red\">" + escapedWide(element.getDisplayName()) + u"</font>, Loc: " + escapedWide(location);
}

// Closes the row that firstRow opened. The dash is put in after the conversion, so a text that
// converts to nothing gets it too.
std::u16string infoCell(Element& element, bool dashWhenEmpty) {
    std::u16string info;
    element.getInfoLang(info, documentationLanguage());
    info = toHtmlText(info);
    if (dashWhenEmpty && info.empty()) {
        info = u"-";
    }
    return u"<td colspan=4>" + info + u"</td></tr> \n";
}

std::u16string labelled(int text) {
    return wide(getNumberedText(text));
}

// Without an assignment the cell stays empty, but the row is still written because the rowspan of
// the name cell counts it.
std::u16string hardwareRow(const Element& element) {
    const Assign* assign = element.getAssign();
    return u"<tr><td colspan=4>Hardware: <font color=\"green\">" +
           escapedWide(assign ? assign->getAssignString() : std::string()) + u"</font></tr>\n";
}

} // namespace

// The value must arrive unescaped, since it is escaped here.
void writeHtmlDocRows(Element& element, std::string_view label, std::u16string_view value,
                      const std::string& location) {
    if (!element.isDocumented()) {
        return;
    }
    writeElementTableText(firstRow(2));
    element.writeNameCell(toHtmlText(element.getDescLang(documentationLanguage())), label, nameBody(element, location));
    writeElementTableText(infoCell(element, false));
    writeElementTableText(u"<tr><td colspan=4>" + labelled(textStandardValue) + u": <font color=\"blue\">" +
                          escapeHtml(value) + u"</font>\n</td></tr> \n");
}

// Does not ask isDocumented(), so an undocumented element gets its rows here too.
void ENum::writeHtmlDocShort(const std::string& location) {
    writeElementTableText(firstRow(2));
    writeNameCell(toHtmlText(getDescLang(documentationLanguage())), "Num.", nameBody(*this, location));
    writeElementTableText(infoCell(*this, false));
    writeElementTableText(u"<tr><td colspan=4>" + labelled(textConstantValue) + u": <font color=\"blue\">" +
                          escapedWide(getStdValueDocText()) + u"</font> \n</td></tr> \n");
}

void ENum::writeHtmlDoc(const std::string& location) {
    if (!isDocumented()) {
        return;
    }
    const int16_t type = getAssignType();
    const bool analogue = type == 8 || type == 9;
    // Decided before anything is written, because the rowspan goes out first: 3 for information,
    // range and hardware, otherwise 2.
    const bool hardware = (analogue || type == 10) && hardwareRows();
    writeElementTableText(firstRow(hardware ? 3 : 2));
    writeNameCell(toHtmlText(getDescLang(documentationLanguage())), analogue ? " " : "Num.", nameBody(*this, location));
    writeElementTableText(infoCell(*this, true));
    const std::u16string range = escapedWide(getRangeText(1));
    // Types 8 and 9 show only their range, captioned as input or output, and no standard value.
    if (analogue) {
        writeElementTableText(u"<tr><td colspan=4>" + labelled(type == 8 ? textInputRange : textOutputRange) +
                              u": <font color=\"green\">" + range + u"</font></tr>\n");
    } else {
        // The cell opened here is closed by the next write, so range and standard value share one
        // row and count once in the rowspan.
        writeElementTableText(u"<tr><td colspan=4>" + labelled(textRange) + u": <font color=\"green\">" + range +
                              u"</font><br>\n");
        writeElementTableText(labelled(textStandardValue) + u": <font color=\"blue\">" +
                              escapedWide(getStdValueDocText()) + u"</font> \n</td></tr> \n");
    }
    if (hardware) {
        writeElementTableText(hardwareRow(*this));
    }
}

void EStr::writeHtmlDoc(const std::string& location) {
    // A maximum of 20 characters and a standard value abc give "20 Zeichen: abc" with the German
    // dialog text.
    const std::u16string value = wide(std::to_string(getMaxChar())) + u" " +
                                 documentationDialogText("Zeichen", u"Zeichen") + u": " + getStdValueText();
    writeHtmlDocRows(*this, "Text", value, location);
}

void ETim::writeHtmlDoc(const std::string& location) {
    // The label parameter is narrow, so the dialog text is converted back; the temporary string
    // lives until the call returns.
    writeHtmlDocRows(*this, platform::utf16ToWindows1252(documentationDialogText("Zeit", u"Zeit")), getStdValueText(),
                     location);
}

void EDat::writeHtmlDoc(const std::string& location) {
    writeHtmlDocRows(*this, "Dat.", getStdValueText(), location);
}
