// The activity section of a module's documentation page, written through a recording writer and a
// diagram drawer that answers the sizes the test chooses.

#include "interfaces/DomElement.h"
#include "lumeno/export/ActivityDocOutput.h"
#include "lumeno/model/ActivityList.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/DocLanguage.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/StateMachineImport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Page text and element table text are gathered in one string each, while picture and table calls
// go into a single list in the order they arrive. One comparison of that list therefore checks the
// order across saves, insertions and table rows.
class RecordingWriter : public ActivityDocWriter {
public:
    void writeModulePage(std::string_view text) override { page += text; }
    void writeElementTable(std::string_view text) override { table += text; }
    // Null until makePicture has run, which is how a test gets a writer without a picture.
    platform::Dc* diagramPicture() override { return dc ? &*dc : nullptr; }
    bool savePicture(std::string_view name, int16_t width, int16_t height) override {
        // Recorded before the answer is given, so a refused save still shows up in the list and
        // can be told from a save that was not attempted.
        calls.push_back("save " + std::string(name) + " " + std::to_string(width) + "x" + std::to_string(height));
        return !refuseSaves;
    }
    void insertPicture(std::string_view name, int16_t width, int16_t height) override {
        calls.push_back("jpg " + std::string(name) + " " + std::to_string(width) + "x" + std::to_string(height));
    }
    void tableTitle(std::string_view title) override { calls.push_back("title " + std::string(title)); }
    void tableSection(std::string_view name, int rows) override {
        calls.push_back("section " + std::string(name) + " " + std::to_string(rows));
    }
    void tableEntry(std::string_view key, std::string_view text) override {
        calls.push_back("entry " + std::string(key) + " | " + std::string(text));
    }
    void tableEnd() override { calls.push_back("end"); }
    bool refuseSaves = false;

    // A picture to draw into; none makes the writer one without a picture.
    void makePicture() {
        // The old context goes before the bitmap it was built on is replaced. The new one does not
        // carry over a mapping set on the old one.
        dc.reset();
        picture = platform::Bitmap::create(64, 64).bitmap;
        dc.emplace(picture);
    }

    std::string page;
    std::string table;
    std::vector<std::string> calls;
    // Declared before the context, so that on destruction the context goes first and its bitmap
    // after it.
    platform::Bitmap picture;
    std::optional<platform::Dc> dc;
};

class SizedDrawer : public DiagramDocDrawer {
public:
    int build(const DomElement& element) override {
        // One asterisk for each character of the name: "Fill" leaves "****", an element without a
        // name leaves "*". The tests here look just at whether something was built.
        built.push_back(std::string(element.attribute(u"Name").value_or(u"?").size(), '*'));
        // A fixed handle that comes back at the start of each entry in draws, which shows that the
        // number from build was handed on to draw.
        return 7;
    }
    platform::Size draw(int handle, platform::Dc& dc) override {
        // Notes the mapping in force during the call, so a test can tell the measuring pass from
        // the scaled one. The size returned does not depend on that mapping.
        draws.push_back(std::to_string(handle) + " window " + std::to_string(dc.windowExt().cx) + " viewport " +
                        std::to_string(dc.viewportExt().cx));
        return size;
    }

    platform::Size size{400, 300};
    std::vector<std::string> built;
    std::vector<std::string> draws;
};

class ActivityDoc : public StateMachineImportTest {
protected:
    void document(const std::string& body) {
        importPump(body);
        writeAgain();
    }
    void writeAgain() {
        const ModulDef* def = findModulDef("PumpDef");
        // A failed assertion leaves just this helper, not the test that called it.
        ASSERT_NE(def, nullptr);
        // Each writing stands for an export of its own, whose picture names start afresh.
        writer.diagramPictureNames.clear();
        ActivityDocOutput out{&writer, &drawer, {}};
        def->writeActivityDoc(out);
    }

    RecordingWriter writer;
    SizedDrawer drawer;
};

std::string activity(const std::string& name, const std::string& nodes = "") {
    // The description holds escaped angle brackets, so a page that wrote them without escaping
    // them again would not match the expected text.
    return "<ACTIVITY Name=\"" + name + "\" TYP=\"PERM\" Desc=\"fills &lt;fast&gt;\">" + nodes + "</ACTIVITY>";
}

// One unnamed start that flows to one end, for tests that look at pictures and messages rather
// than at node tables.
constexpr const char* plainNodes = R"(<START><FLOW NewState="E"/></START><END Name="E"/>)";

TEST_F(ActivityDoc, ADefinitionWithoutActivitiesSaysSoOnTheElementTable) {
    // With a picture at hand, the empty call list below can come just from the missing activities.
    writer.makePicture();
    document("");
    EXPECT_EQ(writer.page, "<h3 class=\"newpage\"><br>" + getNumberedText(39) + ":</h3>\r\n\r\n");
    EXPECT_EQ(writer.table, getNumberedText(40) + "\r\n");
    EXPECT_TRUE(writer.calls.empty());
    EXPECT_TRUE(drawer.draws.empty());
}

TEST_F(ActivityDoc, WithoutAPictureNothingOfTheActivitiesIsWritten) {
    document("<ACTIVITYCHARTS>" + activity("Fill", plainNodes) + "</ACTIVITYCHARTS>");
    EXPECT_EQ(writer.page, "<h3 class=\"newpage\"><br>" + getNumberedText(39) + ":</h3>\r\n\r\n");
    EXPECT_TRUE(writer.calls.empty());
    // The missing picture is noticed before the drawer is asked to build the activity, so there is
    // no handle either.
    EXPECT_TRUE(drawer.built.empty());
}

// A large diagram is drawn again at the factor that fits it, with its white border of 10 pixels,
// into 2000 x 2000; the picture is cut to what the diagram covers and the border, and named by the
// definition and the activity.
TEST_F(ActivityDoc, PicturesAreFittedIntoTwoThousandPixels) {
    struct Case {
        platform::Size drawn;
        std::vector<std::string> draws;
        const char* saved;
    };
    // The longer side is mapped to 2000 - 2 * 10 = 1980 pixels. For 4000 x 1000 the short side
    // becomes 1000 * 1980 / 4000 = 495, and the borders make it 515. A diagram of 400 x 300 fits
    // as it is, so it is drawn once and saved as 420 x 320.
    const Case cases[] = {
        {{4000, 1000},
         {"7 window 1 viewport 1", "7 window 4000 viewport 1980"},
         "save ../doc2/jpg/PumpDef_Fill. 2000x515"},
        {{1000, 4000},
         {"7 window 1 viewport 1", "7 window 4000 viewport 1980"},
         "save ../doc2/jpg/PumpDef_Fill. 515x2000"},
        {{400, 300}, {"7 window 1 viewport 1"}, "save ../doc2/jpg/PumpDef_Fill. 420x320"},
    };
    importPump("<ACTIVITYCHARTS>" + activity("Fill", plainNodes) + "</ACTIVITYCHARTS>");
    for (const Case& c : cases) {
        // Emptied in each round, so the page compared after the loop is that of the last case
        // alone.
        writer.page.clear();
        writer.calls.clear();
        writer.makePicture();
        // A fresh drawer drops the draws of the round before, but also resets the size, which is
        // why the size is set afterwards.
        drawer = SizedDrawer();
        drawer.size = c.drawn;
        writeAgain();
        EXPECT_EQ(drawer.draws, c.draws) << c.saved;
        // Stops here if calls are missing, because the next lines read the first two entries.
        ASSERT_GE(writer.calls.size(), 2U);
        EXPECT_EQ(writer.calls[0], c.saved);
        // The 17 characters end with the blank after the name, so the size of the inserted picture
        // is not compared here.
        EXPECT_EQ(writer.calls[1].substr(0, 17), "jpg PumpDef_Fill ");
        // The mapping of the second drawing is not left behind.
        EXPECT_EQ(writer.dc->windowExt().cx, 1);
    }
    EXPECT_EQ(writer.page, "<h3 class=\"newpage\"><br>" + getNumberedText(39) + ":</h3>\r\n\r\n" +
                               getNumberedText(41) + ":\r\nFill<br><br><br><br><br><br>fills &lt;fast&gt;<br><br><br><br>");
}

// Only action, branch and start nodes get a table, listing their own code and flow children; a
// flow's target follows the dialog table's word in the documentation language, German here.
TEST_F(ActivityDoc, NodeTablesListCodeAndFlowsOfActionsBranchesAndStarts) {
    writer.makePicture();
    document("<ACTIVITYCHARTS>" +
             activity("Fill", R"(<START><FLOW NewState="Open"/></START>)"
                              R"(<ACTION Name="Open"><CODE Name="c1"><![CDATA[valve = 1;]]></CODE>)"
                              R"(<FLOW Name="f1" NewState="Check" Cond="$Level &gt; 90"><![CDATA[n++;]]></FLOW></ACTION>)"
                              R"(<BRANCH Name="Check"><FLOW Name="yes" NewState="End" Cond="1"/>)"
                              R"(<FLOW Name="no" NewState="Open" Cond="else"/></BRANCH>)"
                              R"(<END Name="End"><CODE Name="never"><![CDATA[x = 0;]]></CODE></END>)") +
             "</ACTIVITYCHARTS>");
    const std::string pre = "<pre style=\"font-family:Fixedsys,Courier; padding:10px;\">";
    // The whole list is compared, so order counts: the picture first, then the nodes as they stand
    // in the activity, with code before flows and the row count in each section line. The unnamed
    // start appears as "@Start", a flow without a name leaves its key empty before the line break,
    // and a flow's own code follows its condition. The code of the end node must not turn up.
    const std::vector<std::string> expected = {
        "save ../doc2/jpg/PumpDef_Fill. 420x320",
        "jpg PumpDef_Fill 420x320",
        "title __ACTIVITY__<tr><td colspan=3><b>START: @Start</b></td></tr>\r\n",
        "section FLOW 1",
        "entry <br> nach: Open | " + pre + "</pre><br>",
        "end",
        "title __ACTIVITY__<tr><td colspan=3><b>ACTION: Open</b></td></tr>\r\n",
        "section CODE 1",
        "entry c1 | valve = 1;",
        "section FLOW 1",
        "entry f1<br> nach: Check | " + pre + "$Level &gt; 90</pre><br>n++;",
        "end",
        "title __ACTIVITY__<tr><td colspan=3><b>BRANCH: Check</b></td></tr>\r\n",
        "section FLOW 2",
        "entry yes<br> nach: End | " + pre + "1</pre><br>",
        "entry no<br> nach: Open | " + pre + "else</pre><br>",
        "end",
    };
    EXPECT_EQ(writer.calls, expected);
}

// A picture's file name keeps letters, digits, "_" and "-" of the activity's name; whatever else
// would make a path of it is replaced, and the renaming is reported.
TEST_F(ActivityDoc, PictureNamesStayInThePictureFolder) {
    writer.makePicture();
    // Each character that is not kept becomes one underscore: "../x" gives three, which follow the
    // one after the definition's name, hence "PumpDef____x". The hyphen and underscore of the
    // second name stay.
    document("<ACTIVITYCHARTS>" + activity("../x", plainNodes) + activity("Fill-2_b", plainNodes) +
             activity("C:\\a b", plainNodes) + "</ACTIVITYCHARTS>");
    std::vector<std::string> saved;
    for (const std::string& call : writer.calls) {
        // Leaves out the node table calls, which do not matter here. A save carries the folder, an
        // insertion the bare name, and both must agree on the replaced name.
        if (call.starts_with("save ") || call.starts_with("jpg ")) {
            saved.push_back(call);
        }
    }
    EXPECT_EQ(saved, (std::vector<std::string>{
                         "save ../doc2/jpg/PumpDef____x. 420x320", "jpg PumpDef____x 420x320",
                         "save ../doc2/jpg/PumpDef_Fill-2_b. 420x320", "jpg PumpDef_Fill-2_b 420x320",
                         "save ../doc2/jpg/PumpDef_C__a_b. 420x320", "jpg PumpDef_C__a_b 420x320"}));
    const std::vector<std::string> messages = sentMessages();
    // Searches for a part of the text, so the wording around the names may change without breaking
    // the test.
    const auto mentions = [&](const std::string& text) {
        for (const std::string& m : messages) {
            if (m.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(mentions("(../x) saved as PumpDef____x"));
    EXPECT_TRUE(mentions("saved as PumpDef_C__a_b"));
    // A name that needed no replacement is not reported.
    EXPECT_FALSE(mentions("saved as PumpDef_Fill-2_b"));
}

// An activity that draws nothing, or whose picture cannot be written, is an error; the page then
// shows no picture.
TEST_F(ActivityDoc, APictureThatCannotBeMadeIsAnErrorAndNotShown) {
    // Filters the writer's list anew at each call, so it shows the state after the latest writing.
    const auto pictureCalls = [this] {
        std::vector<std::string> calls;
        for (const std::string& call : writer.calls) {
            if (call.starts_with("save ") || call.starts_with("jpg ")) {
                calls.push_back(call);
            }
        }
        return calls;
    };
    writer.makePicture();
    importPump("<ACTIVITYCHARTS>" + activity("Fill", plainNodes) + "</ACTIVITYCHARTS>");
    // Errors are counted from here, so any raised by the import do not disturb the numbers below.
    const int before = errHandler().getErrorCount();
    drawer.size = {0, 0};
    writeAgain();
    EXPECT_TRUE(pictureCalls().empty());
    EXPECT_EQ(errHandler().getErrorCount(), before + 1);

    // The size is good again, so the refused save is the one thing left to fail.
    drawer.size = {400, 300};
    writer.refuseSaves = true;
    writer.calls.clear();
    writeAgain();
    // The save was tried and refused, and no insertion followed it.
    EXPECT_EQ(pictureCalls(), (std::vector<std::string>{"save ../doc2/jpg/PumpDef_Fill. 420x320"}));
    EXPECT_EQ(errHandler().getErrorCount(), before + 2);
}

} // namespace
