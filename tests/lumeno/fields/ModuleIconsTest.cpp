/*
 * Tests the objects that show a surface of another module: icons, full views and signal icons. The
 * fixture builds a small module tree, and a test gives an object its module and name, calls bind
 * with the host module, and then draws, measures, clicks or exports it. Binding resolves an array
 * index in the name, and each drawing may then exchange the shown module for another instance.
 * Results are read from the object, from the view state shared by the calls of a test, from the
 * recorded messages and message boxes, and from the text and bytes of the code writers.
 */
#include "fundel/Fundel.h"
#include "interfaces/CLang.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/JavaExport.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/Element.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/surface/VisState.h"
#include "platform/Codec.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/VisActionsSupport.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using visobjtest::Canvas;
using visobjtest::hex;
using visobjtest::Layout;
using visobjtest::longBig;
using visobjtest::longLittle;
using visobjtest::shortBig;
using visobjtest::shortLittle;
using visobjtest::writerAfterTwoBlocks;
using visobjtest::writtenAfterTwoBlocks;

// An element whose value the test sets.
class ValueElement : public Element {
public:
    explicit ValueElement(std::string name) : Element(std::move(name), 4, std::make_unique<Assign>(int16_t{1})) {}
    // The index of a name like "Pump[$Sel]" is taken from this answer, so a test changes the
    // selected instance by assigning `value`, with no controller or refresh involved.
    double getValue() override { return value; }
    double value = 0.0;
};

// An object with a rectangle of the test's choice.
class Placed : public VisObj {
public:
    // The rectangle's order is left, top, right, bottom with y growing upwards, so {0, 10, 10, 0}
    // is ten units wide and ten high and its top is the larger y.
    Placed(platform::Rect rect, int clickable) : rect_(rect), clickable_(clickable) {}
    platform::Rect getRect(const ViewState&) override { return rect_; }
    int isClickable() override { return clickable_; }

private:
    platform::Rect rect_;
    int clickable_;
};

// Records what the windows are asked to do.
class FakeViews : public IconViewHost {
public:
    void openModulSurface(Modul* modul, std::string_view surfaceName) override {
        // The name is copied into a string because the view it arrives in need not outlive the
        // call.
        opened.push_back({modul, std::string(surfaceName)});
    }
    void showElementMenu(VisObj* object, platform::Point) override { elementMenus.push_back(object); }
    void showModulMenu(Modul* modul, platform::Point) override { modulMenus.push_back(modul); }
    void showModulInfo(Modul* modul) override { infos.push_back(modul); }
    // The null answers and empty bodies from here on only satisfy the interface; no test in this
    // file looks at those calls.
    IconViewHost* ownWindow(Modul*, std::string_view, int16_t) override { return nullptr; }
    IconViewHost* numberedWindow(Modul*, int16_t) override { return nullptr; }
    void openSignalView(Modul*, std::string_view) override {}
    void updateViews() override {}

    struct Opened {
        Modul* modul;
        std::string surface;
    };
    std::vector<Opened> opened;
    std::vector<VisObj*> elementMenus;
    std::vector<Modul*> modulMenus;
    std::vector<Modul*> infos;
};

// Gives the module a surface of the type and name with the objects.
Surface* addSurface(Modul& modul, int16_t type, const char16_t* name, std::vector<std::unique_ptr<VisObj>> objects) {
    // The module ends up owning the surface, and the surface its objects. The list passed in is
    // left with empty pointers, so a test that needs an object later takes a raw pointer
    // beforehand or walks the chain from getFirstVisObj.
    auto surface = std::make_unique<Surface>(type);
    surface->setAttr("Nr", name);
    for (auto& object : objects) {
        surface->appendVisObj(std::move(object));
    }
    return modul.appendSurface(std::move(surface));
}

std::vector<std::unique_ptr<VisObj>> objects(int count) {
    // Filler for surfaces that merely have to hold something: a surface without objects is treated
    // like a missing one, as the rectangle and left click tests show. The objects are not
    // clickable, so they never answer a hit.
    std::vector<std::unique_ptr<VisObj>> list;
    for (int i = 0; i < count; ++i) {
        list.push_back(std::make_unique<Placed>(platform::Rect{0, 10, 10, 0}, 0));
    }
    return list;
}

std::string logText() {
    // Binary mode keeps the "\r\n" line ends that the expected log lines contain. Lines may still
    // wait in the log's buffer, which is why the rectangle test flushes it before reading.
    std::ifstream in(FDgetLogFilePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after the last find, so overlapping finds count as well:
    // "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A host module "Host" under Root holding the array "Pump", "Pump2", "Pump3" (each with a filled
// icon and visualisation surface "0") and the element "Sel".
class ModuleIcons : public PlugInRunTest {
protected:
    void SetUp() override {
        // The text file has to exist before the CLang that reads it is made. Its Oeffne entry
        // supplies the word "Open" with which the tool tips expected further down begin.
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR28\r\n%s\r\n:Oeffne\r\nOpen\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
        host = root.appendChild(std::make_unique<Modul>("Host", &root));
        // The first instance bears the bare array name and the others their position counted from
        // one, so index 0 is "Pump", index 1 "Pump2" and index 2 "Pump3". The list `pumps` is in
        // index order, which lets a test write pumps[2] for "Pump[2]".
        for (const char* name : {"Pump", "Pump2", "Pump3"}) {
            Modul* pump = host->appendChild(std::make_unique<Modul>(name, host));
            pump->arraySize = 3;
            addSurface(*pump, Surface::SURFACE_ICON, u"0", objects(1));
            addSurface(*pump, Surface::SURFACE_VIS, u"0", objects(1));
            pumps.push_back(pump);
        }
        // The cast is sound because the element handed over on this line is a ValueElement; the
        // host module owns it from here on.
        selector = static_cast<ValueElement*>(host->appendElement(std::make_unique<ValueElement>("Sel")));
    }

    std::unique_ptr<VisIcon> boundIcon(const std::string& name) {
        auto icon = std::make_unique<VisIcon>();
        icon->setAttr("Name", name, false);
        icon->setOrigin("place/");
        // The module is looked up before bind, because bind examines the module the icon already
        // has and reports when there is none. The origin set above becomes the prefix of such a
        // report.
        icon->modul = host->findModulByPath(name);
        icon->bind(host);
        return icon;
    }

    Modul root{"Root", nullptr};
    Modul* host = nullptr;
    std::vector<Modul*> pumps;
    ValueElement* selector = nullptr;
};

// --- Construction and attributes ---------------------------------------------------------------------

TEST_F(ModuleIcons, ConstructorsSetTheDefaultsAndCopiesLeaveTheBindingOut) {
    // The three kinds differ in their default surface type: an icon shows the icon surface, a full
    // view the visualisation surface and a signal icon the signal icon surface, each named "0"
    // unless told otherwise.
    const VisIcon icon;
    const VisFull full;
    const VisSigIcon signal;
    EXPECT_EQ(icon.zoom, 100);
    EXPECT_EQ(icon.accessLevel, -1);
    EXPECT_EQ(icon.surfaceName, "0");
    EXPECT_EQ(icon.surfaceType, Surface::SURFACE_ICON);
    EXPECT_EQ(full.surfaceType, Surface::SURFACE_VIS);
    EXPECT_EQ(signal.surfaceType, Surface::SIGICON);
    EXPECT_EQ(icon.getType(), VisType::Icon);
    EXPECT_EQ(full.getType(), VisType::Full);
    EXPECT_EQ(signal.getType(), VisType::SigIcon);

    // A name of 200 characters is cut to 149 here, the same length at which the Name attribute
    // cuts it in a later test, so both ways of making an icon agree.
    const VisIcon made(std::string(200, 'n'), {3, 4}, 50, 90, {5, 6}, Surface::SURFACE_VIS, "7");
    EXPECT_EQ(made.name, std::string(149, 'n'));
    EXPECT_EQ(made.zoom, 50);
    EXPECT_EQ(made.rot, 90);
    EXPECT_EQ(made.namePos, (platform::Point{5, 6}));
    EXPECT_EQ(made.surfaceName, "7");

    VisIcon source;
    source.modul = pumps[1];
    source.tooltipId = 9;
    source.setOrigin("o/");
    source.setDid("12");
    // An empty binding is enough: the test only asks whether the copy has one. Since it has none,
    // a copy of an icon with an array index keeps the module shown at the moment of copying and
    // must be bound again before its index counts.
    source.indexBinding = std::make_unique<IconIndexBinding>();
    const VisIcon copy(source);
    EXPECT_EQ(copy.modul, pumps[1]);
    EXPECT_EQ(copy.tooltipId, 9);
    EXPECT_EQ(copy.getOrigin(), "o/");
    EXPECT_EQ(copy.getDid(), "12");
    EXPECT_EQ(copy.indexBinding, nullptr);
}

// Shows how far a number is read and which kinds complain about what follows it. Digits up to the
// first other character are stored even when a message is sent, and a text without leading digits
// gives 0.
TEST_F(ModuleIcons, AttributesAreReadWithTheTextsOfTheirKind) {
    struct Case {
        bool full;
        const char* name;
        const char* value;
        // A function instead of a member pointer, because some of the values lie inside the points
        // namePos and offset.
        std::function<int32_t(const VisIcon&)> field;
        int32_t stored;
        const char* message; // empty: none
    };
    const auto nameX = [](const VisIcon& i) { return i.namePos.x; };
    const auto nameY = [](const VisIcon& i) { return i.namePos.y; };
    const auto offX = [](const VisIcon& i) { return i.offset.x; };
    const auto offY = [](const VisIcon& i) { return i.offset.y; };
    const auto sizeX = [](const VisIcon& i) { return i.sizeX; };
    const auto sizeY = [](const VisIcon& i) { return i.sizeY; };
    const auto rot = [](const VisIcon& i) { return i.rot; };
    // Offsets are stored doubled, with the lowest bit marking a relative value: "10" becomes 20,
    // "10r" becomes 21, and "7q" becomes 14 with a message. Sizes and name positions are stored as
    // read. An icon leaves SizeX at 0 without a word, while a full view takes it.
    const Case cases[] = {
        {false, "PosNameX", "12", nameX, 12, ""},
        {false, "PosNameX", "12ab", nameX, 12, "VisIcon->PosNameX: only number"},
        {false, "PosNameY", "x", nameY, 0, "VisIcon->PosNameY: only number"},
        {false, "OffX", "10", offX, 20, ""},
        {false, "OffX", "10r", offX, 21, ""},
        {false, "OffX", "7q", offX, 14, "VisIcon->OffX: only number"},
        {false, "OffY", "-3z", offY, -6, "VisIcon->PossY: only number"},
        {false, "SizeX", "40", sizeX, 0, ""},
        {false, "Rot", "45x", rot, 45, ""},
        {true, "PosNameX", "?", nameX, 0, "VisFull->PosNameX: only number"},
        {true, "PosNameY", "4s", nameY, 4, ""},
        {true, "OffX", "a", offX, 0, "VisFull->OffX: only number"},
        {true, "OffY", "b", offY, 0, "VisFull->OffY: only number"},
        {true, "SizeX", "40", sizeX, 40, ""},
        {true, "SizeX", "40r", sizeX, 40, "VisFull->SizeX: only number"},
        {true, "SizeY", "9 9", sizeY, 9, "VisFull->SizeY: only number"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(std::string(c.full ? "FULL " : "ICON ") + c.name + "=" + c.value);
        std::unique_ptr<VisIcon> icon = c.full ? std::make_unique<VisFull>() : std::make_unique<VisIcon>();
        // The answer is 0 even for a value that draws a message, so a caller cannot tell a bad
        // number from the return value.
        EXPECT_EQ(icon->setAttr(c.name, c.value, false), 0);
        EXPECT_EQ(c.field(*icon), c.stored);
        visactionstest::expectReaderMessage(c.message);
    }
}

TEST_F(ModuleIcons, NamesAreCutAndSurfaceNamesKeptWithAWarningAboutBlanks) {
    struct Case {
        const char* value;
        bool warns;
    };
    // A blank at either end of the surface name warns, one in the middle does not. The name is
    // kept with its blanks in all four cases, so the warning repairs nothing.
    const Case cases[] = {{"0", false}, {" 0", true}, {"0 ", true}, {"1 2", false}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(std::string("\"") + c.value + "\"");
        VisIcon icon;
        icon.setAttr("SurfaceNr", c.value, false);
        // Eleven characters too many: the stored name ends at 149.
        icon.setAttr("Name", std::string(160, 'p'), false);
        EXPECT_EQ(icon.surfaceName, c.value);
        EXPECT_EQ(icon.name.size(), 149U);
        visactionstest::expectBlankSurfaceNameWarning(c.value, c.warns);
    }
}

TEST_F(ModuleIcons, TheFormatStringSetsTheAccessLevelAndReportsOtherOptions) {
    struct Case {
        const char* format;
        int16_t level;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"PL=5", 5, {}},
        {"  PL=12  ", 12, {}},
        {"PL=5 XY=1", 5, {"???\tSDL/|" + errHandler().formatMessage(86, "XY")}},
        {"PL=(5", -1, {"place/|" + errHandler().formatMessage(85, "VisIcon")}},
        {"QQ", -1, {"???\tSDL/|" + errHandler().formatMessage(86, "QQ")}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(c.format);
        VisIcon icon;
        icon.setOrigin("place/");
        icon.setAttr("FormatString", c.format, false);
        // Messages and level are compared after both setAttr and check, so the test does not fix
        // which of the two calls reads the text. The raw text itself stays in formatString even
        // when it is faulty.
        icon.check();
        EXPECT_EQ(icon.formatString, c.format);
        EXPECT_EQ(icon.accessLevel, c.level);
        EXPECT_EQ(sentMessages(), c.messages);
    }
    // A full view has no format string.
    VisFull full;
    full.setAttr("FormatString", "PL=5", false);
    EXPECT_EQ(full.accessLevel, -1);
    EXPECT_TRUE(full.formatString.empty());
}

// --- Copies and binding ------------------------------------------------------------------------------

TEST_F(ModuleIcons, CopiesAreBoundToTheModuleTheirNameGivesFromTheInstance) {
    // Of the modules in the tree, this one alone has a visualisation surface "5". The names "~"
    // and "$~" must therefore find it from the host by its surface, two levels down and without
    // its own name being given.
    Modul* inner = pumps[0]->appendChild(std::make_unique<Modul>("Inner", pumps[0]));
    addSurface(*inner, Surface::SURFACE_VIS, u"5", objects(1));
    struct Case {
        std::function<std::unique_ptr<VisIcon>()> make;
        const char* name;
        const char* surface;
        Modul* expected;
    };
    const auto icon = [] { return std::make_unique<VisIcon>(); };
    const auto full = [] { return std::make_unique<VisFull>(); };
    const auto signal = [] { return std::make_unique<VisSigIcon>(); };
    // An empty name means the instance itself for an icon, but no module for a signal icon.
    // "Pump[$Sel]" starts at the first instance, since the selector's value is still 0.
    const Case cases[] = {
        {icon, "", "0", host},          {icon, "Pump[2]", "0", pumps[2]}, {icon, "Pump[$Sel]", "0", pumps[0]},
        {full, "Pump2", "0", pumps[1]}, {full, "~", "5", inner},          {full, "$~", "5", inner},
        {signal, "", "0", nullptr},     {signal, "Pump3", "0", pumps[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VisIcon> source = c.make();
        source->name = c.name;
        source->surfaceName = c.surface;
        // The source never had its module set, so the one found in the copy can come only from the
        // name, resolved from the host.
        const std::unique_ptr<VisObj> copy = cloneVisObj(*source, host);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getType(), source->getType());
        EXPECT_EQ(static_cast<VisIcon&>(*copy).modul, c.expected);
    }
    EXPECT_TRUE(sentMessages().empty());
    EXPECT_TRUE(box.shown.empty());
}

// A name that leads nowhere is fatal when copying: the clone is null, a message box appears and
// quit code 1 is requested. Whoever calls cloneVisObj must therefore be ready for a null result.
TEST_F(ModuleIcons, ACopyWhoseModuleIsMissingEndsTheRunAndIsLeftOut) {
    struct Case {
        std::function<std::unique_ptr<VisIcon>()> make;
        std::string text;
    };
    const Case cases[] = {
        {[] { return std::make_unique<VisIcon>(); }, "Gate"},
        {[] { return std::make_unique<VisFull>(); }, "Gate Modul:"},
        {[] { return std::make_unique<VisSigIcon>(); }, "Gate Modul:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The box belongs to the fixture and collects over all cases, so it is emptied for the
        // exact comparison below.
        box.shown.clear();
        std::unique_ptr<VisIcon> source = c.make();
        source->name = "Gate";
        EXPECT_EQ(cloneVisObj(*source, host), nullptr);
        // Error texts are Windows-1252 while the box records UTF-16, so the expected text is
        // converted before the comparison.
        EXPECT_EQ(box.shown, std::vector<std::u16string>{platform::windows1252ToUtf16(errHandler().formatMessage(1, c.text))});
        EXPECT_EQ(requestedQuitCode(), 1);
        // The error handler's context path must read as it does outside any object, or later
        // messages would be reported under the place of the failed copy.
        EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
    }
}

TEST_F(ModuleIcons, AnArrayIndexSelectsTheInstanceNamedWithItsSuccessor) {
    struct Case {
        const char* name;
        bool bound;          // a binding exists after bind
        Modul* fixed;        // its constant instance
        const char* message; // empty: none; else the message number's text with the name
        int number;
    };
    // With three instances the indexes 0 to 2 select one: "Pump[2]" is Pump3. An index equal to
    // the array size, "Pump[3]", still gets a binding, but one without an instance; "Pump[4]" gets
    // none. Trailing letters and a missing bracket draw message 1, an unknown element draws
    // message 3.
    const Case cases[] = {
        {"Pump[0]", true, pumps[0], "", 0},
        {"Pump[2]", true, pumps[2], "", 0},
        {"Pump[3]", true, nullptr, "", 0},
        {"Pump[4]", false, nullptr, "Pump[4]", 1},
        {"Pump[1x]", false, nullptr, "Pump[1x]", 1},
        {"Pump[2", false, nullptr, "Pump[2", 1},
        {"Pump[$Gone]", false, nullptr, "Pump[$Gone]", 3},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(c.name);
        auto icon = std::make_unique<VisIcon>();
        icon->name = c.name;
        icon->setOrigin("place/");
        // Set by hand to the first instance, because bind reads the array's size from a module and
        // these names are not looked up here.
        icon->modul = pumps[0];
        icon->bind(host);
        // An assertion rather than an expectation: the lines below follow the pointer when a
        // binding is expected.
        ASSERT_EQ(icon->indexBinding != nullptr, c.bound);
        if (c.bound) {
            EXPECT_EQ(icon->indexBinding->fixedModule, c.fixed);
            EXPECT_EQ(icon->indexBinding->indexElement, nullptr);
        }
        const std::vector<std::string> lines = sentMessages();
        if (*c.message == '\0') {
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{"place/|" + errHandler().formatMessage(c.number, c.message)});
        }
    }
}

// The index is read again at each drawStatic and each update, so moving the element switches the
// shown module without another bind.
TEST_F(ModuleIcons, AnElementIndexFollowsTheElementsValueAtEachDrawing) {
    std::unique_ptr<VisIcon> icon = boundIcon("Pump[$Sel]");
    ASSERT_NE(icon->indexBinding, nullptr);
    EXPECT_EQ(icon->indexBinding->indexElement, selector);
    Canvas canvas;
    // The values go up and down again on purpose. After 2 the icon shows Pump3, and 1 must still
    // lead to Pump2, so the choice has to start from the array and not from the module shown last.
    for (const auto& [value, expected] :
         std::vector<std::pair<double, Modul*>>{{2.0, pumps[2]}, {1.0, pumps[1]}, {0.0, pumps[0]}, {2.0, pumps[2]}}) {
        selector->value = value;
        icon->drawStatic(testView.on(canvas.dc));
        EXPECT_EQ(icon->modul, expected) << value;
    }
    // No drawStatic comes between, which proves that update alone makes the switch.
    selector->value = 1.0;
    icon->update(testView.on(canvas.dc));
    EXPECT_EQ(icon->modul, pumps[1]);
    EXPECT_TRUE(box.shown.empty());
}

// A wrong index at run time leaves the last good module on show and does not end the program,
// unlike a missing module when copying.
TEST_F(ModuleIcons, AnIndexSelectingNoInstanceIsReportedOnceAndKeepsTheModule) {
    std::unique_ptr<VisIcon> icon = boundIcon("Pump[$Sel]");
    Canvas canvas;
    selector->value = 1.0;
    icon->drawStatic(testView.on(canvas.dc));
    ASSERT_EQ(icon->modul, pumps[1]);
    // Eight calls, two boxes. The value 5 is reported once although each round both draws and
    // updates, and it stays silent when it returns after 7, so remembering only the latest bad
    // value would not be enough.
    for (const double value : {5.0, 5.0, 7.0, 5.0}) {
        selector->value = value;
        icon->drawStatic(testView.on(canvas.dc));
        icon->update(testView.on(canvas.dc));
        EXPECT_EQ(icon->modul, pumps[1]);
    }
    EXPECT_EQ(box.shown, (std::vector<std::u16string>{u"VisIcon(Pump[$Sel]): Array-Index-Error (5)!!",
                                                      u"VisIcon(Pump[$Sel]): Array-Index-Error (7)!!"}));
    EXPECT_EQ(occurrences(logText(), "VisIcon(Pump[$Sel]): Array-Index-Error (5)!!\r\n"), 1U);
    EXPECT_EQ(requestedQuitCode(), std::nullopt);

    // A constant index past the last instance passes the bind and fails at the first drawing.
    auto fixed = std::make_unique<VisIcon>();
    fixed->name = "Pump[3]";
    fixed->modul = pumps[0];
    fixed->bind(host);
    ASSERT_NE(fixed->indexBinding, nullptr);
    fixed->drawStatic(testView.on(canvas.dc));
    fixed->drawStatic(testView.on(canvas.dc));
    EXPECT_EQ(fixed->modul, pumps[0]);
    // The number in brackets is 0 and not the constant 3. The second drawing adds nothing, which
    // makes three boxes with the two from above.
    EXPECT_EQ(box.shown.back(), u"VisIcon(Pump[3]): Array-Index-Error (0)!!");
    EXPECT_EQ(box.shown.size(), 3U);
    EXPECT_EQ(requestedQuitCode(), std::nullopt);
}

// Each added module lacks something different. Bare has an icon surface but no visualisation
// surface to open, which icons and full views both report with message 98. Shared has all three
// kinds of surface, so that what is reported about it comes from the module pointer alone.
TEST_F(ModuleIcons, BindingReportsWhatTheShownModuleLacks) {
    Modul* bare = host->appendChild(std::make_unique<Modul>("Bare", host));
    addSurface(*bare, Surface::SURFACE_ICON, u"0", objects(1));
    Modul* shared = host->appendChild(std::make_unique<Modul>("Shared", host));
    // This mark makes bind report message 207, and for a signal icon message 176 after it. The
    // list comparison fixes that order.
    shared->underModulPointer = 1;
    addSurface(*shared, Surface::SURFACE_ICON, u"0", objects(1));
    addSurface(*shared, Surface::SURFACE_VIS, u"0", objects(1));
    addSurface(*shared, Surface::SIGICON, u"0", objects(1));
    struct Case {
        std::function<std::unique_ptr<VisIcon>()> make;
        const char* name;
        Modul* modul;
        std::vector<std::string> messages;
    };
    const auto icon = [] { return std::make_unique<VisIcon>(); };
    const auto full = [] { return std::make_unique<VisFull>(); };
    const auto signal = [] { return std::make_unique<VisSigIcon>(); };
    const auto text = [](int number, const std::string& argument) {
        return "place/|" + errHandler().formatMessage(number, argument);
    };
    // A signal icon on Pump gets message 98 because the pumps have no signal icon surface. With no
    // module at all the message can name only the surface, hence "0" without a module name in the
    // last case.
    const Case cases[] = {
        {icon, "Pump", pumps[0], {}},
        {icon, "Bare", bare, {text(98, "Bare 0")}},
        {signal, "Pump", pumps[0], {text(98, "Pump 0")}},
        {signal, "Shared", shared, {text(207, "Shared"), text(176, "Shared")}},
        {icon, "Shared[1]", shared, {text(207, "Shared")}},
        {full, "Pump", pumps[0], {}},
        {full, "Bare", bare, {text(98, "Bare 0")}},
        {full, "Gate", nullptr, {text(98, "0")}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(c.name);
        std::unique_ptr<VisIcon> object = c.make();
        object->name = c.name;
        object->modul = c.modul;
        object->setOrigin("place/");
        object->bind(host);
        EXPECT_EQ(sentMessages(), c.messages);
    }
}

// --- Drawing -----------------------------------------------------------------------------------------

TEST_F(ModuleIcons, AnIconDrawsItsModulesIconSurfaceMovedByItsOffset) {
    Modul* shown = host->appendChild(std::make_unique<Modul>("Shown", u"Label", u"", host, nullptr));
    std::vector<std::unique_ptr<VisObj>> rect;
    // The rectangle spans x 10 to 30 and y -40 to -20. Moved by the offset 100, -50 it spans x 110
    // to 130 and y -90 to -70, and since pixel rows count downwards that is rows 70 to 90 with its
    // centre at 120, 80.
    rect.push_back(std::make_unique<VisRect>(10, -40, 20, 20, 1, 1, "RED"));
    addSurface(*shown, Surface::SURFACE_ICON, u"0", std::move(rect));
    const auto red = static_cast<platform::Color>(colorNameToRgb("RED"));
    struct Case {
        platform::Point namePos;
        bool labelled;
    };
    // A name position of 0, 0 means that no label is drawn, so the first case expects the
    // rectangle alone.
    for (const Case& c : {Case{{0, 0}, false}, Case{{0, -120}, true}}) {
        SCOPED_TRACE(c.labelled);
        Canvas canvas;
        VisIcon icon;
        icon.modul = shown;
        icon.offset = {100, -50};
        icon.namePos = c.namePos;
        icon.drawStatic(testView.on(canvas.dc));
        EXPECT_EQ(canvas.at(120, 80), red);
        // The centre the rectangle would have without the offset; red here would mean that it was
        // drawn unmoved.
        EXPECT_NE(canvas.at(20, 30), red);
        // Nothing but the moved rectangle and the label.
        int drawn = 0;
        int label = 0;
        for (int y = 0; y < canvas.bitmap.height(); ++y) {
            for (int x = 0; x < canvas.bitmap.width(); ++x) {
                if (canvas.at(x, y) == platform::rgb(255, 255, 255)) {
                    continue;
                }
                ++drawn;
                // Two pixels of margin on each side of the moved rectangle leave room for its
                // outline. Any other pixel that is not white counts as label.
                const bool inRect = x >= 108 && x <= 132 && y >= 68 && y <= 92;
                if (!inRect) {
                    ++label;
                    // The label stands at the name position moved by the offset, below its y.
                    EXPECT_GE(y, 155) << x << "," << y;
                    // The name's y of -120 and the offset of -50 add up to pixel row 170, which
                    // lies in the middle of the accepted band from 155 to 185.
                    EXPECT_LE(y, 185) << x << "," << y;
                }
            }
        }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(label > 0, c.labelled);
        // The drawn module and surface are those of the host again.
        EXPECT_EQ(testView.state.modul, nullptr);
        EXPECT_EQ(testView.state.surface, nullptr);
    }

    // Without a module nothing is drawn.
    Canvas empty;
    VisIcon unbound;
    unbound.drawStatic(testView.on(empty.dc));
    EXPECT_TRUE(empty.allWhite());
}

// The surface "7" holds a full view of surface "7". Every call below would run without end if the
// view entered itself again, so reaching the end of the test is part of the check.
TEST_F(ModuleIcons, AFullViewShowingItsOwnSurfaceNeverRecurses) {
    auto view = std::make_unique<VisFull>();
    view->name = "~";
    view->surfaceName = "7";
    view->setOrigin("place/");
    // Taken before the view is moved into the chain; the surface owns it afterwards, and the
    // pointer stays valid as long as the module keeps the surface.
    VisFull* full = view.get();
    std::vector<std::unique_ptr<VisObj>> chain;
    chain.push_back(std::make_unique<Placed>(platform::Rect{0, 10, 10, 0}, 1));
    chain.push_back(std::move(view));
    Surface* surface = addSurface(*host, Surface::SURFACE_VIS, u"7", std::move(chain));
    full->bind(host);
    EXPECT_EQ(full->modul, host);
    // Asked of the first object, yet the message comes from the second, so the check passes along
    // the chain.
    surface->getFirstVisObj()->checkSurfaceKind(surface);
    EXPECT_EQ(sentMessages(), std::vector<std::string>{"place/|FULL: full recursion (7) "});

    Canvas canvas;
    full->drawStatic(testView.on(canvas.dc));
    full->update(testView.on(canvas.dc));
    full->drawDynamic(testView.on(canvas.dc));
    // The view counts itself and adds nothing for the surface it is already on. Likewise its
    // rectangle is that of the other object alone, with nothing from itself.
    EXPECT_EQ(full->countObjects(), 1);
    EXPECT_EQ(full->countBarFields(), 0);
    EXPECT_EQ(full->getRect(testView.state), (platform::Rect{0, 10, 10, 0}));
    VisObj* hit = nullptr;
    EXPECT_TRUE(full->hitTest(testView.state, 5, 5, hit));
    FakeViews views;
    // The view state belongs to the fixture and `views` to this test, so the pointer is taken back
    // below before `views` goes out of scope.
    testView.state.iconViews = &views;
    full->addTooltip(testView.state, 0, 0);
    testView.state.iconViews = nullptr;
}

// --- Rectangles, hits and access ---------------------------------------------------------------------

TEST_F(ModuleIcons, TheRectangleIsThatOfTheShownSurfaceMovedByTheOffset) {
    Modul* shown = host->appendChild(std::make_unique<Modul>("Shown", host));
    std::vector<std::unique_ptr<VisObj>> chain;
    chain.push_back(std::make_unique<Placed>(platform::Rect{0, 20, 10, 5}, 0));
    chain.push_back(std::make_unique<Placed>(platform::Rect{-5, 8, 30, -2}, 0));
    addSurface(*shown, Surface::SURFACE_ICON, u"0", std::move(chain));
    Modul* empty = host->appendChild(std::make_unique<Modul>("Empty", host));
    struct Case {
        Modul* modul;
        platform::Rect rect;
        const char* log;
    };
    // The two objects together span {-5, 20, 30, -2}: smallest left, largest top, largest right,
    // smallest bottom. Adding 100 and 50 gives {95, 70, 130, 48}. Without objects or without a
    // module the result is an empty rectangle at the offset, and the log says why.
    const Case cases[] = {
        {shown, {95, 70, 130, 48}, ""},
        {empty, {100, 50, 100, 50}, "Kein oder leere Surface_Icon in Modul Empty \r\n"},
        {nullptr, {100, 50, 100, 50}, "Kein Modul in VisIcon\n"},
    };
    for (const Case& c : cases) {
        VisIcon icon;
        icon.modul = c.modul;
        icon.offset = {100, 50};
        EXPECT_EQ(icon.getRect(testView.state), c.rect);
        if (*c.log != '\0') {
            FDflushLogFileBuffer();
            EXPECT_NE(logText().find(c.log), std::string::npos) << c.log;
        }
    }
}

TEST_F(ModuleIcons, AHitFindsTheFirstClickableObjectAndKeepsItAsLastClicked) {
    Modul* shown = host->appendChild(std::make_unique<Modul>("Shown", host));
    std::vector<std::unique_ptr<VisObj>> chain;
    chain.push_back(std::make_unique<Placed>(platform::Rect{0, 20, 20, 0}, 0));
    chain.push_back(std::make_unique<Placed>(platform::Rect{10, 20, 30, 0}, 1));
    chain.push_back(std::make_unique<Placed>(platform::Rect{10, 20, 40, 0}, 1));
    Surface* surface = addSurface(*shown, Surface::SURFACE_ICON, u"0", std::move(chain));
    VisObj* second = surface->getFirstVisObj()->getNext();
    struct Case {
        int16_t x, y;
        VisObj* found;
    };
    // The borders belong to an object: 10, 0 and 30, 20 are corners of the second one. Where the
    // second and third overlap, the earlier in the chain wins, and 35, 10 reaches the third alone.
    // At 5, 5 lies only the first, which is not clickable.
    const Case cases[] = {
        {5, 5, nullptr}, {10, 0, second}, {30, 20, second}, {35, 10, second->getNext()}, {41, 10, nullptr}};
    VisIcon icon;
    icon.modul = shown;
    for (const Case& c : cases) {
        // A non-null start value makes sure that a miss really writes null instead of leaving the
        // caller's pointer as it was.
        VisObj* found = reinterpret_cast<VisObj*>(1);
        EXPECT_EQ(icon.hitTest(testView.state, c.x, c.y, found), c.found != nullptr) << c.x << "," << c.y;
        EXPECT_EQ(found, c.found);
        // The hit is remembered in the view state under the shown module, and a miss overwrites it
        // with null, so an old click cannot linger.
        EXPECT_EQ(testView.state.clickedObjects[shown], c.found);
    }

    // The module of an icon clicked inside the shown surface is the module of the click.
    auto inner = std::make_unique<VisIcon>();
    inner->modul = pumps[2];
    // The map holds plain pointers and owns nothing; the entry is replaced further down while
    // `inner` still lives.
    testView.state.clickedObjects[shown] = inner.get();
    EXPECT_EQ(icon.clickedModul(testView.state), pumps[2]);
    EXPECT_EQ(icon.getModul(), shown) << "no view: the icon's own module";
    ViewState other;
    EXPECT_EQ(icon.clickedModul(other), shown) << "a click in one view leaves the other alone";
    // The last click is now on an object that is no icon, so the click belongs to the shown module
    // again.
    testView.state.clickedObjects[shown] = second;
    EXPECT_EQ(icon.clickedModul(testView.state), shown);
}

TEST_F(ModuleIcons, TheAccessLevelMustReachTheIcons) {
    struct Case {
        int16_t needed;
        int16_t reached;
        int answer;
    };
    // A needed level of -1 asks for nothing. Otherwise the reached level must be at least the
    // needed one: 5 suffices for 5, 4 does not, and only that refusal shows a message box.
    const Case cases[] = {{-1, 0, 1}, {5, 5, 1}, {5, 7, 1}, {5, 4, 0}};
    for (const Case& c : cases) {
        box.shown.clear();
        VisIcon icon;
        icon.accessLevel = c.needed;
        elementState().accessLevel = c.reached;
        EXPECT_EQ(icon.checkAccessLevel(), c.answer) << c.needed << " " << c.reached;
        EXPECT_EQ(box.shown.size(), c.answer == 0 ? 1U : 0U);
    }
}

// --- Counts ------------------------------------------------------------------------------------------

TEST_F(ModuleIcons, CountsAddTheShownControllerSurface) {
    Modul* shown = host->appendChild(std::make_unique<Modul>("Shown", host));
    addSurface(*shown, Surface::SURFACE_CTR, u"0", objects(4));
    struct Case {
        Modul* modul;
        const char* surface;
        int16_t count;
    };
    // The object itself counts one, and the four objects of the controller surface make five. With
    // a surface name that does not exist, or without a module, only the one remains.
    const Case cases[] = {{shown, "0", 5}, {shown, "1", 1}, {nullptr, "0", 1}};
    for (const Case& c : cases) {
        VisIcon icon;
        icon.modul = c.modul;
        icon.surfaceName = c.surface;
        EXPECT_EQ(icon.countObjects(), c.count) << c.surface;
        EXPECT_EQ(icon.countMenuItems(3), 0);
    }
    // The next objects count too.
    VisFull full;
    full.modul = shown;
    // The full view is pointed at the controller surface here. Its sum is one for itself, four on
    // the surface and one for the next object in the chain: 6.
    full.surfaceType = Surface::SURFACE_CTR;
    full.setNext(std::make_unique<Placed>(platform::Rect{}, 0));
    EXPECT_EQ(full.countObjects(), 6);
}

TEST_F(ModuleIcons, AnIconFindsADisplayOnTheSurfaceItShows) {
    // Stands for an embedded display object.
    class Display : public VisObj {
    public:
        VisObj* findDisplay() override { return this; }
    };
    // Stands for a later icon that found a display.
    class Finder : public VisObj {
    public:
        VisObj* findIconDisplay() override { return this; }
    };
    Modul* shown = host->appendChild(std::make_unique<Modul>("Shown", host));
    std::vector<std::unique_ptr<VisObj>> chain;
    chain.push_back(std::make_unique<Placed>(platform::Rect{}, 0));
    // Placed second so that the search has to pass an object that is no display.
    chain.push_back(std::make_unique<Display>());
    Surface* surface = addSurface(*shown, Surface::SURFACE_ICON, u"0", std::move(chain));
    VisObj* display = surface->getFirstVisObj()->getNext();

    VisIcon icon;
    icon.modul = shown;
    EXPECT_EQ(icon.findIconDisplay(), display);
    // Otherwise the rest of the chain answers; without a module it is not asked.
    icon.surfaceName = "1";
    // The surface "1" does not exist, so the icon finds nothing itself and the answer must come
    // from the object after it.
    icon.setNext(std::make_unique<Finder>());
    EXPECT_EQ(icon.findIconDisplay(), icon.getNext());
    icon.modul = nullptr;
    EXPECT_EQ(icon.findIconDisplay(), nullptr);
}

// Follows an offset from its text to its final value: "10" is stored as 20 and halved to 10, while
// "4r" is stored as 9, whose odd bit makes it relative, and becomes 4 plus the last y of 3, that
// is 7. The name position was never doubled and must stay as it is.
TEST_F(ModuleIcons, OnlyTheOffsetIsDecoded) {
    VisFull full;
    full.setAttr("OffX", "10", false);
    full.setAttr("OffY", "4r", false);
    full.setAttr("PosNameX", "6", false);
    full.setAttr("PosNameY", "8", false);
    // The reference for relative values has to be set before halveCoordinates runs, since the
    // result is computed from it there.
    visState().lastY = 3;
    full.halveCoordinates();
    EXPECT_EQ(full.offset, (platform::Point{10, 7}));
    EXPECT_EQ(full.namePos, (platform::Point{6, 8}));
}

// --- Target records ----------------------------------------------------------------------------------

TEST_F(ModuleIcons, AFullViewWritesItsRecordAndLineInBothWidthsAndOrders) {
    struct Case {
        Layout layout;
        const char* bytes;
    };
    // The name position 3, -4 shows the byte order best: 03 00 fc ff in little endian, 00 03 ff fc
    // in big endian. Positions, offset and size (28 and 1e for 40 and 30) take two bytes in all
    // four layouts; the long ones grow elsewhere in the record.
    const Case cases[] = {
        {shortLittle, "02 00 0e 00 00 00 03 00 fc ff 05 00 06 00 00 00 28 00 1e 00 00 00"},
        {shortBig, "00 02 00 0e 00 00 00 03 ff fc 00 05 00 06 00 00 00 28 00 1e 00 00"},
        {longLittle, "02 00 00 00 0e 00 00 00 00 00 00 00 03 00 fc ff 05 00 06 00 00 00 28 00 1e 00 00 00 00 00 00 00"},
        {longBig, "00 00 00 02 00 0e 00 00 00 00 00 00 00 03 ff fc 00 05 00 06 00 00 00 28 00 1e 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(c.layout);
        writer->setModulPath("Root_M");
        writer->setCurrentModul(host, host && host->virt != 0);
        // Objects are linked backwards by name. The line written below refers to this predecessor,
        // and afterwards the writer must hold "&Root_M_0" so that the next object can refer to
        // this one.
        writer->lastVisObjName = "&Root_M_3";
        VisFull full;
        full.modul = pumps[1];
        full.name = "Pump2";
        full.namePos = {3, -4};
        full.offset = {5, 6};
        full.sizeX = 40;
        full.sizeY = 30;
        full.emitC(writer.get());
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), c.bytes);
        // Writing the view registers one value case with the host module. Its number goes into the
        // line, and its text must take the address of the shown module under its C name.
        ASSERT_EQ(host->valueCases.size(), 1U);
        const int valueCase = host->valueCases.begin()->first;
        EXPECT_NE(host->valueCases.begin()->second.find("&" + pumps[1]->getCName()), std::string::npos);
        // Two 4-byte blocks stand before the record.
        const int32_t block = 4;
        EXPECT_EQ(
            writer->visCode(),
            "CVisFull QL_MRAM Root_M_0 = {{VTYPE_FULL, (CVisObj QL_MROM*)&Root_M_3}, KSML_BIN_DATA(DVisFull, " +
                std::to_string(block) + "), " + std::to_string(valueCase) +
                ", 0, NULL, 0\r\n#ifdef QL_PROPFONT\r\n\t\t\t\t\t\t, 0\r\n#endif // QL_PROPFONT\r\n\t\t\t\t};\r\n");
        EXPECT_EQ(writer->lastVisObjName, "&Root_M_0");

        // The table pass numbers objects and cases as the first.
        full.emitCTable(writer.get());
        // The first pass took object number 0 and the table pass the next one, so 2 follows. The
        // value case is found again and not added a second time, or the numbers of the two passes
        // would drift apart.
        EXPECT_EQ(writer->nextVisObjNumber(), 2);
        EXPECT_EQ(host->valueCases.size(), 1U);
        // The host outlives the loop round while the writer does not. Cases left behind would
        // upset the count of one and the look at the first entry in the next layout.
        host->valueCases.clear();
        host->valueCaseCodes.clear();
        host->cText.clear();
    }
}

TEST_F(ModuleIcons, AModuleBehindAModulePointerIsNamedByItsPackedNumber) {
    struct Case {
        uint8_t bank;
        const char* expression;
    };
    // The hexadecimal digits show the parts: the access number 2 is the second digit and the table
    // number 3 the next two. The first digit follows the bank setting, 5 for 5 and f for 255.
    const Case cases[] = {{255, "0xf2030001"}, {5, "0x52030001"}};
    for (const Case& c : cases) {
        systemSettings().arrayBitMask = c.bank;
        std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
        writer->setCurrentModul(host, host && host->virt != 0);
        // With this mark the value case names the module by a number instead of by the address of
        // its C name, which the test before this one expects.
        pumps[1]->underModulPointer = 1;
        pumps[1]->accessNumber = 2;
        pumps[1]->elementTableNumber = 3;
        VisFull full;
        full.modul = pumps[1];
        full.name = "Pump[1]";
        full.emitC(writer.get());
        ASSERT_EQ(host->valueCases.size(), 1U);
        EXPECT_NE(host->valueCases.begin()->second.find(c.expression), std::string::npos)
            << host->valueCases.begin()->second;
        host->valueCases.clear();
        host->valueCaseCodes.clear();
    }
}

// Two reduced forms. Without a module the line ends after the surface number and the NULL, and
// with no object before it the link is NULL too.
TEST_F(ModuleIcons, AFullViewWithoutModuleOrInsideAPictureWritesLess) {
    std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    writer->setModulPath("Root_M");
    writer->setCurrentModul(host, host && host->virt != 0);
    VisFull unbound;
    unbound.surfaceName = "9";
    unbound.emitC(writer.get());
    EXPECT_EQ(writer->visCode(), "CVisFull QL_MRAM Root_M_0 = {{VTYPE_FULL, (CVisObj QL_MROM*)NULL}, "
                                 "KSML_BIN_DATA(DVisFull, 4), " +
                                     std::to_string(host->valueCases.begin()->first) + ", 9, NULL, };\r\n");

    std::unique_ptr<CodeWriter> inner = writerAfterTwoBlocks(shortLittle);
    // From here on the writer is inside a picture: the view still writes its binary record, 22
    // bytes after the two blocks of 4, but no C line of its own.
    inner->pushDataRef();
    VisFull nested;
    nested.modul = pumps[0];
    nested.emitC(inner.get());
    EXPECT_TRUE(inner->visCode().empty());
    EXPECT_EQ(inner->ctrBinData().bytes().size(), 8U + 22U);
}

// A target that limits its data sections gets each full view's line in a section bracket.
TEST_F(ModuleIcons, WithASectionSizeAFullViewsLineIsBracketed) {
    CodeWriter::Format format;
    // A size above zero switches the brackets on; the writers of the tests above leave it unset
    // and get the bare line.
    format.dataSegmentSize = 100;
    CodeWriter writer(format);
    writer.setModulPath("Root_M");
    writer.setCurrentModul(host, host && host->virt != 0);
    VisFull unbound;
    unbound.surfaceName = "9";
    unbound.emitC(&writer);
    const std::string& code = writer.visCode();
    // Start and end are checked separately, since the line between them is already compared in
    // full by the test above.
    EXPECT_TRUE(code.starts_with("\r\n#ifdef ___CTR___\r\n#PRAGMAIDATA(1)\r\n#endif\r\nCVisFull QL_MRAM Root_M_0")) << code;
    EXPECT_TRUE(code.ends_with("};\r\n\r\n#ifdef ___CTR___\r\n#PRAGMAIDATAEND\r\n#endif\r\n")) << code;
}

// --- Java --------------------------------------------------------------------------------------------

class IconJava : public visobjtest::RecordingJava {
public:
    void addIcon(std::string_view name, std::string_view arguments) override {
        // Name and arguments are joined into one text, so the order of the arguments is part of
        // the comparison.
        entries.push_back("icon " + std::string(name) + " " + std::string(arguments));
    }
};

TEST_F(ModuleIcons, TheJavaEntryNamesTheIconAndItsSurfaces) {
    Modul* shown = host->appendChild(std::make_unique<Modul>("Shown", u"", u"Info", host, nullptr));
    std::vector<std::unique_ptr<VisObj>> icon;
    icon.push_back(std::make_unique<Placed>(platform::Rect{0, 10, 10, 0}, 0));
    addSurface(*shown, Surface::SURFACE_ICON, u"0", std::move(icon));
    std::vector<std::unique_ptr<VisObj>> window;
    // This window is 30 wide and 15 high, from 10 down to -5. The entry carries it as 50 and 55,
    // so 20 is added to the width and 40 to the height.
    window.push_back(std::make_unique<Placed>(platform::Rect{0, 10, 30, -5}, 0));
    addSurface(*shown, Surface::SURFACE_VIS, u"0", std::move(window));
    IconJava java;
    // The exporter's offset counts for the name: 1 + 10 + 4 gives 15, written as 13, and 2 + 20 +
    // 5 gives 27, written as -34. The icon's rectangle uses the icon's own offset alone and comes
    // out as 10, -30 with a size of 10 by 10.
    java.offsetX = 1;
    java.offsetY = 2;
    VisIcon entry;
    entry.modul = shown;
    entry.offset = {10, 20};
    entry.namePos = {4, 5};
    entry.emitJava(&java);
    // Neither surface's object exported anything: the icon names no object for them.
    EXPECT_EQ(java.entries,
              std::vector<std::string>{"icon v_1 v_1, null, null, 10, -30, 10, 10, null, 50, 55, \"Info\", 13, -34"});
    // The export may move the offset while it visits the surfaces but has to put it back, or the
    // following objects would be shifted.
    EXPECT_EQ(java.offsetX, 1);
    EXPECT_EQ(java.offsetY, 2);

    VisIcon unbound;
    unbound.emitJava(&java);
    // The first icon is named as predecessor. Without a module the rectangle and window are zero
    // and the text is empty, and the name position follows from the exporter's offset alone.
    EXPECT_EQ(java.entries.back(), "icon v_2 v_2, v_1, null, 0, 0, 0, 0, null, 0, 0, \"\", -1, -9");
}

// --- Tool tips and clicks ----------------------------------------------------------------------------

TEST_F(ModuleIcons, EachIconKeepsOneToolInItsViewsList) {
    struct Case {
        std::u16string info;
        std::u16string text;
    };
    // The text is cut at 1000 characters including the "Open " in front, so 995 of the 1200
    // remain.
    const Case cases[] = {{u"Pump unit", u"Open Pump unit"},
                          {u"", u"Open Pump"},  // a module without a description is named
                          {std::u16string(1200, u'x'), u"Open " + std::u16string(995, u'x')}};
    // The counter is raised before it is used: starting from 4, the first tool gets 5.
    elemFieldState().nextToolId = 4;
    int32_t expectedId = 4;
    for (const Case& c : cases) {
        pumps[0]->setInfo(c.info);
        VisIcon icon;
        icon.modul = pumps[0];
        icon.offset = {10, 0};
        icon.addTooltip(testView.state, 5, 100);
        EXPECT_EQ(icon.tooltipId, ++expectedId);
        const ViewToolTips::Tool* tool = testView.state.toolTips.find(icon.tooltipId);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->text, c.text);
        // The shown rectangle {0, 10, 10, 0} is moved by the icon's 10 and the call's 5 to x 15 to
        // 25. Its y is subtracted from 100, because tool rectangles count downwards: 90 to 100.
        EXPECT_EQ(tool->rect, (platform::Rect{15, 90, 25, 100}));

        // Later calls change the same tool.
        pumps[0]->setInfo(u"Changed");
        icon.offset = {20, 0};
        icon.addTooltip(testView.state, 5, 100);
        EXPECT_EQ(icon.tooltipId, expectedId);
        EXPECT_EQ(testView.state.toolTips.find(icon.tooltipId)->text, u"Open Changed");
        EXPECT_EQ(testView.state.toolTips.find(icon.tooltipId)->rect, (platform::Rect{25, 90, 35, 100}));
        // Forgets the number but leaves the tool in the view's list, which is why three tools are
        // counted after the loop.
        icon.resetState();
        EXPECT_EQ(icon.tooltipId, 0);
    }
    EXPECT_EQ(testView.state.toolTips.tools().size(), 3U);
    EXPECT_EQ(elemFieldState().nextToolId, expectedId);

    // A full view hands the call to the objects it shows, shifted by its offset.
    auto shownIcon = std::make_unique<VisIcon>();
    // The icon stands on a visualisation surface of the same module whose icon surface it shows.
    // Those are different surfaces, so this is no recursion.
    shownIcon->modul = pumps[1];
    VisIcon* placed = shownIcon.get();
    std::vector<std::unique_ptr<VisObj>> chain;
    chain.push_back(std::move(shownIcon));
    addSurface(*pumps[1], Surface::SURFACE_VIS, u"4", std::move(chain));
    VisFull full;
    full.modul = pumps[1];
    full.surfaceName = "4";
    full.offset = {30, 40};
    placed->surfaceName = "0";
    full.addTooltip(testView.state, 5, 100);
    EXPECT_EQ(full.tooltipId, 0);
    ASSERT_NE(testView.state.toolTips.find(placed->tooltipId), nullptr);
    // Both offsets add up: x is 5 + 30 and the lower edge is 100 - 40, giving 35 to 45 and 50 to
    // 60. The full view itself gets no tool, as its number 0 shows.
    EXPECT_EQ(testView.state.toolTips.find(placed->tooltipId)->rect, (platform::Rect{35, 50, 45, 60}));
}

TEST_F(ModuleIcons, ALeftClickOpensTheModulesSurfaceWhenItMay) {
    Modul* empty = host->appendChild(std::make_unique<Modul>("Empty", host));
    addSurface(*empty, Surface::SURFACE_VIS, u"0", {});
    struct Case {
        Modul* modul;
        int16_t level;
        bool opens;
        std::size_t messages;
    };
    // Opening needs a sufficient access level, a module and a surface with at least one object.
    // Each case that lacks one of them shows one message and opens nothing.
    const Case cases[] = {
        {pumps[0], -1, true, 0},
        {pumps[0], 5, false, 1},
        {empty, -1, false, 1},
        {nullptr, -1, false, 1},
    };
    for (const Case& c : cases) {
        box.shown.clear();
        FakeViews views;
        VisIcon icon;
        icon.modul = c.modul;
        icon.accessLevel = c.level;
        // The answer is 1 even when nothing opens: the click counts as used up by the icon either
        // way.
        EXPECT_EQ(clickModulIcon(testView.state, icon, host, IconClick::Left, {}, {}, views), 1);
        ASSERT_EQ(views.opened.size(), c.opens ? 1U : 0U);
        if (c.opens) {
            EXPECT_EQ(views.opened[0].modul, c.modul);
            EXPECT_EQ(views.opened[0].surface, "0");
        }
        EXPECT_EQ(box.shown.size(), c.messages);
    }
}

TEST_F(ModuleIcons, ARightClickShowsTheMenuOfWhatIsUnderThePointer) {
    Modul* shown = host->appendChild(std::make_unique<Modul>("Shown", host));
    std::vector<std::unique_ptr<VisObj>> chain;
    chain.push_back(std::make_unique<Placed>(platform::Rect{0, 10, 10, 0}, 1));
    Surface* surface = addSurface(*shown, Surface::SURFACE_ICON, u"0", std::move(chain));
    struct Case {
        platform::Point at;
        bool debugOwner;
        bool elementMenu;
        bool modulMenu;
        std::size_t messages;
    };
    // The icon has no offset, so the click point is also the point on the shown surface. At 5, 5
    // it meets the clickable object and that object's menu appears; at 50, 50 it meets nothing and
    // the module's menu appears, unless the owner is a debug view, which gets a message instead.
    const Case cases[] = {
        {{5, 5}, false, true, false, 0},
        {{50, 50}, false, false, true, 0},
        {{50, 50}, true, false, false, 1},
    };
    for (const Case& c : cases) {
        box.shown.clear();
        FakeViews views;
        // The mark is set on the host, which is passed as owner of the click, and not on the
        // module the icon shows.
        host->isDebugView = c.debugOwner ? 1 : 0;
        VisIcon icon;
        icon.modul = shown;
        EXPECT_EQ(clickModulIcon(testView.state, icon, host, IconClick::Right, c.at, {}, views), 1);
        EXPECT_EQ(views.elementMenus,
                  c.elementMenu ? std::vector<VisObj*>{surface->getFirstVisObj()} : std::vector<VisObj*>{});
        EXPECT_EQ(views.modulMenus, c.modulMenu ? std::vector<Modul*>{shown} : std::vector<Modul*>{});
        EXPECT_EQ(box.shown.size(), c.messages);
    }
    host->isDebugView = 0;

    FakeViews views;
    VisFull full;
    full.modul = shown;
    // A full view does not take a left click and answers 0, so the caller can go on with it. A
    // right click is taken and shows the module's menu.
    EXPECT_EQ(clickFullView(testView.state, full, IconClick::Left, {}, views), 0);
    EXPECT_EQ(clickFullView(testView.state, full, IconClick::Right, {}, views), 1);
    EXPECT_EQ(views.modulMenus, std::vector<Modul*>{shown});

    // Unlike the click functions, activate gets no window argument and finds it in the view state.
    // The pointer is taken back right after, because `views` is local to this test.
    testView.state.iconViews = &views;
    full.activate(testView.state);
    testView.state.iconViews = nullptr;
    EXPECT_EQ(views.infos, std::vector<Modul*>{shown});
}

} // namespace
