/*
 * Checks what the two hit tests answer for points on boxes, on their lines and beside them. A test
 * draws a small model so that the ObjBox tree holds rectangles, takes a point from one of them and
 * compares the code, path, node, rectangle, users and code references that come back. The codes
 * seen here are 0 for a miss, 1 for a box, 2 for an element line and 4 for a procedure line. One
 * test overwrites the rectangles after drawing, and another skips the drawing to show that nothing
 * is hit without it.
 */
#include "ObjViewerFixture.h"

namespace {

// What one hit test answered.
struct Hit {
    // None of the answers expected here is -1, so an unset code cannot pass for one.
    int code = -1;
    std::vector<std::u16string> path;
    const DomElement* node = nullptr;
    platform::Rect rect{};
    std::vector<std::u16string> users;
    std::vector<CodeRef> refs;
};

class ObjViewerHits : public ObjViewerTest {
protected:
    // Root "Plant" with the element Temp, two procedures and the sub-module S1, whose code refers
    // to the root's Temp through the parent marker (twice in one block) and to its own sub-module.
    ObjViewer* drawnPlant() {
        const DomElement* doc = document(R"(
            <MODUL ID="Plant">
              <ELEMENT Name="Temp" ID="TTemp"/>
              <ELEMENT Name="Limit"/>
              <SUBMODUL Name="S1" ID="Heater"/>
              <FUNCTION><PROC NAME="Start"/><PROC NAME="Stop"><![CDATA[$Limit = 3;]]></PROC></FUNCTION>
            </MODUL>
            <MODUL ID="Heater">
              <ELEMENT Name="Power"/>
              <SUBMODUL Name="Coil" ID="CoilDef"/>
              <FUNCTION><![CDATA[if ($_\Temp > 80)
  $Power = $_\Temp - 80;
$Coil.Amps = 1;]]></FUNCTION>
            </MODUL>
            <MODUL ID="CoilDef"><ELEMENT Name="Amps"/></MODUL>)");
        ObjViewer* viewer = viewerOf(u"Plant", {doc});
        // Drawing gives the boxes their rectangles and reads the uses from the code. Depth 3
        // reaches past the two levels below the root, so Coil gets a box too.
        drawn(viewer, 3);
        return viewer;
    }

    // Asks both hit tests about the same point and requires them to agree, so every test that goes
    // through here covers objectHitTestOnly as well. Both answers start from the same defaults and
    // therefore also compare equal on a miss.
    Hit hit(ObjViewer* viewer, int x, int y) {
        Hit answer;
        answer.code = objectHitTest(viewer, x, y, answer.path, answer.node, answer.rect, 7, answer.users, answer.refs);
        Hit only;
        only.code = objectHitTestOnly(viewer, x, y, only.node, only.rect);
        EXPECT_EQ(only.code, answer.code);
        EXPECT_EQ(only.node, answer.node);
        EXPECT_EQ(only.rect, answer.rect);
        return answer;
    }

    // Keeps order and repeats, so a comparison also checks the sequence of the references.
    static std::vector<std::u16string> namesOf(const std::vector<CodeRef>& refs) {
        std::vector<std::u16string> names;
        for (const CodeRef& ref : refs) {
            names.push_back(ref.name);
        }
        return names;
    }
};

TEST_F(ObjViewerHits, TheTitleOfASubBoxGivesItsPathAndWhatItUses) {
    ObjViewer* viewer = drawnPlant();
    const ObjBox& s1 = *viewer->root->subBoxes[0];
    const Hit answer = hit(viewer, s1.rect.left + 2, s1.rect.top + 2);
    EXPECT_EQ(answer.code, 1);
    // The path holds a pair for each box from the root down, the sub-module's name and then its
    // definition. The root is nobody's sub-module, so its name is empty.
    EXPECT_EQ(answer.path, (std::vector<std::u16string>{u"", u"Plant", u"S1", u"Heater"}));
    EXPECT_EQ(answer.node, s1.node);
    EXPECT_EQ(answer.rect, s1.rect);
    // Each outside name appears once, though Temp is read twice, and Power is missing because it
    // is Heater's own element. The references below keep the order of the code, with both reads of
    // Temp.
    EXPECT_EQ(answer.users, (std::vector<std::u16string>{u"Coil.Amps", u"_\\Temp"}));
    EXPECT_EQ(namesOf(answer.refs), (std::vector<std::u16string>{u"_\\Temp", u"Power", u"_\\Temp", u"Coil.Amps"}));
    // The owner is the definition that holds Amps, not Heater, whose code refers to it.
    EXPECT_EQ(answer.refs[3].owner, u"CoilDef");
}

TEST_F(ObjViewerHits, AnElementLineGivesItsUsersAndTheCodeThatNamesIt) {
    ObjViewer* viewer = drawnPlant();
    const ObjBox& root = *viewer->root;
    const ObjLine& temp = root.elementLines[0];
    // The lists are added to: what they held stays.
    Hit answer;
    answer.users = {u"kept"};
    // Called directly because hit() starts with empty lists and could not show that "kept"
    // survives.
    answer.code = objectHitTest(viewer, temp.rect.left, temp.rect.top, answer.path, answer.node, answer.rect, 0,
                                answer.users, answer.refs);
    EXPECT_EQ(answer.code, 2);
    // The line's text takes the place of the box's own name in the last pair.
    EXPECT_EQ(answer.path, (std::vector<std::u16string>{u"Temp : ", u"Plant"}));
    EXPECT_EQ(answer.node, root.node);
    EXPECT_EQ(answer.rect, root.rect);
    EXPECT_EQ(answer.users, (std::vector<std::u16string>{u"kept", u"Heater : S1"}));
    // Both references stand in one code block: only the first is listed.
    ASSERT_EQ(answer.refs.size(), 1u);
    EXPECT_EQ(answer.refs[0].name, u"_\\Temp");
    // The first read of Temp is on the opening line of Heater's code; the one left out is on the
    // second.
    EXPECT_EQ(answer.refs[0].lineNumber, 1);
    EXPECT_EQ(answer.refs[0].owner, u"Plant");

    // An element of the root that its own code uses, and one of a sub-module used from above it.
    const Hit limit = hit(viewer, root.elementLines[1].rect.left + 1, root.elementLines[1].rect.top + 1);
    // A user is written as definition, colon and sub-module name; for the root nothing follows the
    // colon.
    EXPECT_EQ(limit.users, (std::vector<std::u16string>{u"Plant : "}));
    EXPECT_EQ(namesOf(limit.refs), (std::vector<std::u16string>{u"Limit"}));
    const ObjBox& coil = *root.subBoxes[0]->subBoxes[0];
    const Hit amps = hit(viewer, coil.elementLines[0].rect.left, coil.elementLines[0].rect.top);
    EXPECT_EQ(amps.code, 2);
    // The pairs of the boxes above come first. The last pair has the line's text where "Coil"
    // would stand.
    EXPECT_EQ(amps.path, (std::vector<std::u16string>{u"", u"Plant", u"S1", u"Heater", u"Amps : ", u"CoilDef"}));
    EXPECT_EQ(amps.users, (std::vector<std::u16string>{u"Heater : S1"}));
}

TEST_F(ObjViewerHits, AProcedureLineGivesItsKind) {
    ObjViewer* viewer = drawnPlant();
    const ObjBox& root = *viewer->root;
    const ObjLine& stop = root.functionLines[1];
    const Hit answer = hit(viewer, stop.rect.right - 1, stop.rect.bottom - 1);
    EXPECT_EQ(answer.code, 4);
    // A procedure's path has an extra entry, the kind, between its text and the definition.
    EXPECT_EQ(answer.path, (std::vector<std::u16string>{u"Stop()", u"1", u"Plant"}));
    // The code of Stop names Limit, yet a procedure line reports neither users nor references.
    EXPECT_TRUE(answer.users.empty() && answer.refs.empty());
    // Right and bottom edges are outside the line; inside the box they hit the box.
    EXPECT_EQ(hit(viewer, stop.rect.right, stop.rect.top).code, 1);
    EXPECT_EQ(hit(viewer, root.rect.right, root.rect.top).code, 0);
    EXPECT_EQ(hit(viewer, root.rect.left, root.rect.bottom).code, 0);
}

TEST_F(ObjViewerHits, OverlappingBoxesAnswerInSearchOrder) {
    const DomElement* doc = document(R"(
        <MODUL ID="Top" BASEMODULES="Base"><SUBMODUL Name="S" ID="Sub"/></MODUL>
        <MODUL ID="Sub"/><MODUL ID="Base"/>)");
    ObjViewer* viewer = viewerOf(u"Top", {doc});
    drawnClass(viewer, 1);
    // The hit test goes by the rectangles stored in the tree, so changing them moves the boxes
    // without another drawing.
    ObjBox& top = *viewer->root;
    ObjBox& sub = *top.subBoxes[0];
    ObjBox& base = *top.baseBoxes[0];
    // Laid over each other as a later drawing of another kind may leave them.
    sub.rect = {500, 500, 600, 600};
    base.rect = {550, 550, 650, 650};
    top.rect = {520, 520, 560, 560};
    struct Case {
        int x;
        int y;
        const ObjBox* answer;
    };
    // 530 lies in top and sub and top answers; 570 lies in sub and base and sub answers. 620 is in
    // base alone and 450 in none, so the order is the module, its sub-modules, then its bases.
    for (const Case c : {Case{530, 530, &top}, Case{570, 570, &sub}, Case{620, 620, &base}, Case{450, 450, nullptr}}) {
        const Hit answer = hit(viewer, c.x, c.y);
        EXPECT_EQ(answer.code, c.answer ? 1 : 0) << c.x;
        EXPECT_EQ(answer.node, c.answer ? c.answer->node : nullptr) << c.x;
    }
    // A base has no sub-module name, so "Inheritance" stands in that place of the pair.
    EXPECT_EQ(hit(viewer, 620, 620).path, (std::vector<std::u16string>{u"", u"Top", u"Inheritance", u"Base"}));
}

TEST_F(ObjViewerHits, NothingIsHitBeforeTheFirstDrawing) {
    ObjViewer* viewer = viewerOf(u"M", {document(R"(<MODUL ID="M"><ELEMENT Name="x"/></MODUL>)")});
    Hit answer;
    answer.path = {u"kept"};
    answer.rect = {1, 2, 3, 4};
    // The viewer exists but was never drawn. A miss must leave the caller's path and rectangle as
    // they were, which the values set above make visible.
    answer.code = objectHitTest(viewer, 5, 5, answer.path, answer.node, answer.rect, 0, answer.users, answer.refs);
    EXPECT_EQ(answer.code, 0);
    EXPECT_EQ(answer.path, std::vector<std::u16string>{u"kept"});
    EXPECT_EQ(answer.rect, (platform::Rect{1, 2, 3, 4}));
    EXPECT_EQ(objectHitTestOnly(viewer, 5, 5, answer.node, answer.rect), 0);
    EXPECT_EQ(answer.node, nullptr);
}

} // namespace
