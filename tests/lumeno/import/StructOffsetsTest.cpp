/*
 * Checks how Factory::assignStructOffsets gives the elements of a module tree their image offsets
 * and ids and works out the total size. In the export modes the places follow from the tree
 * itself; in the running modes they are read from struct.lst, and whatever does not match is
 * reported. Each test sets the mode flags, builds a fresh model, hands its root to a new Factory
 * and reads the outcome from the elements, the factory, the message box, the log or the error
 * handler. The mode, and the list where a test supplies one, must be in place before the call.
 */
#include "fundel/Fundel.h"
#include "lumeno/import/Factory.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// An element with an assign of the type; `communicated` false marks a flag that is not exchanged.
std::unique_ptr<Element> element(const char* name, int16_t size, int assignType, bool communicated = true) {
    // A negative type, such as the -1 of "none", leaves this pointer null, so the element has no
    // assign at all and `communicated` has no effect. Type 0 still creates an assign.
    std::unique_ptr<Assign> assign;
    if (assignType >= 0) {
        assign = std::make_unique<Assign>(static_cast<int16_t>(assignType));
        assign->setCommunicated(communicated);
    }
    return std::make_unique<Element>(name, size, std::move(assign));
}

class StructOffsetsTest : public PlugInRunTest {};

// Offset 0 is also the place of a first element, so the id tells a placed element from a skipped
// one: "par" has offset 0 and id 1, "local" has 0 and 0.
struct Placed {
    const char* path;
    int32_t offset;
    int32_t id;
};

// The paths are relative to root, so root's own elements carry no prefix. A path that is not found
// ends this helper alone, because ASSERT_NE returns from the enclosing function; the calling test
// goes on.
void expectPlaces(Modul& root, const std::vector<Placed>& places) {
    for (const Placed& p : places) {
        const Element* e = root.findElementRef(p.path);
        ASSERT_NE(e, nullptr) << p.path;
        EXPECT_EQ(e->getImageOffset(), p.offset) << p.path;
        EXPECT_EQ(e->getElementId(), p.id) << p.path;
    }
}

// Root with elements of every kind of assign, and sub-modules two levels deep.
std::unique_ptr<Modul> exportModel() {
    auto root = std::make_unique<Modul>("Root", nullptr);
    root->appendElement(element("par", 2, 1));
    root->appendElement(element("local", 4, 0));
    // This flag and the next element are both marked as not communicated, but the outcome differs:
    // type 16 then drops out, while type 24 keeps its place at offset 2 with id 2.
    root->appendElement(element("flagOff", 1, 16, false));
    root->appendElement(element("proc", 4, 24, false));
    root->appendElement(element("key", 1, 23));
    root->appendElement(element("constant", 2, 25));
    root->appendElement(element("none", 2, -1));
    root->appendElement(element("sys", 4, 17));
    // The tree owns the child once it is appended; the returned plain pointer serves to fill it
    // and stays usable while root lives.
    Modul* pump = root->appendChild(std::make_unique<Modul>("Pump", root.get()));
    pump->appendElement(element("x", 2, 1));
    Modul* sub = pump->appendChild(std::make_unique<Modul>("Sub", pump));
    sub->appendElement(element("y", 1, 2));
    // Valve follows Pump's whole subtree. Pump.Sub.y therefore gets id 5 before Valve.flagOn gets
    // 6, which a walk level by level would reverse.
    Modul* valve = root->appendChild(std::make_unique<Modul>("Valve", root.get()));
    valve->appendElement(element("flagOn", 1, 16));
    valve->appendElement(element("z", 2, 8));
    return root;
}

TEST_F(StructOffsetsTest, ExportModesNumberTheExchangedElementsDepthFirst) {
    for (uint16_t mode : {MODE_EXPORT_CTR, MODE_EXPORT_JAVA, MODE_EXPORT_HTML, MODE_EXPORT_XML}) {
        SCOPED_TRACE(mode);
        // Each case is a run of its own job.
        modeState().ModeFlags = mode | MODE_IMPORT_XML;
        auto root = exportModel();
        Factory factory(std::make_unique<ConsoleProgress>(true));
        EXPECT_EQ(factory.assignStructOffsets(root.get()), 0);
        // Offsets are running sums of the sizes, without padding: par takes 2 bytes, so proc
        // starts at 2, its 4 bytes put sys at 6, and the single byte of Pump.Sub.y at 12 puts
        // Valve.flagOn at the odd offset 13. Valve.z starts at 14 and ends at 16, the total size.
        // The entries with 0 and 0 use up neither bytes nor ids.
        expectPlaces(*root, {
                                {"par", 0, 1},
                                {"proc", 2, 2},
                                {"sys", 6, 3},
                                {"Pump.x", 10, 4},
                                {"Pump.Sub.y", 12, 5},
                                {"Valve.flagOn", 13, 6},
                                {"Valve.z", 14, 7},
                                {"local", 0, 0},
                                {"flagOff", 0, 0},
                                {"key", 0, 0},
                                {"constant", 0, 0},
                                {"none", 0, 0},
                            });
        EXPECT_EQ(factory.totalSize, 16);
        // The next free id, one past the seven handed out, as counting starts at 1.
        EXPECT_EQ(factory.nextElementIndex, 8);
        EXPECT_EQ(factory.elementIndices, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    }
    EXPECT_TRUE(box.shown.empty());
}

std::string fixtureText() {
    // Binary mode keeps the line ends of the file unchanged. A file that cannot be opened gives an
    // empty string here, not an error.
    std::ifstream in(std::string(FIXTURES_DIR) + "/structlst/struct.lst", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The model that the fixture list was written for, without the element "Pump.Removed".
std::unique_ptr<Modul> visualisedModel() {
    // Name stands first in this tree but receives offset 13 and id 22, so the order of the model
    // does not decide the places. Flow occurs under both Pump and Valve, which makes the full path
    // necessary to tell them apart.
    auto root = std::make_unique<Modul>("Root", nullptr);
    root->appendElement(element("Name", 11, 1));
    Modul* pump = root->appendChild(std::make_unique<Modul>("Pump", root.get()));
    pump->appendElement(element("Pressure", 2, 1));
    pump->appendElement(element("Flow", 4, 24));
    pump->appendElement(element("Alarm", 1, 2));
    pump->appendElement(element("Strokes", 4, 8));
    pump->appendElement(element("Runtime", 4, 8));
    pump->appendElement(element("Model", 8, 1));
    pump->appendElement(element("Notice", 2, 1));
    pump->appendElement(element("Limit", 4, 1));
    pump->appendElement(element("Fixed", 2, 25));
    Modul* valve = root->appendChild(std::make_unique<Modul>("Valve", root.get()));
    valve->appendElement(element("Position", 4, 8));
    valve->appendElement(element("Key", 1, 6));
    valve->appendElement(element("Unlisted", 2, 1));
    valve->appendElement(element("Open", 1, 6));
    valve->appendElement(element("Setpoint", 4, 8));
    valve->appendElement(element("Flow", 4, 8));
    return root;
}

TEST_F(StructOffsetsTest, RunningModesTakeOffsetsAndIdsFromStructLst) {
    dir.write("struct.lst", fixtureText());
    // The vector type is spelled out because a bare braced list needs items of one type, and
    // combining flags with | can yield a wider integer type than a flag alone.
    for (uint16_t mode :
         std::vector<uint16_t>{MODE_VISUALIZE, MODE_VISUALIZE | MODE_SIMULATE, MODE_VISUALIZE | MODE_NOEMB}) {
        SCOPED_TRACE(mode);
        // Each case is a run of its own job.
        modeState().ModeFlags = mode | MODE_IMPORT_XML;
        // The box outlives a single pass; without this, the messages of earlier passes would add
        // up and the count of one below would fail in the second pass.
        box.shown.clear();
        auto root = visualisedModel();
        Factory factory(std::make_unique<ConsoleProgress>(true));
        EXPECT_EQ(factory.assignStructOffsets(root.get()), 0);
        // Name at 13 with 11 bytes ends where Valve.Position begins, at 24, and its 4 bytes lead
        // to Valve.Key at 28. Valve.Unlisted has no line in the list and stays at 0 and 0.
        // Valve.Setpoint at 60 with 4 bytes gives the total of 64.
        expectPlaces(*root, {
                                {"Pump.Pressure", 0, 17},
                                {"Pump.Flow", 2, 18},
                                {"Pump.Alarm", 6, 19},
                                {"Name", 13, 22},
                                {"Valve.Position", 24, 23},
                                {"Valve.Key", 28, 24},
                                {"Valve.Unlisted", 0, 0},
                                {"Valve.Setpoint", 60, 26},
                            });
        EXPECT_EQ(factory.totalSize, 64) << "the activity state and the missing element keep their bytes";
        // The export modes fill this vector; with ids taken from the list it stays empty.
        EXPECT_TRUE(factory.elementIndices.empty());
        ASSERT_EQ(box.shown.size(), 1U);
        EXPECT_EQ(box.shown[0],
                  u"'struct.lst' and 'modul.xml' do not match. Cannot find element 'Pump.Removed' in modul.xml");
    }
}

// A list of another model lacks many elements: one message names how many and the first of them,
// and the log names each, so that the start does not stand through a box for every element.
TEST_F(StructOffsetsTest, ElementsThatTheModelLacksGiveOneMessageAndALogLineEach) {
    std::string text = "--------\r\n000017\tSHORT\t2\tP0\tPAR\tPump.Pressure\t1.0000\t120\r\n";
    for (int k = 0; k < 12; ++k) {
        // These lines carry the numbers 000100 to 000111 and name elements that visualisedModel()
        // does not contain.
        text += platform::formatC("%06d\tSHORT\t2\tP0\tPAR\tPump.Ghost%d\t1.0000\t%d\r\n", 100 + k, k, 2 * k);
    }
    dir.write("struct.lst", text);
    setModeFlag(MODE_VISUALIZE | MODE_IMPORT_XML);
    auto root = visualisedModel();
    Factory factory(std::make_unique<ConsoleProgress>(true));
    EXPECT_EQ(factory.assignStructOffsets(root.get()), 0);
    ASSERT_EQ(box.shown.size(), 1U);
    // Five names are written out and the rest is counted: 12 - 5 = 7.
    EXPECT_EQ(box.shown[0], u"'struct.lst' and 'modul.xml' do not match. Cannot find 12 elements in modul.xml: "
                            u"'Pump.Ghost0', 'Pump.Ghost1', 'Pump.Ghost2', 'Pump.Ghost3', 'Pump.Ghost4' and 7 more "
                            u"(all of them in the log)");
    expectPlaces(*root, {{"Pump.Pressure", 0, 17}});
    // Lines without a matching element still take up their bytes: 2 for Pump.Pressure and 12 times
    // 2 for the ghosts make 26.
    EXPECT_EQ(factory.totalSize, 26);
    std::ifstream in(dir.path() / "Common.log", std::ios::binary);
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (int k = 0; k < 12; ++k) {
        EXPECT_NE(log.find(platform::formatC("Cannot find element 'Pump.Ghost%d' in modul.xml\r\n", k)), std::string::npos)
            << k << ": " << log;
    }
}

TEST_F(StructOffsetsTest, MissingStructLstGivesOneMessage) {
    setModeFlag(MODE_VISUALIZE | MODE_IMPORT_XML);
    auto root = visualisedModel();
    Factory factory(std::make_unique<ConsoleProgress>(true));
    EXPECT_EQ(factory.assignStructOffsets(root.get()), 0);
    ASSERT_EQ(box.shown.size(), 1U);
    EXPECT_EQ(box.shown[0],
              platform::utf8ToUtf16("Konnte struct.lst nicht finden: " + dir.path().string() + "/struct.lst"));
    expectPlaces(*root, {{"Pump.Pressure", 0, 0}});
    EXPECT_EQ(factory.totalSize, 0);
    // The failure is told in the box, with a colon and the path. The wording with the exclamation
    // mark must not be sent as an error line as well.
    for (const std::string& line : errHandler().getSentLines()) {
        EXPECT_EQ(line.find("Konnte struct.lst nicht finden!"), std::string::npos) << line;
    }
}

TEST_F(StructOffsetsTest, LinesOfStructLstThatCannotBeReadReachTheErrorHandler) {
    // Apart from the type WORD this is the line that places Pump.Pressure in the test above. The
    // unknown type yields exactly one line at the error handler, and the call still returns 0.
    dir.write("struct.lst", "--------\r\n000017\tWORD\t2\tP0\tPAR\tPump.Pressure\t1.0000\t120\r\n");
    setModeFlag(MODE_VISUALIZE | MODE_IMPORT_XML);
    auto root = visualisedModel();
    Factory factory(std::make_unique<ConsoleProgress>(true));
    EXPECT_EQ(factory.assignStructOffsets(root.get()), 0);
    const std::vector<std::string> lines = errHandler().getSentLines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find("unbekannter Typ \"WORD\""), std::string::npos) << lines[0];
}

} // namespace
