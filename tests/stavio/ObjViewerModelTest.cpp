/*
 * Writes small module definitions as XML, lets a viewer read them into a tree of boxes, and checks
 * what the boxes hold: lines, sub-modules, bases, code references and the owners of names. Reading
 * happens at the first drawing, so tree() makes a viewer, draws it once and hands out the root.
 * The recursion tests count the messages of one tree, so the list has to be empty before that tree
 * is read. The tests at the end cover repeated drawing, a very deep document and viewers that are
 * gone.
 */
#include "ObjViewerFixture.h"

#include "fundel/Fundel.h"
#include "stavio/Stavio.h"

#include <fstream>
#include <iterator>

namespace {

class ObjViewerModel : public ObjViewerTest {
protected:
    // The tree of the definition `id`, read with the use scan at a first drawing.
    const ObjBox& tree(std::u16string_view id, std::vector<const DomElement*> docs) {
        // The root stays null until a drawing has read the definition, so the drawing has to come
        // before the dereference. The reference points into the viewer and ends with it.
        ObjViewer* viewer = viewerOf(id, std::move(docs));
        drawn(viewer);
        return *viewer->root;
    }
};

std::vector<std::u16string> idsOf(const std::vector<std::unique_ptr<ObjBox>>& boxes) {
    std::vector<std::u16string> ids;
    for (const auto& box : boxes) {
        ids.push_back(box->id);
    }
    return ids;
}

TEST_F(ObjViewerModel, ElementLinesTakeNameTypeStandardValueAndKind) {
    struct Case {
        std::string attributes;
        std::u16string typeText;
        std::u16string defaultText;
        std::int32_t kind;
    };
    // The value text is what follows SV= up to the next comma, wherever SV stands in the list:
    // RT=1,SV=7 gives "= 7" and SV=a,b,c gives "= a". A comma directly after SV= does not end it,
    // so SV=,5 keeps "= ,5". Without SV the text stays empty. An element without AssignType gets
    // the same kind 3 as one with OUT.
    const std::vector<Case> cases{
        {R"(ID="TLevel" FormatString="SV=12,RT=500" AssignType="PAR")", u"TLevel", u"= 12", 0},
        {R"(ID="T" FormatString="SV=,5" AssignType="SYS")", u"T", u"= ,5", 0},
        {R"(FormatString="RT=1,SV=7" AssignType="AI")", u"", u"= 7", 2},
        {R"(FormatString="RT=1" AssignType="AO")", u"", u"", 2},
        {R"(AssignType="DI")", u"", u"", 2},
        {R"(AssignType="DO")", u"", u"", 2},
        {R"(AssignType="TI")", u"", u"", 2},
        {R"(AssignType="PROC")", u"", u"", 1},
        {R"(AssignType="OUT")", u"", u"", 3},
        {R"(FormatString="SV=a,b,c")", u"", u"= a", 3},
    };
    std::string moduls = R"(<MODUL ID="M">)";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        moduls += "<ELEMENT Name=\"E" + std::to_string(i) + "\" " + cases[i].attributes + "/>";
    }
    moduls += "</MODUL>";
    const ObjBox& box = tree(u"M", {document(moduls)});
    ASSERT_EQ(box.elementLines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ObjLine& line = box.elementLines[i];
        const std::string digits = std::to_string(i);
        EXPECT_EQ(line.text, u"E" + std::u16string(digits.begin(), digits.end()) + u" : ") << i;
        EXPECT_EQ(line.typeText, cases[i].typeText) << i;
        EXPECT_EQ(line.defaultText, cases[i].defaultText) << i;
        EXPECT_EQ(line.kind, cases[i].kind) << i;
    }
}

TEST_F(ObjViewerModel, AModuleWithoutChildrenIsABoxWithItsIdOnly) {
    const ObjBox& box = tree(u"Empty", {document(R"(<MODUL ID="Empty"/>)")});
    EXPECT_EQ(box.id, u"Empty");
    EXPECT_EQ(box.name, u"");
    EXPECT_EQ(box.instancePath, u"");
    EXPECT_EQ(box.node, modul(run_.library().objectViewers.front()->modelDocs.front(), u"Empty"));
    EXPECT_TRUE(box.elementLines.empty() && box.functionLines.empty() && box.subBoxes.empty() &&
                box.baseBoxes.empty() && box.elementUses.empty() && box.codeRefs.empty());
}

TEST_F(ObjViewerModel, SubModulesAndBasesAreFoundInEveryDocument) {
    // Hidden and Ghost must leave no box: one is marked Hide, the other names a module that
    // neither document defines. Hidden shares its ID with S1, so taking it in would show as
    // further Sub boxes.
    const DomElement* first = document(R"(
        <MODUL ID="Root" BASEMODULES="Base">
          <SUBMODUL Name="S1" ID="Sub" SmType="1"/>
          <SUBMODUL Name="Hidden" ID="Sub" Hide="1"/>
          <SUBMODUL Name="Ghost" ID="NoSuchModule"/>
          <SUBMODUL Name="S2" ID="Leaf"/>
          <FUNCTION><PROC NAME="Start"/><PROC NAME="Stop"/></FUNCTION>
          <STATEMACHINE><MACHINE Name="Drive"/></STATEMACHINE>
        </MODUL>
        <MODUL ID="Sub"><SUBMODUL Name="Deep" ID="Leaf"/></MODUL>
        <MODUL ID="Leaf"/>
        <MODUL ID="Base"/>
        <MODUL ID="Base"><ELEMENT Name="second of the same document"/></MODUL>
        <MODUL ID="Orphan" BASEMODULES="Missing"/>)");
    const DomElement* second = document(R"(<MODUL ID="Sub"/><MODUL ID="Base"/>)");
    // The viewer is given plain pointers, so the document without a root element is released here
    // and held by `keep` until the test ends.
    const DomElement* withoutRoot = diagramDocumentOf(nullptr).release();
    const std::unique_ptr<const DomElement> keep(withoutRoot);
    const ObjBox& root = tree(u"Root", {first, withoutRoot, second});

    // S1 gives two boxes, since both documents define Sub, in the order of the documents; S2 gives
    // one, as only the first defines Leaf.
    EXPECT_EQ(idsOf(root.subBoxes), (std::vector<std::u16string>{u"Sub", u"Sub", u"Leaf"}));
    const ObjBox& s1 = *root.subBoxes[0];
    EXPECT_EQ(s1.name, u"S1");
    EXPECT_EQ(s1.instancePath, u"S1.");
    EXPECT_EQ(s1.smType, 1);
    EXPECT_EQ(s1.parent, &root);
    EXPECT_EQ(s1.node, modul(first, u"Sub"));
    EXPECT_EQ(root.subBoxes[1]->node, modul(second, u"Sub"));
    EXPECT_EQ(root.subBoxes[2]->smType, 0);
    ASSERT_EQ(s1.subBoxes.size(), 1u);
    EXPECT_EQ(s1.subBoxes[0]->instancePath, u"S1.Deep.");

    // One base per document, the first match in each.
    EXPECT_EQ(idsOf(root.baseBoxes), (std::vector<std::u16string>{u"Base", u"Base"}));
    EXPECT_EQ(root.baseBoxes[0]->name, u"Inheritance");
    EXPECT_EQ(root.baseBoxes[0]->instancePath, u"Inheritance.");
    // The second Base of the first document has an element, so a line here would mean that the
    // wrong definition was taken.
    EXPECT_TRUE(root.baseBoxes[0]->elementLines.empty());
    EXPECT_EQ(root.baseBoxes[1]->node, modul(second, u"Base"));

    ASSERT_EQ(root.functionLines.size(), 3u);
    EXPECT_EQ(root.functionLines[0].text, u"Start()");
    EXPECT_EQ(root.functionLines[1].text, u"Stop()");
    EXPECT_EQ(root.functionLines[1].kind, 1);
    EXPECT_EQ(root.functionLines[2].text, u"Drive");
    EXPECT_EQ(root.functionLines[2].kind, 2);

    EXPECT_TRUE(tree(u"Orphan", {first, second}).baseBoxes.empty());
}

// The instance path of the box at `level` below the root of a chain of "Self" sub-modules.
std::u16string selfPath(int level) {
    std::u16string path;
    for (int i = 0; i < level; ++i) {
        path += u"Self.";
    }
    return path;
}

TEST_F(ObjViewerModel, AModuleThatContainsItselfStopsAfter120LevelsWithOneReport) {
    const DomElement* doc = document(R"(
        <MODUL ID="Top"><SUBMODUL Name="Self" ID="Loop"/><SUBMODUL Name="Other" ID="Leaf"/></MODUL>
        <MODUL ID="Loop"><ELEMENT Name="x"/><SUBMODUL Name="Self" ID="Loop"/></MODUL>
        <MODUL ID="Twice"><SUBMODUL Name="A" ID="Twice"/><SUBMODUL Name="B" ID="Twice"/></MODUL>
        <MODUL ID="Leaf"><ELEMENT Name="y"/></MODUL>)");
    const ObjBox& loop = tree(u"Loop", {doc});
    int read = 0;
    // Walks down the first sub-box of each level. The box that stands for the level beyond the
    // limit has no node, which ends the walk before that box is counted.
    const ObjBox* box = &loop;
    while (!box->subBoxes.empty() && box->subBoxes[0]->node) {
        box = box->subBoxes[0].get();
        ++read;
        EXPECT_EQ(box->elementLines.size(), 1u);
    }
    EXPECT_EQ(read, 120);
    ASSERT_EQ(box->subBoxes.size(), 1u);
    const ObjBox& empty = *box->subBoxes[0];
    EXPECT_TRUE(empty.id.empty() && empty.name.empty() && empty.elementLines.empty() && empty.subBoxes.empty() &&
                !empty.parent);
    EXPECT_EQ(messages, std::vector<std::u16string>{u"Rekursion:\n" + selfPath(120)});

    // The branch beside the recursion, and a viewer made afterwards, are whole.
    messages.clear();
    const ObjBox& top = tree(u"Top", {doc});
    ASSERT_EQ(top.subBoxes.size(), 2u);
    EXPECT_EQ(top.subBoxes[1]->id, u"Leaf");
    EXPECT_EQ(top.subBoxes[1]->elementLines.size(), 1u);
    // The list was cleared before this tree, so the recursion is reported anew for a new viewer,
    // not once for the whole run.
    EXPECT_EQ(messages.size(), 1u);
    messages.clear();
    const ObjBox& leaf = tree(u"Leaf", {doc});
    EXPECT_EQ(leaf.elementLines.size(), 1u);
    EXPECT_TRUE(messages.empty());

    // A module that contains itself twice ends after one overflow instead of doubling each level.
    const ObjBox& twice = tree(u"Twice", {doc});
    EXPECT_EQ(messages.size(), 1u);
    int boxes = 0;
    std::vector<const ObjBox*> pending{&twice};
    while (!pending.empty()) {
        const ObjBox* at = pending.back();
        pending.pop_back();
        ++boxes;
        for (const auto& sub : at->subBoxes) {
            pending.push_back(sub.get());
        }
    }
    // Two boxes on each of 120 levels and the root make 241, which leaves room for the empty end
    // boxes. Doubling would pass the bound at the eighth level already, with 1 + 2 + 4 + ... + 256
    // = 511 boxes.
    EXPECT_LT(boxes, 300);
}

TEST_F(ObjViewerModel, TheRecursionReportGoesToTheLogAndStandardErrorWithoutWaiting) {
    run_.library().messages = std::make_unique<LogAndStandardErrorSink>();
    const DomElement* doc = document(R"(<MODUL ID="Loop"><SUBMODUL Name="Self" ID="Loop"/></MODUL>)");
    testing::internal::CaptureStderr();
    tree(u"Loop", {doc});
    const std::string shown = testing::internal::GetCapturedStderr();
    const std::u16string path = selfPath(120);
    const std::string report = "Rekursion:\n" + std::string(path.begin(), path.end());
    // Standard error has to hold the report and a line end and nothing else, while the log may
    // hold other text around it.
    EXPECT_EQ(shown, report + "\n");
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(log.find(report), std::string::npos);
}

TEST_F(ObjViewerModel, CodeReferencesKeepLineOperatorAndSkipCalls) {
    // The delimiter X is needed because the condition contains a closing parenthesis followed by a
    // quote, which would end a plain raw string. Line breaks inside the PROC text count towards
    // the expected line numbers.
    const DomElement* doc = document(R"X(
        <MODUL ID="M">
          <FUNCTION><![CDATA[$a := $b + $c(1);]]>
            <PROC NAME="Run"><![CDATA[x = 1;
y =
   $d.e; f($_\g)
$]]></PROC>
          </FUNCTION>
          <STATEMACHINE><MACHINE Name="Drive"><![CDATA[$h]]>
            <STATE><ENTER><![CDATA[$i]]></ENTER><DURING><![CDATA[!$j]]></DURING><EXIT><![CDATA[$k]]></EXIT>
              <TRANSITION Cond="$l &gt; $m($)"><![CDATA[$n]]></TRANSITION></STATE>
          </MACHINE></STATEMACHINE>
        </MODUL>)X");
    const ObjBox& box = tree(u"M", {doc});
    struct Expected {
        std::u16string name;
        std::int32_t line;
        std::int32_t followsOperator;
        std::u16string label;
    };
    const std::vector<Expected> expected{
        {u"a", 1, 0, u"Function"},     {u"b", 1, 1, u"Function"},       {u"d.e", 3, 1, u"Proc: Run"},
        {u"_\\g", 3, 0, u"Proc: Run"}, {u"h", 1, 0, u"Machine: Drive"}, {u"i", 1, 0, u"Enter"},
        {u"j", 1, 1, u"During"},       {u"k", 1, 0, u"Exit"},           {u"n", 1, 0, u"Trans"},
    };
    ASSERT_EQ(box.codeRefs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const CodeRef& ref = box.codeRefs[i];
        EXPECT_EQ(ref.name, expected[i].name) << i;
        EXPECT_EQ(ref.lineNumber, expected[i].line) << i;
        EXPECT_EQ(ref.followsOperator, expected[i].followsOperator) << i;
        EXPECT_EQ(ref.label, expected[i].label) << i;
        EXPECT_EQ(ref.owner, u"M") << i;
    }
    EXPECT_EQ(box.codeRefs[0].node, box.codeRefs[1].node);
    EXPECT_EQ(box.codeRefs[0].node->name(), u"FUNCTION");
    // Every name of the condition counts as used, a call and an empty name too; a call in code not.
    const std::map<std::u16string, std::int32_t> uses{{u"", 9},    {u"_\\g", 9}, {u"a", 9}, {u"b", 9},
                                                      {u"d.e", 9}, {u"h", 9},    {u"i", 9}, {u"j", 9},
                                                      {u"k", 9},   {u"l", 9},    {u"m", 9}, {u"n", 9}};
    EXPECT_EQ(box.elementUses, uses);
}

TEST_F(ObjViewerModel, FieldsAndActionsMarkTheirElementsLaterOnesWinning) {
    const ObjBox& box = tree(u"M", {document(R"(
        <MODUL ID="M">
          <SURFACE_VIS><ELEM Name="Motor-&gt;Speed"/><ELEM Name="Level"/><ELEM Name="Shown"/>
            <EDIT Name="Level"/><AICON><SET ID="Pump"/><AEDIT ID="Valve"/></AICON></SURFACE_VIS>
        </MODUL>)")});
    // Motor->Speed counts for Motor, the part before the arrow. ELEM gives 5, while EDIT, SET and
    // AEDIT give 9; Level has both and ends with the 9 of its later EDIT.
    const std::map<std::u16string, std::int32_t> uses{
        {u"Level", 9}, {u"Motor", 5}, {u"Pump", 9}, {u"Shown", 5}, {u"Valve", 9}};
    EXPECT_EQ(box.elementUses, uses);
    EXPECT_TRUE(box.codeRefs.empty());
}

TEST_F(ObjViewerModel, TheOwnerOfANameFollowsParentMarkersAndSubModules) {
    const ObjBox& root = tree(u"Root", {document(R"(
        <MODUL ID="Root"><SUBMODUL Name="S1" ID="Sub"/></MODUL>
        <MODUL ID="Sub"><SUBMODUL Name="Motor" ID="MotorDef"/></MODUL>
        <MODUL ID="MotorDef"/>)")});
    const ObjBox& sub = *root.subBoxes[0];
    struct Case {
        const ObjBox* asked;
        std::u16string name;
        std::u16string owner;
    };
    for (const Case& c : {Case{&root, u"_\\Temp", u"Root"}, Case{&sub, u"_\\Temp", u"Root"},
                          Case{&root, u"S1.Motor.Speed", u"MotorDef"}, Case{&root, u"S1.Temp", u"Sub"},
                          Case{&root, u"Nobody.Temp", u"Root"}, Case{&root, u".Temp", u"Root"},
                          Case{&sub, u"_\\S1.Motor.x", u"MotorDef"}, Case{&sub, u"Temp", u"Sub"}}) {
        EXPECT_EQ(c.asked->ownerOf(c.name), c.owner) << std::string(c.name.begin(), c.name.end());
    }
}

TEST_F(ObjViewerModel, TheTreeIsReadOnceWithTheFirstDrawingsScanChoice) {
    ObjViewer* viewer = viewerOf(u"M", {document(R"(<MODUL ID="M"><EDIT Name="x"/></MODUL>)")});
    EXPECT_EQ(viewer->root, nullptr);
    platform::Size size{};
    // This first drawing reads the tree with the scan switched off by the last argument. The EDIT
    // would mark x, so the empty uses at the end show that the later drawing with 1 neither reads
    // again nor adds the scan.
    drawObjects(viewer, &dc(), 0, 0, 1, size, 0);
    const ObjBox* first = viewer->root.get();
    drawClass(viewer, &dc(), 0, 0, 1, size, 1);
    EXPECT_EQ(viewer->root.get(), first);
    EXPECT_TRUE(first->elementUses.empty());
}

TEST_F(ObjViewerModel, ADeepModelIsReadWithoutRunningOutOfStack) {
    auto doc = std::make_unique<DiagramXmlElement>();
    doc->tag = u"#document";
    auto& model = *doc->children.emplace_back(std::make_unique<DiagramXmlElement>());
    model.tag = u"MODEL";
    auto& top = *model.children.emplace_back(std::make_unique<DiagramXmlElement>());
    top.tag = u"MODUL";
    top.attributes.emplace_back(u"ID", u"Deep");
    DiagramXmlElement* at = &top;
    // A reader that calls itself for each level would need a stack frame for each of these 200000
    // elements.
    for (int i = 0; i < 200000; ++i) {
        at = at->children.emplace_back(std::make_unique<DiagramXmlElement>()).get();
        at->tag = u"GROUP";
    }
    // The innermost GROUP becomes the ELEMENT, 200000 levels below the module. It still has to
    // appear as a line of the module, since the GROUP tags between them do not cut it off.
    at->tag = u"ELEMENT";
    at->attributes.emplace_back(u"Name", u"Bottom");
    ObjViewer* viewer = createObjViewer(&top, {doc.get()});
    drawn(viewer);
    ASSERT_EQ(viewer->root->elementLines.size(), 1u);
    EXPECT_EQ(viewer->root->elementLines[0].text, u"Bottom : ");
}

TEST_F(ObjViewerModel, AViewerThatIsGoneIsRefusedByEveryEntryPoint) {
    const DomElement* doc = document(R"(<MODUL ID="M"><ELEMENT Name="x"/></MODUL>)");
    EXPECT_EQ(isObjViewerNode(nullptr, modul(doc, u"M")), 0);
    EXPECT_EQ(getObjDepth(nullptr), 0);
    ObjViewer* kept = viewerOf(u"M", {doc});
    EXPECT_EQ(isObjViewerNode(kept, modul(doc, u"M")), 1);
    EXPECT_EQ(isObjViewerNode(kept, doc), 0);
    EXPECT_EQ(getObjDepth(kept), 0);
    drawn(kept, 2);

    // Takes a pointer that may lead to freed memory, so the entry points have to recognise it by
    // its value before reading through it. The destroyObjViewer at the end is part of the check:
    // destroying a viewer twice must do nothing.
    const auto refusedEverywhere = [&](ObjViewer* gone) {
        EXPECT_EQ(isObjViewerNode(gone, modul(doc, u"M")), 0);
        EXPECT_EQ(getObjDepth(gone), 0);
        // The -5 is a marker: a refused drawing has to leave the size untouched.
        platform::Size size{-5, -5};
        EXPECT_EQ(drawObjects(gone, &dc(), 0, 0, 1, size, 1), 0);
        EXPECT_EQ(drawClass(gone, &dc(), 0, 0, 1, size, 1), 0);
        EXPECT_EQ(size.cx, -5);
        std::vector<std::u16string> path;
        std::vector<std::u16string> users;
        std::vector<CodeRef> refs;
        const DomElement* node = nullptr;
        platform::Rect rect{};
        EXPECT_EQ(objectHitTest(gone, 5, 5, path, node, rect, 0, users, refs), 0);
        EXPECT_EQ(objectHitTestOnly(gone, 5, 5, node, rect), 0);
        EXPECT_TRUE(path.empty() && node == nullptr);
        destroyObjViewer(gone);
    };
    ObjViewer* destroyed = viewerOf(u"M", {doc});
    destroyObjViewer(destroyed);
    refusedEverywhere(destroyed);
    EXPECT_EQ(run_.library().objectViewers.size(), 1u);

    // SMCleanup ends the viewers that are left, so `kept` may be handed to the checks for gone
    // viewers only from here on.
    SMCleanup();
    EXPECT_TRUE(run_.library().objectViewers.empty());
    refusedEverywhere(kept);
    destroyObjViewer(nullptr);
}

} // namespace
