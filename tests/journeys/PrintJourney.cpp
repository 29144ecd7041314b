// Printing with the day's windows open: the root's surfaces 0 and 104 (the latter as the last run
// left it) and its module debug view. The print preview opens and closes and the program goes on;
// File › Print puts the page into a PDF whose text a reader of its own finds readable and spread
// over most of the paper, on the sheet the print dialog's page set-up chose.

#include "journeys/UserDay.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

namespace {

// The root's surface 0 as the headless driver draws it; its circle finds it on the screen, and
// its lower right corner is empty.
const std::string rootSurface = "Root/0";
const ScreenArea circle{296, 16, 48, 48};
const ScreenArea emptyCorner{370, 280, 1, 1};

// The debug view's labels find it on the screen.
const std::string rootDebug = "Root/debug:0";
const ScreenArea debugLabels{18, 24, 80, 36};

// Surface 104 where the last run left it.
const char* const lastRunsWindows = "Modul, SurfaceNr, SurfaceTyp, ModulView: Root, 104, 0, 0\r\n"
                                    "links, oben, rechts, unten, zoom: (0, 340, 420, 640, 100.000000000000000 open)\r\n"
                                    "Version 1";

// The toolkit's print dialog on the journeys' screen, from its inside's upper left corner: the
// orientation list of its second page, and its print button.
constexpr int orientationListX = 522;
constexpr int orientationListY = 250;
constexpr int printButtonX = 583;
constexpr int printButtonY = 487;

// A word of a PDF page as poppler's pdftotext places it, in points from the page's top left.
struct PdfWord {
    std::string text;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct PdfPage {
    double width = 0;
    double height = 0;
    std::vector<PdfWord> words;
};

// The first page of the file as pdftotext -bbox reads it.
PdfPage readPdfPage(const std::filesystem::path& pdf, const std::filesystem::path& folder) {
    PdfPage page;
    const std::filesystem::path boxes = folder / "words.html";
    const ProgramOutcome read =
        runProgram("/usr/bin/pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf.string(), boxes.string()}, {}, 60);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    std::ifstream in(boxes);
    const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::smatch found;
    if (std::regex_search(html, found, std::regex(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re"))) {
        page.width = std::stod(found[1]);
        page.height = std::stod(found[2]);
    }
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        page.words.push_back({(*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                              std::stod((*it)[4])});
    }
    return page;
}

} // namespace

class Printing : public UserDay {
protected:
    // Starts online with surface 0 and, from the last run, surface 104; answers where surface 0's
    // origin stands.
    ScreenArea startWithTwoChildren() {
        std::ofstream(project / "Windowstates.ascii", std::ios::binary) << lastRunsWindows;
        return startOnlineShowing(rootSurface, {"counter=42"}, circle, 30);
    }
};

TEST_F(Printing, ThePreviewOpensAndClosesAndThePdfPageIsReadable) {
    const ScreenArea origin = startWithTwoChildren();
    ASSERT_FALSE(origin.empty()) << "surface 0 is not on the screen";

    step("the root's module menu: Module debug");
    ASSERT_TRUE(chooseFromMenuOf(origin, emptyCorner, 2)) << "no module menu on surface 0";
    ASSERT_FALSE(waitUntilShown(drawnSurface(rootDebug, {}), debugLabels, 30).empty())
        << "the root's debug view is not on the screen";
    screenshot("three-children");

    step("surface 0 becomes the active window");
    // Its lower right corner stays in sight beside the debug view; the click brings it to the
    // front, and once it shows whole, a click in it is a click in the active window.
    click(origin.x + emptyCorner.x, origin.y + emptyCorner.y);
    ASSERT_FALSE(waitUntilShown(drawnSurface(rootSurface, {"counter=42"}), circle, 30).empty())
        << "surface 0 did not come to the front";
    click(origin.x + emptyCorner.x, origin.y + emptyCorner.y);

    step("File, Print preview");
    const std::string previewTitle = "^(Seitenansicht|Print preview)$";
    openMenu("Datei", "Seitenansicht");
    EXPECT_FALSE(waitForWindow(previewTitle, 30).empty()) << "no print preview titled without its access mark";
    screenshot("preview");
    EXPECT_TRUE(clickIn(previewTitle, 100, 100)) << "the preview is gone";
    chord("alt+F4");
    EXPECT_TRUE(waitForWindowGone(previewTitle, 30));

    step("File, Print into the proposed file");
    const std::vector<std::string> before = programWindows();
    openMenu("Datei", "Drucken...");
    ASSERT_FALSE(waitForOtherWindow(before, 20).empty()) << "no print dialog";
    key("Return");
    const std::filesystem::path printed = project / "Output.pdf";
    ASSERT_TRUE(within(30,
                       [&] {
                           std::error_code error;
                           return std::filesystem::file_size(printed, error) > 500 && !error;
                       }))
        << "no printed file " << printed;
    PdfPage page;
    ASSERT_TRUE(within(30, [&] {
        page = readPdfPage(printed, elsewhere.path());
        return !page.words.empty();
    })) << "no text on the printed page";
    ASSERT_GT(page.width, 0);
    // The print page's text, at a size that reads on paper (10 pt and more), spread over most of
    // the paper's width.
    const auto report = std::find_if(page.words.begin(), page.words.end(),
                                     [](const PdfWord& word) { return word.text == "Bericht"; });
    std::string words;
    for (const PdfWord& word : page.words) {
        words += " " + word.text + " (" + std::to_string(word.left) + ", " + std::to_string(word.top) + ", " +
                 std::to_string(word.right) + ", " + std::to_string(word.bottom) + ")";
    }
    ASSERT_NE(report, page.words.end()) << "the page holds" << words;
    step("the page holds" + words + " on " + std::to_string(page.width) + " x " + std::to_string(page.height));
    EXPECT_GE(report->bottom - report->top, 10.0);
    EXPECT_GE(report->right - report->left, page.width / 2);
    EXPECT_LE(report->right, page.width);
    EXPECT_LE(report->bottom, page.height);

    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}

// The print dialog's page set-up chooses a landscape sheet: the print comes out on it, filled as
// before, and the run's next print keeps it. (The preview's sheet is drawn into an image by the
// preview's own tests: the preview window's size, which the library sets, limits what a screenshot
// shows of it.)
TEST_F(Printing, ALandscapeSheetChosenInThePrintDialogIsPrintedAndKept) {
    const ScreenArea origin = startWithTwoChildren();
    ASSERT_FALSE(origin.empty()) << "surface 0 is not on the screen";
    click(origin.x + emptyCorner.x, origin.y + emptyCorner.y);
    step("File, Print on a landscape sheet");
    const std::vector<std::string> before = programWindows();
    openMenu("Datei", "Drucken...");
    ASSERT_FALSE(waitForOtherWindow(before, 20).empty()) << "no print dialog";
    const std::string dialogTitle = "^(Print|Drucken)$";
    // The dialog's second page holds the paper: Landscape, the line below Portrait in its
    // orientation list; then the print button.
    chord("ctrl+Page_Down");
    ASSERT_TRUE(clickIn(dialogTitle, orientationListX, orientationListY)) << "the print dialog is gone";
    ASSERT_TRUE(menuOpens()) << "the orientation list did not open";
    key("Down");
    key("Return");
    ASSERT_TRUE(within(20, [&] { return openMenuAreas().empty(); })) << "the orientation list stays open";
    screenshot("landscape-chosen");
    ASSERT_TRUE(clickIn(dialogTitle, printButtonX, printButtonY)) << "the print dialog is gone";
    ASSERT_TRUE(waitForWindowGone(dialogTitle, 30)) << "the print dialog stays";
    const std::filesystem::path printed = project / "Output.pdf";
    // The printed file's page once the file is written whole.
    const auto printedPage = [&] {
        PdfPage page;
        within(30, [&] {
            std::error_code error;
            return std::filesystem::file_size(printed, error) > 500 && !error;
        });
        within(30, [&] {
            page = readPdfPage(printed, elsewhere.path());
            return !page.words.empty();
        });
        return page;
    };
    const PdfPage page = printedPage();
    ASSERT_FALSE(page.words.empty()) << "no text on the printed page";
    EXPECT_GT(page.width, page.height) << "a portrait page of " << page.width << " x " << page.height;
    const auto report = std::find_if(page.words.begin(), page.words.end(),
                                     [](const PdfWord& word) { return word.text == "Bericht"; });
    ASSERT_NE(report, page.words.end());
    EXPECT_GE(report->bottom - report->top, 10.0);
    EXPECT_LE(report->right, page.width);
    EXPECT_LE(report->bottom, page.height);

    step("File, Print again as set up");
    std::filesystem::remove(printed);
    const std::vector<std::string> beforeAgain = programWindows();
    openMenu("Datei", "Drucken...");
    ASSERT_FALSE(waitForOtherWindow(beforeAgain, 20).empty()) << "no print dialog";
    key("Return");
    const PdfPage again = printedPage();
    ASSERT_FALSE(again.words.empty()) << "no text on the page printed again";
    EXPECT_GT(again.width, again.height) << "printed again on a portrait page of " << again.width << " x "
                                         << again.height;

    openMenu("Datei", "Beenden");
    EXPECT_EQ(programEnds(), 0) << programErrors();
}
