// The diagram pictures of the debug view: a state machine's and an activity's diagram, fitted into
// a first window, zoomed in steps, and the states or the step that the elements name framed in red.

#include "lumeno/elements/Element.h"
#include "lumeno/import/DiagramXml.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/Activity.h"
#include "lumeno/views/VisActivity.h"
#include "lumeno/views/VisStatMach.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "stavio/Stavio.h"
#include "stavio/diagram/C_Tracker.h"
#include "support/PixelArt.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A state element whose value names the state the test chooses.
class StateElement : public Element {
public:
    explicit StateElement(std::string name) : Element(std::move(name), 2, std::make_unique<Assign>(22)) {}
    double getShownValue() override { return value; }
    double getValue() override { return value; }
    int getState() override { return 0; }
    std::string getValueSelText() override { return text; }

    // Each new text is a new value, as the controller's state numbers change with the state.
    void show(std::string state) {
        text = std::move(state);
        value += 1;
    }

    double value = 0;
    std::string text;
};

std::shared_ptr<const DomElement> diagramOf(const std::string& xml) {
    DiagramXmlText parsed = parseDiagramXml(xml, "machine.xml");
    EXPECT_FALSE(parsed.error.has_value());
    return std::shared_ptr<const DomElement>(std::move(parsed.root));
}

constexpr const char* pumpMachine = R"(<MACHINE Name="M">
  <STATE Name="Idle" x="20" y="40" xe="120" ye="100"/>
  <UNITSTATE Name="U" x="200" y="40" xe="500" ye="300">
    <STATE Name="U1" x="220" y="100" xe="300" ye="160"/>
    <STATE Name="U2" x="320" y="100" xe="400" ye="160"/>
  </UNITSTATE>
  <SUBMACHINE Name="S" SubName="T" x="20" y="200" xe="120" ye="260"/>
</MACHINE>)";

class StateMachinePictures : public RunTest {
protected:
    StateElement& add(const std::string& name) {
        return static_cast<StateElement&>(*pump.appendElement(std::make_unique<StateElement>(name)));
    }

    // The names of the nodes that the picture keeps as active, by machine.
    static std::map<std::string, std::string> current(const VisStatMach& picture) {
        std::map<std::string, std::string> names;
        for (const auto& [machine, node] : picture.currentNodes()) {
            names[machine] = platform::utf16ToUtf8(node->attribute(u"Name").value_or(u"?"));
        }
        return names;
    }

    // Whether the picture drawn now frames the node of that Name in red.
    bool framed(DiagramPicture& picture, const DomElement& node) {
        platform::Bitmap bitmap = pixelart::whiteBitmap(600, 400);
        platform::Dc dc(bitmap);
        picture.drawStatic(testView.on(dc));
        const C_Tracker* tracker = findTracker(picture.getHandle(), &node);
        if (!tracker) {
            ADD_FAILURE() << "no node";
            return false;
        }
        const platform::Rect r = tracker->rect;
        return (bitmap.pixel(r.left, (r.top + r.bottom) / 2) & 0xFFFFFFU) == 0xFF0000U;
    }

    static const DomElement& child(const DomElement& parent, const std::u16string& name) {
        for (std::size_t i = 0; i < parent.childCount(); ++i) {
            if (parent.child(i).attribute(u"Name") == name) {
                return parent.child(i);
            }
        }
        ADD_FAILURE() << "no child";
        return parent;
    }

    Modul root{"Root", nullptr};
    Modul& pump = *root.appendChild(std::make_unique<Modul>("Pump", &root));
};

TEST_F(StateMachinePictures, ZoomStepsStopAtTheirLimits) {
    VisStatMach picture(nullptr);
    std::vector<double> up;
    for (int i = 0; i < 8; ++i) {
        picture.zoomStepUp();
        up.push_back(picture.getZoom());
    }
    const std::vector<double> expectedUp = {150, 225, 337.5, 506.25, 759.375, 1139.0625, 1139.0625, 1139.0625};
    EXPECT_EQ(up, expectedUp);

    picture.setDiagramZoom(100.0);
    std::vector<long> down;
    for (int i = 0; i < 8; ++i) {
        picture.zoomStepDown();
        down.push_back(std::lround(picture.getZoom() * 100));
    }
    const std::vector<long> expectedDown = {6667, 4444, 2963, 1975, 1317, 878, 878, 878};
    EXPECT_EQ(down, expectedDown);
}

// A diagram larger than 800 x 600 is fitted into that; the extent follows the zoom.
TEST_F(StateMachinePictures, ALargeDiagramIsFittedIntoTheFirstWindow) {
    struct Case {
        const char* machine;
        double fit;
        platform::Size fitted;
    };
    // The extent reaches the rightmost node and 20 pixels (the title) below the lowest, and the 2
    // pixels that an active node's frame takes beyond both.
    const Case cases[] = {
        {R"(<MACHINE Name="Wide"><STATE Name="A" x="100" y="100" xe="1598" ye="578"/></MACHINE>)", 0.5, {800, 300}},
        {R"(<MACHINE Name="Small"><STATE Name="A" x="100" y="100" xe="398" ye="278"/></MACHINE>)", 1.0, {400, 300}},
    };
    for (const Case& c : cases) {
        VisStatMach picture(diagramOf(c.machine));
        picture.fitDiagram(nullptr);
        EXPECT_EQ(picture.getFitFactor(), c.fit) << c.machine;
        EXPECT_EQ(picture.getDiagramSize(), c.fitted) << c.machine;
        int16_t cx = 0;
        int16_t cy = 0;
        picture.getExtent(cx, cy);
        EXPECT_EQ(cx, c.fitted.cx);
        EXPECT_EQ(cy, c.fitted.cy);
        picture.setDiagramZoom(200.0);
        picture.getExtent(cx, cy);
        EXPECT_EQ(cx, c.fitted.cx / 2);
        EXPECT_EQ(cy, c.fitted.cy / 2);
    }
}

// The first state element names the machine's state; an active unit state's own element names its
// state; a sub-machine is active for its states' expanded names; a text that names nothing leaves
// nothing marked.
TEST_F(StateMachinePictures, TheStatesTheElementsNameAreFramedInRed) {
    const std::shared_ptr<const DomElement> machine = diagramOf(pumpMachine);
    StateElement& state = add("Stat_M");
    StateElement& old = add("OldStat_M_U");
    StateElement& unit = add("Stat_M_U");
    old.text = "U1";
    unit.text = "U2";
    VisStatMach picture(machine);
    picture.setActiveNode(&state, pump.getFirstElement());
    picture.setActiveNode(&unit, pump.getFirstElement());
    const DomElement& idle = child(*machine, u"Idle");
    const DomElement& u = child(*machine, u"U");
    const DomElement& u2 = child(u, u"U2");
    const DomElement& s = child(*machine, u"S");

    struct Step {
        const char* text;
        std::map<std::string, std::string> current;
        std::vector<const DomElement*> framed;
    };
    const Step steps[] = {
        {"Idle", {{"M", "Idle"}}, {&idle}},
        {"U", {{"M", "U"}, {"U", "U2"}}, {&u, &u2}},
        {"S_S1", {{"M", "S"}}, {&s}},
        {"S", {{"M", "S"}}, {&s}},
        {"Nothing", {}, {}},
    };
    for (const Step& step : steps) {
        state.show(step.text);
        picture.update(testView.input());
        EXPECT_EQ(current(picture), step.current) << step.text;
        for (const DomElement* node : {&idle, &u, &u2, &s}) {
            const bool wanted = std::find(step.framed.begin(), step.framed.end(), node) != step.framed.end();
            EXPECT_EQ(framed(picture, *node), wanted)
                << step.text << ": " << platform::utf16ToUtf8(node->attribute(u"Name").value_or(u"?"));
        }
    }
}

// The step element's value numbers the activity's nodes from 1 in model order; a value that
// numbers none leaves nothing framed.
TEST_F(StateMachinePictures, TheActivityStepTheElementNumbersIsFramed) {
    Activity activity;
    activity.name = "Fill";
    activity.document = diagramOf(R"(<ACTIVITY Name="Fill">
  <START x="20" y="40" xe="40" ye="60"><FLOW NewState="Open"/></START>
  <ACTION Name="Open" x="100" y="40" xe="200" ye="100"><FLOW NewState="End"/></ACTION>
  <END Name="End" x="300" y="40" xe="320" ye="60"/>
</ACTIVITY>)");
    const uint8_t kinds[] = {ActvObj::start, ActvObj::action, ActvObj::end};
    for (std::size_t i = 0; i < activity.document->childCount(); ++i) {
        auto node = std::make_unique<ActvObj>();
        node->kind = kinds[i];
        node->domNode = &activity.document->child(i);
        activity.addChild(std::move(node));
    }
    StateElement& step = add("Step");
    VisActivity picture(activity);
    picture.setStepElement(&step);
    const DomElement& open = activity.document->child(1);
    struct Case {
        double value;
        bool openFramed;
    };
    for (const Case c : {Case{2, true}, Case{9, false}, Case{2, true}, Case{0, false}}) {
        step.value = c.value;
        picture.update(testView.input());
        EXPECT_EQ(picture.nodeOfStep(c.value), c.openFramed ? &open : nullptr) << c.value;
        EXPECT_EQ(framed(picture, open), c.openFramed) << c.value;
    }
}

} // namespace
