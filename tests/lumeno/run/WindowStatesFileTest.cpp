/*
 * Checks how window positions survive from one run to the next through Windowstates.ascii and a
 * linked list of records. For writing, piWriteWindowStatesAscii begins the file, views record
 * themselves as open, and piCloseWindowStatesAscii adds the closed records and the version line.
 * For reading, readWindowStatesAscii takes in the file, and openModulSurface then looks up a
 * surface and hands out its place. A window is identified by module name, surface number, surface
 * type and module view together.
 */
#include "interfaces/PlugIn.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/WindowStateList.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// One entry in file form, used both as input and as expected output. The corners give a width of
// 310 - 10 = 300 and a height of 220 - 20 = 200, which the tests below expect.
const std::string pumpOpen = "Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 0, 0, 0\r\n"
                             "links, oben, rechts, unten, zoom: (10, 20, 310, 220, 100.000000000000000 open)\r\n";

// A diagram picture that keeps the zoom its window was left with.
class ZoomedObject : public VisObj {
public:
    void setDiagramZoom(double value) override { zoom = value; }
    double zoom = 0.0;
};

class WindowStatesFileTest : public RunTest {
protected:
    // Builds a module with surfaces 0, 1 and 10; the numbers 1 and 10 share their first digit on
    // purpose, for the test of exact matching.
    WindowStatesFileTest() {
        pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
        for (const char* number : {"0", "1", "10"}) {
            auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
            surface->setAttr("Nr", platform::windows1252ToUtf16(number));
            pump->appendSurface(std::move(surface));
        }
        auto zoomed = std::make_unique<ZoomedObject>();
        // The plain pointer must be taken before the object is moved into the surface, which owns
        // it from then on.
        diagram = zoomed.get();
        pump->findSurface(Surface::SURFACE_VIS, "1")->appendVisObj(std::move(zoomed));
    }

    // Reads `text` as the file of the last run.
    void lastRunWrote(const std::string& text) {
        dir.write("Windowstates.ascii", text);
        readWindowStatesAscii();
    }

    // The answer is 0 if no state is known, 1 if the window is to be opened, and 2 if its place is
    // known but it stays closed.
    struct Opened {
        int16_t answer;
        int16_t left, top, width, height;
    };
    Opened open(std::string_view surface, int16_t moduleView = 0) {
        // Starts the outputs at -1 so that a test can see whether openModulSurface wrote them.
        Opened o{0, -1, -1, -1, -1};
        o.answer =
            openModulSurface(pump, surface, Surface::SURFACE_VIS, &o.left, &o.top, &o.width, &o.height, moduleView);
        return o;
    }

    static int countRecords() {
        int count = 0;
        for (const WindowState* s = windowStateList().head.get(); s; s = s->next.get()) {
            ++count;
        }
        return count;
    }

    Modul root{"Root", nullptr};
    Modul* pump = nullptr;
    ZoomedObject* diagram = nullptr;
};

// The version is the last thing in the file and has no line end after it.
TEST_F(WindowStatesFileTest, ARunWithoutViewsWritesOnlyTheVersion) {
    piWriteWindowStatesAscii();
    piCloseWindowStatesAscii();
    EXPECT_EQ(dir.read("Windowstates.ascii"), "Version 1");
}

// New records go to the head of the list, so Tank, stored after Pump 1, is written before it.
// Valve is marked open and left out here, as its view would have to write it, and none does.
TEST_F(WindowStatesFileTest, OpenViewsComeFirstThenClosedRecordsInListOrder) {
    storeWindowState({"Pump", "1", 0, 0}, {1, 2, 3, 4, 100.0}, 0);
    storeWindowState({"Tank", "0", 5, 1}, {-5, 6, 7, 8, 62.5}, 0);
    storeWindowState({"Valve", "0", 0, 0}, {0, 0, 9, 9, 100.0}, 1); // opened: its view writes it
    piWriteWindowStatesAscii();
    recordViewWindowState({"Pump", "0", 0, 0}, {10, 20, 310, 220, 100.0});
    piCloseWindowStatesAscii();
    EXPECT_EQ(dir.read("Windowstates.ascii"),
              pumpOpen + "Modul, SurfaceNr, SurfaceTyp, ModulView: Tank, 0, 5, 1\r\n"
                         "links, oben, rechts, unten, zoom: (-5, 6, 7, 8, 62.500000000000000 closed)\r\n"
                         "Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 1, 0, 0\r\n"
                         "links, oben, rechts, unten, zoom: (1, 2, 3, 4, 100.000000000000000 closed)\r\n"
                         "Version 1");
}

// Without a begun file there is nowhere to write, so the view goes into the list. The second call
// finds the same key and updates the record instead of adding another.
TEST_F(WindowStatesFileTest, AViewClosedWhileNoFileIsBegunIsRecordedOnceAsClosed) {
    for (int16_t right : {300, 400}) {
        recordViewWindowState({"Pump", "0", 0, 0}, {0, 0, right, 200, 100.0});
    }
    ASSERT_EQ(countRecords(), 1);
    EXPECT_EQ(windowStateList().head->right, 400);
    EXPECT_EQ(windowStateList().head->open, 0);
}

TEST_F(WindowStatesFileTest, ExportModesWriteNoFile) {
    for (uint16_t mode : {MODE_EXPORT_CTR, MODE_EXPORT_HTML, MODE_EXPORT_QHTML, MODE_EXPORT_XML}) {
        CaseRun caseRun(lineSink);
        setModeFlag(mode);
        piWriteWindowStatesAscii();
        piCloseWindowStatesAscii();
        EXPECT_FALSE(std::filesystem::exists(dir / "Windowstates.ascii")) << mode;
    }
}

TEST_F(WindowStatesFileTest, SetDelWindowStatesAsksForTheDeletion) {
    EXPECT_EQ(systemSettings().deleteWindowStates, 0);
    piSetDelWindowStates();
    EXPECT_EQ(systemSettings().deleteWindowStates, 1);
}

// A missing zoom reads as 100 with hasZoom false, whereas an unreadable one reads as 0 with
// hasZoom true. Other unreadable numbers become 0 as well, but a missing parenthesis on either
// side discards the entry.
TEST_F(WindowStatesFileTest, EntriesOfTheFileText) {
    struct Case {
        const char* values;
        std::optional<WindowStateEntry> expected;
    };
    const Case cases[] = {
        {"(10, 20, 310, 220, 100.000000000000000 open)", WindowStateEntry{{10, 20, 310, 220, 100.0}, true, true}},
        {"(10, 20, 310, 220, 100.000000000000000 closed)", WindowStateEntry{{10, 20, 310, 220, 100.0}, true, false}},
        {"(10, 20, 310, 220 open)", WindowStateEntry{{10, 20, 310, 220, 100.0}, false, true}},
        {"(1, 2, 3, 4, 250.5 open)", WindowStateEntry{{1, 2, 3, 4, 250.5}, true, true}},
        {"(x, 20, -7, y, z closed)", WindowStateEntry{{0, 20, -7, 0, 0.0}, true, false}},
        {"(10, 20", std::nullopt},
        {"10, 20, 310, 220)", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 0, 0, 0\r\n") +
                                 "links, oben, rechts, unten, zoom: " + c.values + "\r\nVersion 1";
        const std::optional<WindowStateEntry> entry = findWindowStateEntry(text, {"Pump", "0", 0, 0});
        // Must be an assert: the comparisons below read c.expected, which is empty in the last two
        // cases.
        ASSERT_EQ(entry.has_value(), c.expected.has_value()) << c.values;
        if (entry) {
            EXPECT_EQ(entry->rect.left, c.expected->rect.left) << c.values;
            EXPECT_EQ(entry->rect.top, c.expected->rect.top) << c.values;
            EXPECT_EQ(entry->rect.right, c.expected->rect.right) << c.values;
            EXPECT_EQ(entry->rect.bottom, c.expected->rect.bottom) << c.values;
            EXPECT_EQ(entry->rect.zoom, c.expected->rect.zoom) << c.values;
            EXPECT_EQ(entry->hasZoom, c.expected->hasZoom) << c.values;
            EXPECT_EQ(entry->open, c.expected->open) << c.values;
        }
    }
}

TEST_F(WindowStatesFileTest, OpenModulSurfaceTakesTheStateOfTheLastRun) {
    lastRunWrote(pumpOpen + "Version 1");
    const Opened opened = open("0");
    EXPECT_EQ(opened.answer, 1);
    EXPECT_EQ(opened.left, 10);
    EXPECT_EQ(opened.top, 20);
    EXPECT_EQ(opened.width, 300);
    EXPECT_EQ(opened.height, 200);
    // Opening from the file also puts a record into the list, already marked open.
    ASSERT_EQ(countRecords(), 1);
    EXPECT_EQ(windowStateList().head->open, 1);
}

TEST_F(WindowStatesFileTest, AClosedEntryOpensOnlyWithAutoOpen) {
    std::string closed = pumpOpen;
    // Replaces the four letters of the word open in the values line.
    closed.replace(closed.find("open"), 4, "closed");
    for (bool autoOpen : {false, true}) {
        CaseRun caseRun(lineSink);
        pump->findSurface(Surface::SURFACE_VIS, "0")->autoOpen = autoOpen;
        lastRunWrote(closed + "Version 1");
        const Opened opened = open("0");
        // Answer 2 still comes with the width and height, so the caller knows the place of a
        // window that stays closed.
        EXPECT_EQ(opened.answer, autoOpen ? 1 : 2);
        EXPECT_EQ(opened.width, 300);
        EXPECT_EQ(opened.height, 200);
        EXPECT_EQ(windowStateList().head->open, autoOpen ? 1 : 0);
    }
}

// The file knows surface 10 alone. Asking for 1 must not match its first digit and leaves the
// outputs untouched, and asking for 10 with another module view finds nothing either.
TEST_F(WindowStatesFileTest, SurfaceOneIsNotSurfaceTen) {
    lastRunWrote("Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 10, 0, 0\r\n"
                 "links, oben, rechts, unten, zoom: (1, 2, 3, 4, 100.000000000000000 open)\r\nVersion 1");
    const int16_t preset = -1;
    const Opened one = open("1");
    EXPECT_EQ(one.answer, 0);
    EXPECT_EQ(one.left, preset);
    EXPECT_EQ(one.width, preset);
    EXPECT_EQ(open("10").answer, 1);
    EXPECT_EQ(open("10", 1).answer, 0);
}

// The version is written last, so a file without it was not finished. Its entries are ignored even
// though they are well formed.
TEST_F(WindowStatesFileTest, AFileWithoutTheVersionIsNotUsed) {
    lastRunWrote(pumpOpen);
    EXPECT_EQ(open("0").answer, 0);
    EXPECT_EQ(windowStateList().head, nullptr);
}

// The zoom is not among the outputs of openModulSurface; it is passed on to the object shown on
// the surface.
TEST_F(WindowStatesFileTest, TheZoomGoesToTheSurfacesDiagram) {
    lastRunWrote("Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 1, 0, 0\r\n"
                 "links, oben, rechts, unten, zoom: (0, 0, 500, 400, 75.000000000000000 open)\r\nVersion 1");
    EXPECT_EQ(open("1").answer, 1);
    EXPECT_EQ(diagram->zoom, 75.0);
}

// No file is read here, so the state comes from the list alone. A record closed during this run
// opens again with answer 1, without the autoOpen that a closed entry of the file needs.
TEST_F(WindowStatesFileTest, AReopenedSurfaceMarksItsOwnRecordOpen) {
    storeWindowState({"Pump", "0", 0, 0}, {10, 20, 310, 220, 100.0}, 0);
    storeWindowState({"Pump", "1", 0, 0}, {0, 0, 50, 50, 100.0}, 0); // now at the head
    const Opened opened = open("0");
    EXPECT_EQ(opened.answer, 1);
    EXPECT_EQ(opened.width, 300);
    const WindowState* head = windowStateList().head.get();
    EXPECT_EQ(head->surfaceNumber, "1");
    EXPECT_EQ(head->open, 0);
    // The reopened record is the second one; marking the head instead would change surface 1.
    EXPECT_EQ(head->next->open, 1);
    // At the end only the surface that stayed closed is written as closed.
    piWriteWindowStatesAscii();
    piCloseWindowStatesAscii();
    EXPECT_EQ(dir.read("Windowstates.ascii"),
              "Modul, SurfaceNr, SurfaceTyp, ModulView: Pump, 1, 0, 0\r\n"
              "links, oben, rechts, unten, zoom: (0, 0, 50, 50, 100.000000000000000 closed)\r\nVersion 1");
}

TEST_F(WindowStatesFileTest, NoModuleHasNoState) {
    lastRunWrote(pumpOpen + "Version 1");
    int16_t x = 7, y = 7, w = 7, h = 7;
    EXPECT_EQ(openModulSurface(nullptr, "0", 0, &x, &y, &w, &h, 0), 0);
    // Four times the preset 7, so none of the outputs was written.
    EXPECT_EQ(x + y + w + h, 28);
}

} // namespace
