/*
 * Takes the attributes of the planning records from the model and turns the finished diagrams into
 * a plain text table for a controller export. writeUseCaseListing checks whether a listing is due,
 * fetches the titles and today's date and writes what useCaseListing returns. That function does
 * no file or clock access of its own, and it puts each line together through appendPlanLine, so
 * diagrams and use cases share the same columns.
 */
#include "lumeno/model/UseCases.h"

#include "fundel/Fundel.h"
#include "lumeno/model/DateValue.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/ModelTexts.h"
#include "lumeno/run/SystemSettings.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <cstdio>

namespace {

constexpr std::size_t nameWidth = 20;
constexpr std::size_t progressWidth = 24;
// The head's use-case title is narrower than the column it stands over.
constexpr std::size_t headUseCaseWidth = 17;
constexpr std::size_t ruleLength = 78;
constexpr std::u16string_view dueMark = u" !!!!!";
constexpr std::u16string_view columnGap = u"\t\t\t\t";

// Exactly `width` characters: a longer text keeps its first width - 1 and ends with ">".
std::u16string fit(std::u16string_view text, std::size_t width) {
    // A text of exactly `width` characters stays whole. At width 20, one of 21 characters keeps 19
    // and gets the ">". `width` must be at least 1.
    if (text.size() > width) {
        std::u16string cut(text.substr(0, width - 1));
        cut += u'>';
        return cut;
    }
    // Longer texts have returned above, so the subtraction cannot wrap around.
    std::u16string padded(text);
    padded.append(width - text.size(), u' ');
    return padded;
}

// A plan that ends today is not due yet. The comparison relies on packed date values growing with
// the date.
bool isDue(const std::string& endDate, int32_t today) {
    int32_t end = noDateValue;
    parseDateText(endDate, end);
    return today > end;
}

// `lead` brings the line feed and the indentation, so lines are separated rather than ended and
// the listing has no line feed at its end.
void appendPlanLine(std::u16string& text, std::u16string_view lead, const UseCasePlan& plan, int32_t today) {
    text += lead;
    text += fit(plan.name, nameWidth);
    text += columnGap;
    text += fit(string2wstring(plan.progress), progressWidth);
    text += columnGap;
    text += string2wstring(plan.endDate);
    if (isDue(plan.endDate, today)) {
        text += dueMark;
    }
}

int32_t todayValue() {
    const platform::LocalTime now = platform::clock().localTime();
    // Read back from its text as the end dates are, so both go through the same reading.
    char text[32];
    // The same day.month.year order with leading zeros each time, for example "05.03.2024".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", now.day, now.month, now.year);
    int32_t value = noDateValue;
    parseDateText(text, value);
    return value;
}

} // namespace

// Attribute names are compared exactly, letter case included. The date and the progress are kept
// as narrow text and widened again when appendPlanLine prints them.
void UseCasePlan::setAttr(std::u16string_view attribute, std::u16string_view value) {
    if (attribute == u"DID") {
        did = wideToNarrow(value);
    } else if (attribute == u"Name") {
        name = value;
    } else if (attribute == u"EndDate") {
        endDate = wideToNarrow(value);
    } else if (attribute == u"PROGSTATE") {
        // The number is cut to 16 bits, so a value outside that range does not survive.
        progState = static_cast<int16_t>(platform::atoiC(value));
    } else if (attribute == u"TESTSTATE") {
        testState = static_cast<int16_t>(platform::atoiC(value));
    } else if (attribute == u"ProgProgress") {
        progress = wideToNarrow(value);
    } else if (attribute == u"ProgGroup") {
        group = wideToNarrow(value);
    }
}

void Scenario::setAttr(std::u16string_view attribute, std::u16string_view value) {
    if (attribute == u"DID") {
        did = wideToNarrow(value);
    } else if (attribute == u"Name") {
        name = value;
    } else if (attribute == u"Reference") {
        reference = wideToNarrow(value);
    }
}

void UseCaseDiagramRef::setAttr(std::u16string_view attribute, std::u16string_view value) {
    if (attribute == u"DID") {
        did = wideToNarrow(value);
    } else if (attribute == u"RefName") {
        refName = wideToNarrow(value);
    }
}

std::u16string useCaseListing(const std::vector<UseCaseDiagram>& diagrams, const UseCaseTitles& titles, int32_t today) {
    std::u16string text = titles.diagram;
    text += u"\n\t";
    text += fit(titles.useCase, headUseCaseWidth);
    text += columnGap;
    text += fit(titles.progress, progressWidth);
    text += columnGap;
    text += titles.endDate;
    text += u"\n";
    // No line feed follows the rule, because the first diagram's lead supplies it. Without
    // diagrams the text ends here.
    text.append(ruleLength, u'-');
    for (const UseCaseDiagram& diagram : diagrams) {
        appendPlanLine(text, u"\n", diagram, today);
        for (const UseCase& useCase : diagram.useCases) {
            appendPlanLine(text, u"\n\t", useCase, today);
        }
        // References come after all use cases of their diagram and show only the name, without
        // progress or due mark.
        for (const UseCaseDiagramRef& reference : diagram.subDiagrams) {
            text += u"\n\t>>";
            text += string2wstring(reference.refName);
        }
    }
    return text;
}

void writeUseCaseListing(const std::vector<UseCaseDiagram>& diagrams) {
    if (!hasMode(MODE_EXPORT_CTR) || diagrams.empty()) {
        return;
    }
    CLang& texts = dlgTexts();
    // The language has to be set before the titles are fetched, as they are looked up in the
    // language then in force.
    texts.setLanguage(systemSettings().getDokuLanguage());
    const UseCaseTitles titles{texts.getText("UseCaseDiagram_Name"), texts.getText("UseCaseDiagram_UseCaseName"),
                               texts.getText("UseCaseDiagram_Fortschritt"), texts.getText("UseCaseDiagram_Endtermin")};
    ExportFile* file = newExportFile("UseCaseDiagrams.txt");
    if (!file) {
        FDaddToLogFile("UseCaseDiagrams.txt: cannot be written\r\n");
        return;
    }
    FDaddToFile(file, platform::encodeUtf16Le(useCaseListing(diagrams, titles, todayValue()), true));
    deleteExportFile(file);
}
