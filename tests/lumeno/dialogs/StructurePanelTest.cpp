/*
 * Checks the module tree panel and the surface choice it opens, without a real window. The fixture
 * builds a small module tree, and tests call fill before they open or select by tree number.
 * Opening a surface ends in the global openViews().create hook, which here only logs module name
 * and surface number. Where a module has several surfaces, the panel asks makeSelect for a dialog,
 * and a scripted one answers with the fixture's current pick.
 */
#include "lumeno/dialogs/CStrukturPanel.h"
#include "interfaces/PlugIn.h"
#include "lumeno/dialogs/CSurfaceSelect.h"
#include "lumeno/elements/ValueDialog.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "tests/support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The choice dialog with an operator who picks line `pick` or cancels.
class ScriptedSelect : public CSurfaceSelect {
public:
    // The counter is held by reference because makeSelect creates a new dialog for each request,
    // while the count has to outlive it in the fixture.
    ScriptedSelect(int pick, int& runs) : CSurfaceSelect("SurfSelect"), pick_(pick), runs_(runs) {}
    int doModal() override {
        ++runs_;
        // A negative pick stands for the operator cancelling.
        if (pick_ < 0) {
            return valuedialog::idCancel;
        }
        select(pick_);
        return valuedialog::idOk;
    }

private:
    int pick_;
    int& runs_;
};

class StructurePanel : public RunTest {
protected:
    StructurePanel() {
        setModeFlag(MODE_VISUALIZE);
        // Returning nullptr means that no view comes into being; the log entry, such as "One:5",
        // is all that remains of the call.
        openViews().create = [this](const char*, Modul* modul, const std::string& number, int16_t) {
            opened.push_back(modul->getName() + ":" + number);
            return nullptr;
        };
        // The lambda reads pick when a dialog is requested, so a test can change the answer
        // between two openSurface calls.
        panel.makeSelect = [this] { return std::make_unique<ScriptedSelect>(pick, selectRuns); };
    }
    // The hook is global and captures this fixture, so it must not stay set after the fixture is
    // gone.
    ~StructurePanel() override { openViews().create = nullptr; }

    // Modules get only a raw pointer to their definition; the vector keeps it alive. Its size
    // gives each definition a distinct name: D0, D1 and so on.
    ModulDef* definition(int16_t type) {
        definitions.push_back(std::make_unique<ModulDef>("D" + std::to_string(definitions.size()), u""));
        definitions.back()->setAttr("Type", platform::windows1252ToUtf16(std::to_string(type)));
        return definitions.back().get();
    }
    Modul* child(Modul& outer, const std::string& name, int16_t type = 0) {
        return outer.appendChild(std::make_unique<Modul>(name, u"", u"", &outer, definition(type)));
    }
    static void surface(Modul& m, const std::string& nr, std::u16string desc) {
        auto s = std::make_unique<Surface>(Surface::SURFACE_VIS);
        s->setAttr("Nr", platform::windows1252ToUtf16(nr));
        s->setAttr("Desc", desc);
        m.appendSurface(std::move(s));
    }
    std::vector<std::u16string> texts() const {
        std::vector<std::u16string> out;
        for (const CStrukturPanel::Item& item : panel.items()) {
            out.push_back(item.text);
        }
        return out;
    }

    // Must stay declared before root: members are initialised in this order, and root's
    // initialiser already calls definition(0), which appends here. Destruction runs the other way,
    // so the definitions also outlast the modules.
    std::vector<std::unique_ptr<ModulDef>> definitions;
    Modul root{"Root", u"", u"", nullptr, definition(0)};
    CStrukturPanel panel;
    std::vector<std::string> opened;
    int pick = 0;
    int selectRuns = 0;
};

} // namespace

TEST_F(StructurePanel, TreeLeavesOutPointersAndLiftsTypeThreeChildren) {
    Modul* pump = child(root, "Pump");
    child(*pump, "Motor");
    Modul* pointer = child(*pump, "Ptr");
    // The pointer mark sits on the instance, whereas Group below gets its 3 from the definition's
    // Type. The first drops the whole branch, the second only the module itself.
    pointer->smType = 3;
    child(*pointer, "BehindPointer");
    Modul* group = child(root, "Group", 3);
    child(*group, "Valve");
    child(root, "Tank");
    panel.fill(&root);
    EXPECT_EQ(texts(), (std::vector<std::u16string>{u"Root", u"Pump", u"Motor", u"Valve", u"Tank"}));
    const std::vector<CStrukturPanel::Item>& items = panel.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].number, static_cast<int32_t>(i));
    }
    // The lifted sub-module hangs where its parent would have.
    EXPECT_EQ(items[3].parent, 0);
    EXPECT_EQ(items[2].parent, 1);
    // A module that was left out has no tree number and gives -1.
    EXPECT_EQ(panel.treeNumber(group), -1);
    EXPECT_EQ(panel.treeNumber(pump), 1);
}

TEST_F(StructurePanel, OneSurfaceOpensAtOnceSeveralAreChosen) {
    Modul* one = child(root, "One");
    surface(*one, "5", u"only");
    Modul* several = child(root, "Several");
    surface(*several, "3", u"third $DM");
    surface(*several, "1", u"first");
    surface(*several, "2", u"second");
    panel.fill(&root);
    // Tree numbers count from the root at 0 in order of display, so 1 is One and 2 is Several.
    panel.openSurface(1);
    EXPECT_EQ(opened, std::vector<std::string>{"One:5"});
    EXPECT_EQ(selectRuns, 0);
    EXPECT_TRUE(panel.items()[1].expanded);

    pick = 1;
    panel.openSurface(2);
    EXPECT_EQ(selectRuns, 1);
    EXPECT_EQ(opened.back(), "Several:2");

    pick = -1;
    opened.clear();
    panel.openSurface(2);
    EXPECT_TRUE(opened.empty());
}

TEST_F(StructurePanel, WithoutSurfaceTheDebugModuleOpens) {
    Modul* plain = child(root, "Plain");
    plain->debugView = std::make_unique<Modul>("Plain_debug", plain);
    panel.fill(&root);
    panel.openSurface(1);
    // The debug module has no surface number of its own here, so it opens with "0".
    EXPECT_EQ(opened, std::vector<std::string>{"Plain_debug:0"});
}

TEST_F(StructurePanel, ActivatingAViewSelectsItsModuleWithImageTwo) {
    Modul* pump = child(root, "Pump");
    child(root, "Tank");
    panel.fill(&root);
    panel.selectModul(pump);
    const std::vector<CStrukturPanel::Item>& items = panel.items();
    EXPECT_TRUE(items[1].selected);
    EXPECT_EQ(items[1].image, CStrukturPanel::activeImage);
    EXPECT_FALSE(items[2].selected);
    EXPECT_EQ(items[2].image, 0);
}

TEST_F(StructurePanel, SurfaceChoiceSortsByNameBytewise) {
    int runs = 0;
    ScriptedSelect select(1, runs);
    select.addSurface("3", u"c");
    select.addSurface("1", u"a");
    select.addSurface("2", u"b");
    // Byte 0xE4 is 228 and has to sort behind "3", which is 51; compared as signed char it would
    // be negative and come first. The two entries named "2" keep the order in which they were
    // added.
    select.addSurface("\xE4", u"umlaut");
    select.addSurface("2", u"b again");
    EXPECT_EQ(select.lines(),
              (std::vector<std::u16string>{u"1: a", u"2: b", u"2: b again", u"3: c", u"\u00E4: umlaut"}));
    select.selectFirst();
    EXPECT_EQ(select.selectedName(), "1");
    select.select(1);
    EXPECT_EQ(select.selectedName(), "2");
    select.select(9);
    EXPECT_EQ(select.selectedName(), "");

    // A surface without a description is listed by its name alone, never as "101: ".
    ScriptedSelect undescribed(0, runs);
    undescribed.addSurface("101", u"");
    undescribed.addSurface("100", u"Pumpen");
    EXPECT_EQ(undescribed.lines(), (std::vector<std::u16string>{u"100: Pumpen", u"101"}));

    std::vector<SurfaceChoice::Entry> entries{{"B", u""}, {"A", u""}};
    ScriptedSelect chooser(0, runs);
    EXPECT_EQ(chooseSurface(&chooser, entries), "A");
    EXPECT_EQ(chooseSurface(nullptr, {{"Only", u""}}), "Only");
    EXPECT_EQ(chooseSurface(nullptr, entries), "");
}

TEST_F(StructurePanel, TreeViewExportsWithoutWindowDoNothing) {
    piOpenTreeView(true);
    EXPECT_FALSE(piTreeViewIsVisible());
    struct Window : CStrukturPanel::Window {
        void setTitle(const std::u16string& t) override { title = t; }
        void showNormal() override { ++shown; }
        void refresh() override {}
        std::u16string title;
        int shown = 0;
    };
    // The panel receives the window as a unique_ptr; this raw pointer only observes it.
    Window* made = nullptr;
    panel.makeWindow = [&made](CStrukturPanel&) {
        auto w = std::make_unique<Window>();
        made = w.get();
        return w;
    };
    // No fill is called here: opening with a root also builds the tree, and it installs the
    // modulActivated hook that closing takes away again.
    panel.open(true, &root);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(made->shown, 1);
    ASSERT_TRUE(openViews().modulActivated);
    openViews().modulActivated(&root);
    EXPECT_TRUE(panel.items()[0].selected);
    panel.open(false, &root);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(openViews().modulActivated);
}
