/*
 * Draws object diagrams and class diagrams into a bitmap and checks where the boxes, lines and
 * marks end up. A test opens a viewer on one definition of the shared model, draws through the
 * fixture, then reads the rectangles the drawing stored in the ObjBox tree and, in several tests,
 * the pixels. The drawing has to come first, as the expected positions are computed from the box
 * sizes it measured. The fixture whitens the picture before each drawing, so pixel checks see only
 * the latest one.
 */
#include "ObjViewerFixture.h"

namespace {

class ObjViewerDrawing : public ObjViewerTest {
protected:
    // Station uses PumpDef twice, so P1 and P2 differ only in name and SmType, and both Station
    // and TankDef build on Device. Quad holds Leaf four times and Other once, for the
    // multiplicity. Each call parses a new document, so a test with two viewers over one model
    // calls it once and keeps the pointer.
    const DomElement* model() {
        return document(R"(
            <MODUL ID="Station" BASEMODULES="Device">
              <ELEMENT Name="Level" ID="TLevel" AssignType="PAR" FormatString="SV=50"/>
              <ELEMENT Name="Alarm" AssignType="DI"/>
              <SUBMODUL Name="P1" ID="PumpDef"/>
              <SUBMODUL Name="P2" ID="PumpDef" SmType="1"/>
              <SUBMODUL Name="Tank" ID="TankDef"/>
              <FUNCTION><PROC NAME="Start"/></FUNCTION>
            </MODUL>
            <MODUL ID="PumpDef"><ELEMENT Name="Flow"/><SUBMODUL Name="Motor" ID="MotorDef"/></MODUL>
            <MODUL ID="MotorDef"><ELEMENT Name="Temp"/></MODUL>
            <MODUL ID="TankDef" BASEMODULES="Device"><ELEMENT Name="Volume"/></MODUL>
            <MODUL ID="Device"><ELEMENT Name="Address"/><ELEMENT Name="Serial"/></MODUL>
            <MODUL ID="Quad">
              <SUBMODUL Name="A" ID="Leaf"/><SUBMODUL Name="B" ID="Leaf"/><SUBMODUL Name="C" ID="Leaf"/>
              <SUBMODUL Name="D" ID="Leaf"/><SUBMODUL Name="E" ID="Other"/>
            </MODUL>
            <MODUL ID="Leaf"/><MODUL ID="Other"/>)");
    }

    // Whether a vertical run of the line from (x1, y1) to (x2, y2) has a black pixel in every row
    // between its ends (a solid line) or leaves rows out (a dashed one).
    bool solidBetween(int x1, int y1, int x2, int y2) {
        // Two rows at each end are left out: over the 30 pixel gap of the object diagram the loop
        // visits rows 2 to 27. With a height of four or less it visits none and answers true, so
        // the division never meets a zero height.
        for (int y = y1 + 2; y < y2 - 2; ++y) {
            const int x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
            bool found = false;
            // The division cuts the position to a whole pixel, so two pixels to either side count
            // as the line too.
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                found = black(x + dx, y);
            }
            if (!found) {
                return false;
            }
        }
        return true;
    }

    bool anyBlackIn(platform::Rect area) {
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (black(x, y)) {
                    return true;
                }
            }
        }
        return false;
    }
};

TEST_F(ObjViewerDrawing, DepthZeroDrawsOnlyTheRootInEitherDrawing) {
    ObjViewer* viewer = viewerOf(u"Station", {model()});
    const platform::Size size = drawn(viewer, 0);
    const ObjBox& root = *viewer->root;
    EXPECT_EQ(size.cx, root.width());
    EXPECT_EQ(size.cy, root.height());
    EXPECT_EQ(root.rect.left, 0);
    EXPECT_EQ(root.rect.top, 0);
    for (const auto& sub : root.subBoxes) {
        // A sub-module that was not drawn still has its box object; its zero width tells it apart.
        EXPECT_EQ(sub->width(), 0);
    }
    drawnClass(viewer, 0);
    EXPECT_EQ(root.baseBoxes[0]->width(), 0);
    EXPECT_EQ(getObjDepth(viewer), 0);
    // These depths belong to the library, not to a viewer, so they must read -1 once a drawing is
    // over.
    EXPECT_EQ(run_.library().objDrawDepth, (std::array<std::int32_t, 3>{-1, -1, -1}));
}

TEST_F(ObjViewerDrawing, SubModulesStandInARowBelowTheLastOneLeftmost) {
    ObjViewer* viewer = viewerOf(u"Station", {model()});
    const platform::Size size = drawn(viewer, 1);
    const ObjBox& root = *viewer->root;
    const ObjBox& p1 = *root.subBoxes[0];
    const ObjBox& p2 = *root.subBoxes[1];
    const ObjBox& tank = *root.subBoxes[2];
    const int rowTop = root.rect.bottom + 30;
    for (const ObjBox* box : {&p1, &p2, &tank}) {
        EXPECT_EQ(box->rect.top, rowTop);
    }
    EXPECT_EQ(tank.rect.left, 0);
    EXPECT_EQ(p2.rect.left, tank.rect.right + 4);
    EXPECT_EQ(p1.rect.left, p2.rect.right + 4);
    // One level only: the motors below the pumps are not drawn.
    EXPECT_EQ(p1.subBoxes[0]->width(), 0);
    // The reported width is more than the right edge of the row: it adds the root's width and 8
    // for each sub-module, while the boxes stand only 4 apart.
    EXPECT_EQ(size.cx, root.width() + tank.width() + p2.width() + p1.width() + 3 * 8);
    EXPECT_EQ(size.cy, root.height() + 30 + std::max({p1.height(), p2.height(), tank.height()}));

    // Lines from three evenly spaced points of the bottom edge, leftmost to the leftmost box; the
    // sub-module with SmType 1 is joined by a dashed line.
    const int spacing = root.width() / 3;
    // A root 120 wide gives a spacing of 40 and starts at 20, 60 and 100.
    const int starts[3] = {spacing / 2, spacing / 2 + spacing, spacing / 2 + 2 * spacing};
    // Left to right on the picture, which is the reverse of the order in subBoxes.
    const ObjBox* joined[3] = {&tank, &p2, &p1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(black(starts[i], root.rect.bottom)) << i;
        const int end = joined[i]->rect.left + joined[i]->width() / 2;
        EXPECT_EQ(solidBetween(starts[i], root.rect.bottom, end, rowTop), joined[i] != &p2) << i;
    }
}

TEST_F(ObjViewerDrawing, TheCompositionShowsEachDefinitionOnceWithItsMultiplicity) {
    ObjViewer* viewer = viewerOf(u"Quad", {model()});
    drawnClass(viewer, 1);
    const ObjBox& root = *viewer->root;
    const ObjBox& leaf = *root.subBoxes[0];
    const ObjBox& other = *root.subBoxes[4];
    EXPECT_EQ(leaf.rect.left, root.width() + 32);
    EXPECT_EQ(leaf.rect.top, root.rect.bottom + 48);
    EXPECT_EQ(other.rect.left, leaf.rect.right + 24);
    // B, C and D repeat the definition of A, so they get no box of their own, and E follows
    // directly after A in the row.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(root.subBoxes[static_cast<std::size_t>(i)]->width(), 0) << i;
    }
    // "4" beside the connector of the leaf, nothing beside the single one's.
    const int leafCentre = leaf.rect.left + leaf.width() / 2;
    const int otherCentre = other.rect.left + other.width() / 2;
    // Halfway down the 48 pixels between the root and the row of its parts.
    const int cy = root.rect.bottom + 24;
    // The area starts 5 pixels right of the centre to miss the connector itself, and ends just
    // above the row, as cy + 24 is the top edge of the boxes.
    EXPECT_TRUE(anyBlackIn({leafCentre + 5, cy + 10, leafCentre + 20, cy + 24}));
    EXPECT_FALSE(anyBlackIn({otherCentre + 5, cy + 10, otherCentre + 20, cy + 24}));
    // The diamond hangs below the box.
    EXPECT_TRUE(black(root.width() / 2 + 6, root.rect.bottom + 6));
}

TEST_F(ObjViewerDrawing, BasesStandAboveAndRightOfTheModuleInTheClassDiagram) {
    const DomElement* doc = model();
    ObjViewer* withoutBase = viewerOf(u"PumpDef", {doc});
    platform::Size size = drawnClass(withoutBase, 3);
    // Nothing above the module: the composition starts where the inheritance view did.
    EXPECT_EQ(withoutBase->root->rect.top, 0);
    EXPECT_GE(size.cy, withoutBase->root->subBoxes[0]->rect.bottom);

    ObjViewer* viewer = viewerOf(u"Station", {doc});
    size = drawnClass(viewer, 3);
    const ObjBox& root = *viewer->root;
    const ObjBox& base = *root.baseBoxes[0];
    EXPECT_EQ(base.rect.top, 0);
    EXPECT_EQ(base.rect.left, root.width() + 32);
    // The module begins at the height where its base ends, so the two share no row.
    EXPECT_EQ(root.rect.top, base.height());
    // The tank's base is marked with a hollow arrow to the right of the tank in the composition.
    const ObjBox& tank = *root.subBoxes[2];
    EXPECT_EQ(tank.rect.top, root.rect.bottom + 48);
    EXPECT_TRUE(black(tank.rect.right + 3, tank.rect.top + 10));
    EXPECT_TRUE(black(tank.rect.right + 16, tank.rect.top + 10));
    // The extent has to cover the arrow as well, not just the boxes.
    EXPECT_GE(size.cx, tank.rect.right + 16);
    EXPECT_GE(size.cy, tank.rect.bottom);
    // Depth 3 was allowed, but the model ends two levels down, at the motor below a pump.
    EXPECT_EQ(getObjDepth(viewer), 2);
}

TEST_F(ObjViewerDrawing, LinesAreAsWideAsTheTextsTheyShow) {
    ObjViewer* viewer = viewerOf(u"Station", {model()});
    drawn(viewer, 0);
    const ObjBox& root = *viewer->root;
    // Widths only match when measured in the library's own text font. The test shares this Dc with
    // the drawings, so the earlier font is put back afterwards.
    const platform::Font previous = dc().selectFont(run_.library().textFont);
    const int name = dc().textExtent(std::u16string_view(u"Alarm : ")).cx;
    // The line is measured in parts: name, type, a gap of 5 and the value, where "= 50" comes from
    // the FormatString "SV=50". Alarm has neither ID nor value, so its line is the name alone.
    const int withType = dc().textExtent(std::u16string_view(u"Level : ")).cx +
                         dc().textExtent(std::u16string_view(u"TLevel")).cx + 5 +
                         dc().textExtent(std::u16string_view(u"= 50")).cx;
    const int function = dc().textExtent(std::u16string_view(u"Start()")).cx;
    dc().selectFont(previous);
    const ObjLine& level = root.elementLines[0];
    const ObjLine& alarm = root.elementLines[1];
    EXPECT_EQ(level.rect.right - level.rect.left, withType);
    EXPECT_EQ(alarm.rect.right - alarm.rect.left, name);
    EXPECT_EQ(root.functionLines[0].rect.right - root.functionLines[0].rect.left, function);
    EXPECT_EQ(level.rect.left, 4);
    EXPECT_EQ(alarm.rect.top, level.rect.bottom + 1);
    // Procedures follow the elements at the same one pixel step, without a larger gap between the
    // groups.
    EXPECT_EQ(root.functionLines[0].rect.top, alarm.rect.bottom + 1);
    EXPECT_EQ(root.rect.bottom, root.functionLines[0].rect.bottom + 1);
    EXPECT_GE(root.width(), withType + 16);
    // The parameter's name is blue, the input's olive.
    const auto colourIn = [&](const platform::Rect& rect, platform::Color colour) {
        for (int y = rect.top; y < rect.bottom; ++y) {
            // Only the front of the line is searched, as wide as "Alarm : ", because the colour
            // asked for is that of the name.
            for (int x = rect.left; x < rect.left + name; ++x) {
                if (dc().getPixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(colourIn(level.rect, platform::rgb(0, 0, 255)));
    EXPECT_TRUE(colourIn(alarm.rect, platform::rgb(204, 204, 0)));
}

TEST_F(ObjViewerDrawing, TheDeepestLevelDrawnOnlyGrowsAcrossViewers) {
    const DomElement* doc = model();
    ObjViewer* first = viewerOf(u"Station", {doc});
    drawn(first, 2);
    EXPECT_EQ(getObjDepth(first), 2);
    ObjViewer* second = viewerOf(u"MotorDef", {doc});
    // A viewer that has not been drawn answers 0, whatever depth others have reached.
    EXPECT_EQ(getObjDepth(second), 0);
    drawn(second, 5);
    // MotorDef has no sub-modules, so the 2 can only come from the first viewer's drawing.
    EXPECT_EQ(getObjDepth(second), 2);
    drawn(first, 0);
    // Drawing the root alone does not bring the answer back down.
    EXPECT_EQ(getObjDepth(first), 2);
    EXPECT_EQ(run_.library().objDrawDepth, (std::array<std::int32_t, 3>{-1, -1, -1}));
}

} // namespace
