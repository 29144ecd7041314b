/*
 * Draws diagrams into the white picture of the test base and checks single pixels, the extent that
 * draw answers, and whole pictures against golden PNG files. All drawings of a test go onto the
 * same picture, so a test that draws several diagrams has to clear it in between. Active nodes are
 * marked after build and before draw, so that their red frames are in the picture.
 */
#include "DiagramFixture.h"

#include "platform/Codec.h"
#include "support/TempFolder.h"

#include <cstdlib>

namespace {

using platform::Rect;

class DiagramDrawing : public DiagramTest {
protected:
    TransitionNode& link(int handle, std::size_t index) { return *root(handle).links.at(index); }

    // Compares the picture with the golden one of the fixture; VORLANE_WRITE_GOLDEN=1 writes it
    // instead (look at it before committing it).
    void expectGolden(const std::string& name) {
        // A failed ASSERT below leaves only this helper, so a caller that loops over several
        // pictures still goes on to the next one.
        const std::string golden = std::string(FIXTURES_DIR) + "/diagrams/" + name + ".png";
        const platform::Bitmap& drawn = *dc().bitmap();
        if (const char* write = std::getenv("VORLANE_WRITE_GOLDEN"); write && std::string(write) == "1") {
            ASSERT_TRUE(drawn.savePng(golden).ok()) << golden;
            return;
        }
        const platform::BitmapResult expected = platform::Bitmap::load(golden);
        ASSERT_TRUE(expected.ok()) << expected.error;
        // Equal sizes are a precondition of the loops, which read both pictures at the same
        // coordinates.
        ASSERT_EQ(expected.bitmap.width(), drawn.width());
        ASSERT_EQ(expected.bitmap.height(), drawn.height());
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // The mask keeps the three colour bytes, so a difference in the top byte alone
                // does not count: 0xFF0000FF equals 0x000000FF here.
                differing += (expected.bitmap.pixel(x, y) & 0xFFFFFF) != (drawn.pixel(x, y) & 0xFFFFFF);
            }
        }
        // There is no tolerance: one differing pixel fails the test, and the drawn picture is kept
        // in the temporary folder, for example as states-drawn.png.
        if (differing != 0) {
            const auto actual = std::filesystem::temp_directory_path() / (name + "-drawn.png");
            (void)drawn.savePng(actual);
            ADD_FAILURE() << differing << " pixels differ from " << golden << "; drawn: " << actual.string();
        }
    }
};

TEST_F(DiagramDrawing, AnEmptyDiagramHasNoExtentButItsTitleTag) {
    const int handle = build(fixture("empty.xml"));
    // The fixture presets the size to -7, so zeros show that the library wrote the extent.
    EXPECT_EQ(draw(handle), (std::array<int, 2>{0, 0}));
    // The text is measured in the bold font, trailing blanks included, to find the tag's borders;
    // the previous font is put back afterwards.
    const platform::Font previous = dc().selectFont(run_.library().boldFont);
    const platform::Size title = dc().textExtent(u"stm    ");
    dc().selectFont(previous);
    // The tag's lower border runs under the title, its right border up to the top.
    EXPECT_EQ(pixel(5, title.cy + 10), black);
    // Counting black pixels in the text's area shows that something is written there without
    // depending on the exact glyph shapes.
    int inTitle = 0;
    for (int y = 5; y < 5 + title.cy; ++y) {
        for (int x = 10; x < 10 + title.cx; ++x) {
            inTitle += pixel(x, y) == black;
        }
    }
    EXPECT_GT(inTitle, 10); // "stm"
}

TEST_F(DiagramDrawing, HandleZeroDrawsNothingAndLeavesTheSize) {
    // A diagram exists in the run, so the untouched size and white pixel show that handle 0 does
    // not fall back to it.
    build(fixture("states.xml"));
    EXPECT_EQ(draw(0), (std::array<int, 2>{-7, -7}));
    EXPECT_EQ(pixel(5, 5), white);
}

TEST_F(DiagramDrawing, InitialTransitionsStackUpwardsAndStartAgainInTheNextDrawing) {
    const int handle = build(fixture("transitions.xml"));
    // Each call draws the diagram anew and answers the height of its last two links; the fixture
    // must hold at least two.
    const auto ends = [&] {
        draw(handle);
        const auto& links = root(handle).links;
        return std::array<std::int32_t, 2>{links[links.size() - 2]->originY, links[links.size() - 1]->originY};
    };
    const auto first = ends();
    // 14 pixels apart; the loop on A drawn before them took the first place.
    EXPECT_EQ(first[0] - first[1], 14);
    // This is -4, and the second lies at -18, both above the picture's upper edge.
    EXPECT_EQ(first[0], 20 - 14 - 10);
    // If the stacking went on from the previous drawing, the second call would give other heights.
    EXPECT_EQ(ends(), first);
    const TransitionNode& init = *root(handle).links[root(handle).links.size() - 2];
    EXPECT_EQ(init.rect.left, 110 - 1); // A's left + 10, the label one left of the arrow
}

TEST_F(DiagramDrawing, ATargetThatNamesNoNodeDrawsTheZeroBoxAt400By50) {
    const int handle = build(fixture("transitions.xml"));
    const auto size = draw(handle);
    // The box is the text's size plus 4 pixels, and the extent must reach one pixel further. It
    // may be larger, because other nodes count too.
    const platform::Size zero = dc().textExtent(u" 0");
    EXPECT_GE(size[0], 400 + zero.cx + 5);
    EXPECT_GE(size[1], 50 + zero.cy + 5);
    EXPECT_EQ(pixel(400, 50), red);
    EXPECT_EQ(pixel(400 + zero.cx + 4, 50 + zero.cy + 4), red);
    EXPECT_EQ(root(handle).links[6]->target, nullptr);
}

TEST_F(DiagramDrawing, AnActiveNodeIsFramedInRedAtEveryLevel) {
    const DomElement& machine = fixture("unit-states.xml");
    const int handle = build(machine);
    // The path counts element children from zero: the first child, its second child, then the
    // first child of that.
    setActVisNode(handle, &childAt(machine, {0, 1, 0}), 1); // Deep, in R2 of Three
    setActVisNode(handle, &childAt(machine, {1}), 0);       // Wide: the active node only
    draw(handle);
    const Rect deep = named(handle, u"Deep")->rect;
    EXPECT_EQ(pixel(deep.left, deep.top + 30), red);
    EXPECT_EQ(pixel(deep.left + 20, deep.top), red);
    EXPECT_EQ(pixel(300, 200), red);
    EXPECT_EQ(pixel(600, 60), black); // Texts is not marked
}

TEST_F(DiagramDrawing, StateMachinesLookAsTheyDid) {
    for (const char* name : {"states", "unit-states", "sub-machine", "transitions"}) {
        SCOPED_TRACE(name);
        // Without this, the remains of the previous machine would count as differing pixels.
        clear();
        const DomElement& machine = fixture(std::string(name) + ".xml");
        const int handle = build(machine);
        setActVisNode(handle, &childAt(machine, {0}), 1);
        draw(handle);
        expectGolden(name);
    }
}

TEST_F(DiagramDrawing, ActivitiesLookAsTheyDid) {
    const DomElement& activity = fixture("activity.xml");
    const int handle = build(activity);
    setActVisNode(handle, &childAt(activity, {1}), 1);
    setActVisNode(handle, &childAt(activity, {5}), 1);
    draw(handle);
    expectGolden("activity");
}

} // namespace
