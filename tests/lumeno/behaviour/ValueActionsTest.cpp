/*
 * Runs the actions SET, RES, INC, DEC, INV, PUT, COPY and AEDIT against a small module tree, from
 * reading attributes through model checks and execution on the PC to the records written for the
 * controller. Recording elements log the calls made on them and so show the order of an action's
 * steps, while EBin, ENum and EStr elements send values that are read back from a FakeHost.
 * Messages are looked for in a runtime message box and in the sent lines. PUT gets its number from
 * check, so tests that look at that number run check first. Compilation numbers the referenced
 * elements from the module's value case counter.
 */
#include "lumeno/behaviour/ValueActions.h"

#include "lumeno/behaviour/ActionClasses.h"
#include "lumeno/behaviour/ActionElemRef.h"
#include "lumeno/behaviour/ElemReference.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/run/FatalError.h"
#include "lumeno/model/ElementDef.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"
#include "support/ActionSupport.h"
#include "support/BinDataBlocks.h"
#include "support/FakeHost.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using actiontest::actionWith;
using actiontest::chainRecords;
using actiontest::writerGenerating;
using visobjtest::hex;

// Six significant digits are enough for the call logs and keep whole numbers free of a decimal
// point: 3.0 becomes "3", 3.5 stays "3.5" and a value near 2^63 becomes "9.22337e+18".
std::string number(double value) {
    return platform::formatC("%g", value);
}

// An element that keeps what the actions ask of it and changes nothing beyond its own value. A
// binary one takes the selection as its value, as a selection element does.
class RecordingElement : public Element {
public:
    // A negative assignType builds an element with no Assign at all, which the checks treat
    // differently from one whose type is 0.
    RecordingElement(std::string name, int kind, int16_t assignType)
        : Element(std::move(name), 2, assignType < 0 ? nullptr : std::make_unique<Assign>(assignType)), kind_(kind) {}

    int getElemType() const override { return kind_; }
    double getValue() override { return value; }
    void setValue(double x) override {
        calls.push_back("setValue " + number(x));
        value = x;
    }
    // The selection is logged for both kinds but changes the value only of a binary element. A
    // numeric one therefore shows its new value only if the action also calls setValue.
    void setSelection(int n) override {
        calls.push_back("setSelection " + std::to_string(n));
        if (kind_ == 2) {
            value = n;
        }
    }
    // Leaves value alone, so an expected value after an action always comes from setValue or
    // setSelection, and putValue appears in the log only.
    void putValue(double x) override { calls.push_back("putValue " + number(x)); }
    int getNumSel() override { return numSel; }
    std::string getInputMask() override { return inputMask; }
    std::u16string getValueText(int) override { return valueText; }

    double value = 0.0;
    int numSel = 0;
    std::string inputMask;
    // Differs from the number in value, so a test can tell whether an action took the text or the
    // number of its source.
    std::u16string valueText = u"-";
    std::vector<std::string> calls;

private:
    int kind_;
};

// These are the numbers getElemType reports. binaryKind has to stay equal to the 2 that
// setSelection compares with.
constexpr int numericKind = 1;
constexpr int binaryKind = 2;

// Root (Level, Temp, Sel, Local) / Plant (Temp, Input: IN)
class ValueActions : public PlugInRunTest {
protected:
    void SetUp() override {
        // The file must exist before CLang reads it. Its two patterns are reduced to their
        // arguments, so a box shows little more than the names the code passed in, such as "Gone
        // missing in Plant".
        dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":ERROR28\r\n%s\r\n:ERROR23\r\n%s missing in %s\r\n", true));
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        setRuntimeMessageBox(&box);
        // The first element referenced in a compilation of root gets case 5, the next 6, and so
        // on. The byte strings expected further down depend on this start.
        root.valueCaseCounter = 5;
        level = record(root, "Level", numericKind, 1);
        temp = record(root, "Temp", numericKind, 1);
        sel = record(root, "Sel", binaryKind, 1);
        plant = root.appendChild(std::make_unique<Modul>("Plant", &root));
        // Shares its name with root's Temp on purpose: a bare "Temp" has to mean this one when an
        // action runs in Plant.
        plantTemp = record(*plant, "Temp", numericKind, 1);
        input = record(*plant, "Input", numericKind, 18);
    }

    // The module owns the element; the returned pointer is for looking at it and is valid as long
    // as the module keeps it.
    static RecordingElement* record(Modul& modul, const std::string& name, int kind, int16_t assignType) {
        return static_cast<RecordingElement*>(
            modul.appendElement(std::make_unique<RecordingElement>(name, kind, assignType)));
    }

    ElementDef& definition(const std::string& name, const std::string& deviceId) {
        // Elements keep the address of their definition, so the container must not move its
        // entries when it grows. A deque's emplace_back leaves references to existing entries
        // valid, which a vector's would not.
        ElementDef& def = definitions.emplace_back();
        def.name = name;
        def.deviceName = deviceId;
        return def;
    }
    // A binary element whose selections have these Define names.
    EBin* binary(Modul& modul, const std::string& name, const std::vector<std::string>& defines, int32_t id,
                 int16_t assignType = 1) {
        DBin* type = newDBin();
        type->setAttr("ID", "T" + name);
        type->setAttr("NumSel", std::to_string(defines.size()));
        // Entry n carries the same string as its shown text and as its Define name, so the
        // position in the list is the number PUT finds for it: with {"AUS", "AN"}, "AN" is 1.
        for (std::size_t n = 0; n < defines.size(); ++n) {
            type->setEntryAttr("SelTxt", platform::windows1252ToUtf16(defines[n]), static_cast<int16_t>(n));
            type->setEntryAttrText("Define", defines[n], static_cast<int16_t>(n));
        }
        ElementDef& def = definition(name, "T" + name);
        def.byteSize = 1;
        auto element = std::make_unique<EBin>(type, &def, std::make_unique<Assign>(assignType));
        element->setElementId(id);
        return static_cast<EBin*>(modul.appendElement(std::move(element)));
    }
    // No element id is set here, so a test that expects writes to the host has to call
    // setElementId itself. The forced type decides whether PUT warns about losing decimals: 6 and
    // 7 do, -1 does not.
    ENum* numeric(Modul& modul, const std::string& name, int16_t forcedType) {
        DNum* device = newDNum();
        device->setAttr("ID", platform::windows1252ToUtf16("T" + name));
        device->setForcedType(forcedType);
        // The range and the signed four bytes leave room for the negative values the tests put,
        // such as -7.
        device->low = -1000;
        device->high = 1000;
        device->digits = 8;
        ElementDef& def = definition(name, "T" + name);
        def.byteSize = 4;
        def.isSignedValue = 1;
        return static_cast<ENum*>(
            modul.appendElement(std::make_unique<ENum>(device, &def, std::make_unique<Assign>(int16_t{1}))));
    }
    EStr* text(Modul& modul, const std::string& name, int32_t id) {
        DStr* device = newDStr();
        device->setAttr("ID", platform::windows1252ToUtf16("T" + name));
        // The definition gets no byteSize here, which is why the tests ask the element for
        // getByteSize instead of writing a length down.
        device->maxChar = 10;
        ElementDef& def = definition(name, "T" + name);
        auto element = std::make_unique<EStr>(device, &def, std::make_unique<Assign>(int16_t{1}));
        element->setElementId(id);
        return static_cast<EStr*>(modul.appendElement(std::move(element)));
    }

    // The rest is taken by value because the chain takes over each action. The fold runs from left
    // to right, so the actions stand in the chain in the order they were passed.
    template <class... Rest> static std::unique_ptr<Action> chain(std::unique_ptr<Action> first, Rest... rest) {
        (first->append(std::move(rest)), ...);
        return first;
    }

    // The records that the chain writes after the writer's two blocks.
    static std::vector<std::string> recordsOfChain(Action& first, Modul& current, const visobjtest::Layout& layout) {
        // The writer lives for this one call. What carries over to a later compilation is held by
        // the actions and by the module, for instance its value cases and its counter.
        return chainRecords(first, *writerGenerating(&current, layout));
    }

    // A sent line is the context, a bar and the text, and it has to match as a whole. Tests give
    // each case a context of its own so that a line from an earlier case cannot satisfy a later
    // one.
    bool sent(const std::string& context, const std::string& text) const {
        const auto lines = sentMessages();
        return std::find(lines.begin(), lines.end(), context + "|" + text) != lines.end();
    }
    // The expected text is formatted by the same handler that reports it, so these tests depend on
    // the message number and its argument but not on the wording.
    std::string messageText(int messageNumber, const std::string& argument) const {
        return errHandler().formatMessage(messageNumber, argument);
    }
    std::vector<std::string> shownBoxes() const {
        std::vector<std::string> out;
        for (const auto& shown : box.shown) {
            out.push_back(platform::utf16ToWindows1252(shown));
        }
        return out;
    }

    // Declared before root because members are destroyed in reverse order: the elements in root go
    // first, while the definitions they point to still exist.
    std::deque<ElementDef> definitions;
    Modul root{"Root", nullptr};
    RecordingElement* level = nullptr;
    RecordingElement* temp = nullptr;
    RecordingElement* sel = nullptr;
    RecordingElement* plantTemp = nullptr;
    RecordingElement* input = nullptr;
    Modul* plant = nullptr;
};

// --- Attributes and copies -------------------------------------------------------------------------

// The ID attribute's working copy and its text as read, of any class that keeps them.
std::pair<std::string, std::string> idOf(const Action& a) {
    // The getters are asked of each concrete class, so each type is tried in turn.
    if (const auto* x = dynamic_cast<const ActionSet*>(&a))
        return {x->getElemRef(), x->getIdText()};
    if (const auto* x = dynamic_cast<const ActionRes*>(&a))
        return {x->getElemRef(), x->getIdText()};
    if (const auto* x = dynamic_cast<const ActionInc*>(&a))
        return {x->getElemRef(), x->getIdText()};
    if (const auto* x = dynamic_cast<const ActionDec*>(&a))
        return {x->getElemRef(), x->getIdText()};
    if (const auto* x = dynamic_cast<const ActionInv*>(&a))
        return {x->getElemRef(), x->getIdText()};
    if (const auto* x = dynamic_cast<const ActionEdit*>(&a))
        return {x->getElemRef(), x->getIdText()};
    // A class not listed above yields a pair that matches no expected reference, so the comparison
    // fails instead of passing unnoticed.
    return {"?", "?"};
}

TEST_F(ValueActions, TheIdAttributeIsKeptAsReadAndEveryFieldIsCloned) {
    Surface surface(Surface::SURFACE_CTR);
    for (const char* tag : {"SET", "RES", "INC", "DEC", "INV", "AEDIT"}) {
        SCOPED_TRACE(tag);
        // The attributes besides ID are there to show that they do not disturb the reference. The
        // leading $ is still present afterwards, since nothing has been compiled yet.
        auto first = actionWith(tag, {{"ID", "$Plant.Temp"}, {"Wert", "7"}, {"Src", "x"}, {"Color", "red"}});
        first->setAttribute("DID", "12");
        // A second action makes the copy prove that clone follows the chain: the next action must
        // be a different object that holds the same reference.
        first->append(actionWith("RES", {{"ID", "Level"}}));
        first->setSurface(&surface);
        auto copy = first->clone();
        const std::pair<std::string, std::string> expected{"$Plant.Temp", "$Plant.Temp"};
        EXPECT_EQ(idOf(*first), expected);
        EXPECT_EQ(idOf(*copy), expected);
        EXPECT_EQ(copy->getType(), first->getType());
        EXPECT_EQ(copy->getDid(), "12");
        EXPECT_EQ(copy->getContext(), first->getContext());
        // The surface is the one thing shared: the copy points to the same Surface, not to a new
        // one.
        EXPECT_EQ(copy->getSurface(), &surface);
        ASSERT_NE(copy->getNext(), nullptr);
        EXPECT_NE(copy->getNext(), first->getNext());
        EXPECT_EQ(idOf(*copy->getNext()), (std::pair<std::string, std::string>{"Level", "Level"}));
    }
}

TEST_F(ValueActions, PutAndCopyKeepTheirAttributesAndCloneWhatTheyFoundLater) {
    // The text is kept as written while the number is read from its start, giving -12. That holds
    // for this recording element; an ENum given "12abc" ends up with 0 and a warning instead.
    auto put = actionWith("PUT", {{"ID", "Level"}, {"Wert", "-12abc"}, {"Src", "x"}, {"DID", "3"}});
    auto* p = static_cast<ActionPut*>(put.get());
    EXPECT_EQ(p->getElemRef(), "Level");
    EXPECT_EQ(p->getValueText(), "-12abc");
    // check finds the element and the number, and registerElemRefs finds the expanded reference
    // "&Level". The clone is taken after both, so it has to carry results as well as attributes.
    put->check(&root);
    auto writer = writerGenerating(&root, visobjtest::shortLittle);
    put->registerElemRefs(writer.get());
    auto putCopy = put->clone();
    const auto* pc = static_cast<const ActionPut*>(putCopy.get());
    EXPECT_EQ(pc->getElemRef(), "Level");
    EXPECT_EQ(pc->getValueText(), "-12abc");
    EXPECT_EQ(pc->getValue(), -12);
    EXPECT_EQ(pc->getElement(), level);
    EXPECT_EQ(pc->getExpandedRef(), "&Level");
    EXPECT_EQ(pc->getDid(), "3");

    // COPY works with Src and Dst; the ID is given to show that it changes neither of them.
    auto copy = actionWith("COPY", {{"Src", "Temp"}, {"Dst", "Plant.Temp"}, {"ID", "x"}});
    auto copied = copy->clone();
    for (const Action* a : {copy.get(), copied.get()}) {
        const auto* c = static_cast<const ActionCopy*>(a);
        EXPECT_EQ(c->getSrcRef(), "Temp");
        EXPECT_EQ(c->getSrcText(), "Temp");
        EXPECT_EQ(c->getDstRef(), "Plant.Temp");
        EXPECT_EQ(c->getDstText(), "Plant.Temp");
    }
}

// --- On the PC -------------------------------------------------------------------------------------

TEST_F(ValueActions, TheFamilyChangesTheElementAsItsTableSays) {
    // before is the element's value when the action starts, calls is the complete log in order,
    // and after is the value left behind. An empty log means that the action did not touch the
    // element.
    struct Case {
        const char* tag;
        int kind;
        double before;
        std::vector<std::string> calls;
        double after;
    };
    // INC on a numeric 2.5 selects int(3.5) = 3 and then sets and puts 3.5, while a binary 2.7
    // ends at selection 3 with no setValue. DEC acts only above zero, so 0.5 becomes -0.5 but 0
    // and -3 stay. INV turns any non-zero value shown here into 0, and 0 into 1. For noFloatValue
    // INC calls no putValue, so nothing goes to the controller; doubles of that size lie more than
    // 1 apart, so the added 1 is lost.
    const Case cases[] = {
        {"SET", binaryKind, 0, {"setSelection 1", "setValue 1"}, 1},
        {"RES", binaryKind, 1, {"setSelection 0", "setValue 0"}, 0},
        // A binary element shows the selection it sent.
        {"INC", binaryKind, 2.7, {"setSelection 3"}, 3},
        // A number of the controller goes to it as the operator's input does.
        {"INC", numericKind, 2.5, {"setSelection 3", "setValue 3.5", "putValue 3.5"}, 3.5},
        // No value selects the last index an int holds rather than overflowing.
        {"INC", numericKind, noFloatValue, {"setSelection 2147483647", "setValue 9.22337e+18"}, noFloatValue + 1},
        {"DEC", binaryKind, 2, {"setSelection 1"}, 1},
        {"DEC", numericKind, 0.5, {"setSelection 0", "setValue -0.5", "putValue -0.5"}, -0.5},
        {"DEC", numericKind, 0, {}, 0},
        {"DEC", numericKind, -3, {}, -3},
        {"DEC", numericKind, noFloatValue, {}, noFloatValue},
        {"INV", numericKind, 3, {"setSelection 0", "setValue 0", "putValue 0"}, 0},
        {"INV", numericKind, 0, {"setSelection 1", "setValue 1", "putValue 1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " from " + number(c.before));
        // The name comes from the position in the table, which works because c is a reference into
        // cases and not a copy. A new element per case starts with an empty log.
        RecordingElement* element = record(root, "E" + std::to_string(&c - cases), c.kind, 1);
        element->value = c.before;
        actionWith(c.tag, {{"ID", element->getName()}})->execute(&root);
        EXPECT_EQ(element->calls, c.calls);
        EXPECT_EQ(element->value, c.after);
    }
    EXPECT_TRUE(box.shown.empty());
}

// What a binary element shows after a step is the selection that went to the controller, wrapped
// past either end; a local one shows the selection it chose and sends nothing.
TEST_F(ValueActions, ABinaryElementStepsToTheSelectionItSends) {
    // No action is handed this host; what they send to the controller is read from its writes.
    FakeHost host;
    struct Case {
        const char* tag;
        int16_t assignType;
        double before;
        double after;
    };
    // There are four selections, 0 to 3, so INC from 3 gives 0. Assign type 0 marks the local
    // rows, which step in the same way but must leave the host without a write.
    const Case cases[] = {
        {"INC", 1, 2, 3}, {"INC", 1, 3, 0}, {"DEC", 1, 1, 0}, {"DEC", 1, 3, 2},
        {"INC", 0, 1, 2}, {"INC", 0, 3, 0}, {"DEC", 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " from " + number(c.before) + (c.assignType == 0 ? " local" : ""));
        const auto index = static_cast<int32_t>(&c - cases);
        // Ids run from 60 upwards, one per case, so a write can be traced to the element of its
        // own case.
        EBin* element = binary(root, "Step" + std::to_string(index), {"NULL", "EINS", "ZWEI", "DREI"}, 60 + index,
                               c.assignType);
        element->setValue(c.before);
        // Cleared after the starting value is set, so that what is counted below comes from the
        // action alone.
        host.writes.clear();
        actionWith(c.tag, {{"ID", element->getName()}})->execute(&root);
        EXPECT_EQ(element->getValue(), c.after);
        if (c.assignType == 0) {
            EXPECT_TRUE(host.writes.empty());
            // A local element has written nothing, so there is no first write to look into.
            continue;
        }
        ASSERT_EQ(host.writes.size(), 1u);
        EXPECT_EQ(host.writes[0].ids, std::vector<int>{60 + index});
        // The host receives a number as the eight bytes of a double, lowest byte first; the bits
        // are put together again before comparing.
        EXPECT_EQ(platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(host.writes[0].values.data())), c.after);
    }
}

TEST_F(ValueActions, AMissingElementIsNamedWithItsModuleAndTheChainGoesOn) {
    auto first = chain(actionWith("SET", {{"ID", "Nowhere"}}), actionWith("PUT", {{"ID", "Gone"}, {"Wert", "1"}}),
                       actionWith("SET", {{"ID", "Temp"}}));
    // Run in Plant, so the box names Plant, and the last SET must reach Plant's Temp although root
    // has a Temp too. Neither missing element stops the actions behind it.
    first->execute(plant);
    EXPECT_EQ(shownBoxes(), (std::vector<std::string>{"Nowhere missing in Plant", "Gone missing in Plant"}));
    EXPECT_EQ(plantTemp->calls, (std::vector<std::string>{"setSelection 1", "setValue 1", "putValue 1"}));
}

TEST_F(ValueActions, ValuesReachTheControllerThroughTheHostsChannel) {
    FakeHost host;
    EBin* onOff = binary(root, "Pump", {"AUS", "AN"}, 41);
    ENum* speed = numeric(root, "Speed", -1);
    EStr* label = text(root, "Label", 43);

    // Pump is binary, so SET reaches the host as a single write that carries id 41.
    actionWith("SET", {{"ID", "Pump"}})->execute(&root);
    ASSERT_EQ(host.writes.size(), 1u);
    EXPECT_EQ(host.writes[0].ids, std::vector<int>{41});
    EXPECT_EQ(onOff->getValue(), 1);

    // A number is shown on the PC and goes to the controller, where the next exchange takes it
    // from; a local one stays on the PC.
    speed->setElementId(42);
    actionWith("SET", {{"ID", "Speed"}})->execute(&root);
    // A numeric SET makes three calls on the element, yet one write arrives: the total goes from 1
    // to 2.
    ASSERT_EQ(host.writes.size(), 2u);
    EXPECT_EQ(host.writes[1].ids, std::vector<int>{42});
    EXPECT_EQ(platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(host.writes[1].values.data())), 1.0);
    EXPECT_EQ(speed->getValue(), 1);
    actionWith("INC", {{"ID", "Speed"}})->execute(&root);
    ASSERT_EQ(host.writes.size(), 3u);
    EXPECT_EQ(platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(host.writes[2].values.data())), 2.0);
    // Assign type 0 makes the element local: the log lacks the putValue that a controller element
    // would get.
    RecordingElement* local = record(root, "Counted", numericKind, 0);
    actionWith("INC", {{"ID", "Counted"}})->execute(&root);
    EXPECT_EQ(local->calls, (std::vector<std::string>{"setSelection 1", "setValue 1"}));

    auto put = actionWith("PUT", {{"ID", "Pump"}, {"Wert", "AN"}});
    // Pump was left at 1 by the SET above; going back to 0 gives the PUT of "AN" a real change to
    // make.
    onOff->setValue(0);
    put->check(&root);
    // check looks "AN" up among the Define names and finds it at position 1. execute then sends
    // that number, not the text.
    EXPECT_EQ(static_cast<ActionPut*>(put.get())->getValue(), 1);
    put->execute(&root);
    ASSERT_GE(host.writes.size(), 2u);
    EXPECT_EQ(host.writes.back().ids, std::vector<int>{41});
    EXPECT_EQ(platform::doubleFromBits(platform::loadLittleEndian<uint64_t>(host.writes.back().values.data())), 1.0);

    // Counted from here because the earlier steps have already filled the list; the text must add
    // exactly one write.
    const std::size_t before = host.writes.size();
    auto putText = actionWith("PUT", {{"ID", "Label"}, {"Wert", "Hallo"}});
    putText->check(&root);
    putText->execute(&root);
    ASSERT_EQ(host.writes.size(), before + 1);
    EXPECT_EQ(host.writes.back().ids, std::vector<int>{43});
    // The text ended by the element's length.
    std::string hallo("Hallo");
    // The host gets the full byte length of the element, so the expected text is filled up with
    // zero bytes to that length.
    hallo.resize(static_cast<std::size_t>(label->getByteSize()), '\0');
    EXPECT_EQ(std::string(host.writes.back().values.begin(), host.writes.back().values.end()), hallo);
    EXPECT_EQ(label->getValueText(0).substr(0, 5), u"Hallo");
}

// While a recording plays back, SET, RES, INC, DEC and INV on an element of the controller change
// nothing and write nothing, and the operator hears why; a local element still counts.
TEST_F(ValueActions, ChangesOfTheControllersElementsAreRefusedDuringPlayback) {
    // Replaces the texts from SetUp with a file holding just INFO84, so the box content to expect
    // is exactly "playback".
    dir.write("DlgTexte.txt", platform::encodeUtf16Le(u":INFO84\r\nplayback\r\n", true));
    setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
    FakeHost host;
    // Mode 2 is the one in which the actions refuse changes to elements of the controller.
    host.panelMode = 2;
    ENum* speed = numeric(root, "Speed", -1);
    speed->setElementId(42);
    // With 5 as the start, each of the five actions would leave a different value if it were let
    // through: SET 1, RES 0, INC 6, DEC 4 and INV 0. An unchanged 5 therefore proves the refusal.
    speed->setValue(5);
    // Each action is a cause of its own and lives as long as the view holding it: a refusal of one
    // keeps no other from being told.
    std::vector<decltype(actionWith("SET", {}))> actions;
    for (const char* tag : {"SET", "RES", "INC", "DEC", "INV"}) {
        box.shown.clear();
        actions.push_back(actionWith(tag, {{"ID", "Speed"}}));
        actions.back()->execute(&root);
        EXPECT_TRUE(host.writes.empty()) << tag;
        EXPECT_EQ(speed->getValue(), 5) << tag;
        EXPECT_EQ(box.shown, std::vector<std::u16string>{u"playback"}) << tag;
    }
    box.shown.clear();
    // Same mode, but the element has Assign type 0. It counts from 0 to 1 and the operator is told
    // nothing.
    RecordingElement* local = record(root, "Counted", numericKind, 0);
    actionWith("INC", {{"ID", "Counted"}})->execute(&root);
    EXPECT_EQ(local->calls, (std::vector<std::string>{"setSelection 1", "setValue 1"}));
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(ValueActions, PutWritesItsValueInThreeSteps) {
    // Kind 4 is neither numeric nor binary in this file, so this is the general path: the same
    // number goes through selection, value and put, in that order.
    RecordingElement* clock = record(root, "Clock", 4, 1);
    auto put = actionWith("PUT", {{"ID", "Clock"}, {"Wert", "12abc"}});
    put->check(&root);
    EXPECT_EQ(static_cast<ActionPut*>(put.get())->getValue(), 12);
    put->execute(&root);
    EXPECT_EQ(clock->calls, (std::vector<std::string>{"setSelection 12", "setValue 12", "putValue 12"}));
}

TEST_F(ValueActions, AnEditActionDoesNothingOnThePc) {
    auto edit = actionWith("AEDIT", {{"ID", "Nowhere"}});
    // A SET with this reference would show a box for the missing element; AEDIT must not even look
    // it up when run on the PC.
    edit->execute(&root);
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(ValueActions, CopyHandsTheSourceValueToTheTarget) {
    FakeHost host;
    EStr* label = text(root, "Label", 43);
    // Both the number and the text of the source are set. The target is a text element, so the
    // text is what must arrive.
    level->value = 12.5;
    level->valueText = u"12.5";
    actionWith("COPY", {{"Src", "Level"}, {"Dst", "Label"}})->execute(&root);
    ASSERT_EQ(host.writes.size(), 1u);
    std::string copied("12.5");
    copied.resize(static_cast<std::size_t>(label->getByteSize()), '\0');
    EXPECT_EQ(std::string(host.writes[0].values.begin(), host.writes[0].values.end()), copied);
    EXPECT_EQ(label->getValueText(0).substr(0, 4), u"12.5");

    sel->value = 1;
    actionWith("COPY", {{"Src", "Sel"}, {"Dst", "Temp"}})->execute(&root);
    // For a numeric target the number is taken: Sel's text is still "-", yet Temp gets 1. Unlike
    // PUT, COPY calls no setSelection.
    EXPECT_EQ(temp->calls, (std::vector<std::string>{"setValue 1", "putValue 1"}));
}

TEST_F(ValueActions, CopyNamesTheReferenceThatIsMissing) {
    // The first COPY lacks its source and the second its target. Each names just the reference it
    // could not find, Temp stays untouched, and the SET at the end still runs.
    auto first = chain(actionWith("COPY", {{"Src", "Lost"}, {"Dst", "Temp"}}),
                       actionWith("COPY", {{"Src", "Level"}, {"Dst", "Gone"}}), actionWith("SET", {{"ID", "Sel"}}));
    first->execute(&root);
    EXPECT_EQ(shownBoxes(), (std::vector<std::string>{"Lost missing in Root", "Gone missing in Root"}));
    EXPECT_TRUE(temp->calls.empty());
    EXPECT_EQ(sel->value, 1);
}

// --- Model checks ----------------------------------------------------------------------------------

TEST_F(ValueActions, TheAssignDecidesWhetherAnActionMayWriteTheElement) {
    struct Case {
        int16_t assignType; // negative: none
        bool refused;
    };
    // An element without an Assign, the row with -1, is not refused. The same goes for the numbers
    // 11 and 26, so the refusals follow a list of types and not a range.
    const Case cases[] = {{0, true},   {3, true},   {6, true},   {7, true},  {8, true},   {9, true},
                          {10, true},  {25, true},  {1, false},  {2, false}, {16, false}, {18, false},
                          {31, false}, {-1, false}, {11, false}, {26, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignType);
        // Adding 1 keeps the minus sign out of the name: type -1 becomes "A0", type 0 "A1" and
        // type 25 "A26".
        const std::string name = "A" + std::to_string(c.assignType + 1);
        record(root, name, numericKind, c.assignType);
        const std::string context = "ctx" + name;
        checkActionElemAssign(&root, name, context);
        EXPECT_EQ(sent(context, messageText(110, "Action")), c.refused);
        // The bare predicate has to agree with the check; a negative type counts as writable.
        EXPECT_EQ(isActionWritableAssign(c.assignType), !c.refused || c.assignType < 0);
    }
}

TEST_F(ValueActions, ATreeReferenceTakesOnlyTheControllersOwnData) {
    struct Case {
        const char* reference;
        int16_t assignType;
        bool refused;
    };
    // A ~ reference is judged by a narrower rule than a plain one: type 2 may be written through a
    // plain reference but is refused here. A reference that finds no element is passed over
    // without a message.
    const Case cases[] = {{"~Deep1", 1, false},   {"$~Deep16", 16, false}, {"~Deep20", 20, false},
                          {"~Deep31", 31, false}, {"~Deep0", 0, true},     {"$~Deep2", 2, true},
                          {"~Deep25", 25, true},  {"~Missing", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        // Takes what follows the ~, with or without a $ in front: "$~Deep16" has it at position 1,
        // which gives "Deep16".
        const std::string name = std::string(c.reference).substr(std::string(c.reference).find('~') + 1);
        if (name != "Missing") {
            record(*plant, name, numericKind, c.assignType);
        }
        checkActionElemAssign(plant, c.reference, c.reference);
        EXPECT_EQ(sent(c.reference, messageText(115, "VisCond")), c.refused);
        // A refused tree reference gets message 115 alone; the message for plain references must
        // not come on top of it.
        EXPECT_FALSE(sent(c.reference, messageText(110, "Action")));
    }
}

TEST_F(ValueActions, TheReservedNameIsCheckedOnlyOffTheControllersSurface) {
    Surface ctr(Surface::SURFACE_CTR);
    Surface vis(Surface::SURFACE_VIS);
    // The element has to exist and have a refused Assign type. Otherwise a skipped check and a
    // passed check would look the same.
    record(root, "QLActElement", numericKind, 0);
    struct Case {
        const char* tag;
        Surface* surface;
        bool refused;
    };
    // On the controller's surface SET and INV leave the reserved name unchecked. AEDIT does not
    // make that exception and is refused there as well.
    const Case cases[] = {{"SET", &ctr, false}, {"SET", &vis, true}, {"INV", &ctr, false}, {"AEDIT", &ctr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " on " + std::to_string(c.surface->getType()));
        // The DID is built from tag and surface type, so the four cases report under different
        // contexts.
        auto a = actionWith(
            c.tag, {{"ID", "QLActElement"}, {"DID", std::string(c.tag) + std::to_string(c.surface->getType())}});
        a->setSurface(c.surface);
        a->check(&root);
        EXPECT_EQ(sent(a->getContext(), messageText(110, "Action")), c.refused);
    }
}

TEST_F(ValueActions, PutChecksTheElementAndReadsItsValue) {
    Surface ctr(Surface::SURFACE_CTR);
    Surface vis(Surface::SURFACE_VIS);
    binary(root, "Pump", {"AUS", "AN"}, 41);
    numeric(root, "Speed", -1);
    numeric(root, "Ratio", 6);
    numeric(root, "Exact", 7);
    text(root, "Label", 43);
    record(root, "Local", numericKind, 0);
    struct Case {
        const char* reference;
        const char* value;
        Surface* surface;
        int32_t expected;
        std::string message; // under the action's context; empty: none
    };
    // Numbers lose their decimals, so "12.9" gives 12 and "3.5" gives 3. A binary element takes a
    // Define name or a number, here also in hexadecimal, and an unknown name gives 0 with a
    // message. A message does not always mean 0: the forced types keep their number, and Local
    // keeps 5 although its Assign is refused. The text element stays at 0 and is accepted on the
    // VIS surface only.
    const Case cases[] = {
        {"Pump", "AN", &ctr, 1, ""},
        {"Pump", "0x1", &ctr, 1, ""},
        {"Pump", "XY", &ctr, 0, messageText(77, "ActionPut")},
        {"Speed", "12.9", &ctr, 12, ""},
        {"Speed", "-7", &ctr, -7, ""},
        {"Speed", "12abc", &ctr, 0, "w: ActionPut:Elems(Speed) invalid value!"},
        {"Ratio", "3.5", &ctr, 3,
         "w: ActionPut-Elem(Ratio) ist erzw. Float/Double: Bei ActionPut ist der Wert \"long\" => Datenverlust"},
        {"Exact", "2", &ctr, 2,
         "w: ActionPut-Elem(Exact) ist erzw. Float/Double: Bei ActionPut ist der Wert \"long\" => Datenverlust"},
        {"Label", "42", &ctr, 0, "ActionPut:ESTR-Elems(Label) supported only in SURFACE_VIS!"},
        {"Label", "42", &vis, 0, ""},
        {"Local", "5", &vis, 5, messageText(110, "ActionPut")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " = " + c.value);
        const std::string did = std::to_string(&c - cases);
        auto put = actionWith("PUT", {{"ID", c.reference}, {"Wert", c.value}, {"DID", did}});
        put->setSurface(c.surface);
        // Messages pile up over the cases, so silence is tested as an unchanged count and not as
        // an empty list.
        const std::size_t before = sentMessages().size();
        put->check(&root);
        const auto* p = static_cast<const ActionPut*>(put.get());
        EXPECT_EQ(p->getValue(), c.expected);
        // The element is bound in each case, also when the value or the Assign draws a message.
        EXPECT_EQ(p->getElement(), root.findElementRef(c.reference));
        const auto lines = sentMessages();
        if (c.message.empty()) {
            EXPECT_EQ(lines.size(), before);
        } else {
            EXPECT_TRUE(sent(put->getContext(), c.message)) << (lines.empty() ? "" : lines.back());
        }
    }
}

TEST_F(ValueActions, PutOfTheReservedNameOnTheControllersSurfaceBindsNothing) {
    Surface ctr(Surface::SURFACE_CTR);
    auto put = actionWith("PUT", {{"ID", "QLActElement"}, {"Wert", "1"}});
    put->setSurface(&ctr);
    put->check(&root);
    // The reserved name stands for no element of the model here, so the pointer stays null, and
    // that must neither request a quit nor show a box.
    EXPECT_EQ(static_cast<ActionPut*>(put.get())->getElement(), nullptr);
    EXPECT_EQ(requestedQuitCode(), std::nullopt);
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(ValueActions, CopyAndEditCheckEveryReference) {
    // Assign types 10 and 25 are both refused, so COPY's source and its target each give a reason
    // to report.
    record(root, "Counter", numericKind, 10);
    record(root, "Constant", numericKind, 25);
    auto copy = actionWith("COPY", {{"Src", "Counter"}, {"Dst", "Constant"}, {"DID", "1"}});
    copy->check(&root);
    auto edit = actionWith("AEDIT", {{"ID", "Counter"}, {"DID", "2"}});
    edit->check(&root);
    const std::string refused = messageText(110, "Action");
    const auto lines = sentMessages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), copy->getContext() + "|" + refused), 1);
    EXPECT_TRUE(sent(edit->getContext(), refused));
    // Both of COPY's references are reported under one place, the same line once.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(ValueActions, AReferenceLongerThanTheToolsTakeIsReportedOnce) {
    // One character over the limit. The 149 characters tried at the end are the longest reference
    // that still passes.
    const std::string longName(150, 'x');
    record(root, longName, numericKind, 1);
    auto first = chain(actionWith("SET", {{"ID", longName}, {"DID", "1"}}));
    Surface vis(Surface::SURFACE_VIS);
    first->setSurface(&vis);
    // Checked twice in a row, and still the line must have been sent a single time.
    first->check(&root);
    first->check(&root);
    const std::string text = "Element reference longer than 149 characters: " + longName;
    const auto lines = sentMessages();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), first->getContext() + "|" + text), 1);
    const std::string fits(149, 'y');
    checkElemRefLength(fits, "short");
    EXPECT_FALSE(sent("short", "Element reference longer than 149 characters: " + fits));
}

TEST_F(ValueActions, ReferencesFlagTheirElementsAsUsed) {
    record(root, "Shown", binaryKind, 1);
    auto first =
        chain(actionWith("SET", {{"ID", "Level"}}), actionWith("PUT", {{"ID", "Temp"}}),
              actionWith("COPY", {{"Src", "Sel"}, {"Dst", "Plant.Temp"}}), actionWith("AEDIT", {{"ID", "Shown"}}));
    // Called on the first action only; the flags on the elements of the later ones show that the
    // call runs through the whole chain.
    first->flagElemRefs(&root);
    EXPECT_EQ(level->getUseFlags(), 2);
    EXPECT_EQ(temp->getUseFlags(), 2);
    EXPECT_EQ(sel->getUseFlags(), 2);
    EXPECT_EQ(plantTemp->getUseFlags(), 2);
    // An element being edited gets 0x703, which includes the 2 that the other actions set.
    EXPECT_EQ(root.findElementRef("Shown")->getUseFlags(), 0x703);
    // PUT binds its element here too, without check having run.
    EXPECT_EQ(static_cast<ActionPut*>(first->getNext())->getElement(), temp);
}

// --- Edit buffer and edited element ----------------------------------------------------------------

TEST_F(ValueActions, TheEditBufferHoldsTheLargestSelectionTexts) {
    // Size is the number of selections times the mask length plus one: Mode needs 4 * (10 + 1) =
    // 44 and Wide 3 * (19 + 1) = 60. A chain takes the larger and not the sum, whatever the order.
    // Level has no selections and needs 0.
    RecordingElement* mode = record(root, "Mode", binaryKind, 1);
    mode->numSel = 4;
    mode->inputMask = std::string(10, 'W');
    RecordingElement* wide = record(root, "Wide", binaryKind, 1);
    wide->numSel = 3;
    wide->inputMask = std::string(19, 'W');
    struct Case {
        std::vector<const char*> chain;
        int16_t expected;
    };
    const Case cases[] = {
        {{"Mode"}, 44},
        {{"Mode", "Wide"}, 60},
        {{"Wide", "Mode"}, 60},
        {{"Level"}, 0},
    };
    for (const Case& c : cases) {
        // The chain starts with a SET, which must add nothing to the size, and the edit actions
        // behind it are still found.
        auto first = actionWith("SET", {{"ID", "Sel"}});
        for (const char* reference : c.chain) {
            first->append(actionWith("AEDIT", {{"ID", reference}}));
        }
        EXPECT_EQ(first->getEditBufferSize(&root), c.expected);
    }
    // With no module the reference cannot be resolved, and the size is 0.
    EXPECT_EQ(actionWith("AEDIT", {{"ID", "Mode"}})->getEditBufferSize(nullptr), 0);
}

TEST_F(ValueActions, TheEditedElementIsTheFirstEditActionsReference) {
    // Pressure is in none of the modules. It does no harm because the first AEDIT decides and the
    // later one is not used.
    auto first = chain(actionWith("SET", {{"ID", "Level"}}), actionWith("AEDIT", {{"ID", "Temp"}}),
                       actionWith("AEDIT", {{"ID", "Pressure"}}));
    EXPECT_EQ(first->getEditElemName(&root), "Temp");
    EXPECT_EQ(actionWith("SET", {{"ID", "Level"}})->getEditElemName(&root), "");
}

// --- Records for the controller --------------------------------------------------------------------

TEST_F(ValueActions, RecordsInBothLinkWidthsAndByteOrders) {
    struct Case {
        visobjtest::Layout layout;
        std::vector<std::string> records; // last action first
    };
    // SET Level (case 5), PUT Temp = 300 (case 6), AEDIT Sel (case 7), COPY Level -> Temp (5, 6)
    const Case cases[] = {
        {visobjtest::shortLittle,
         {"00 00 15 00 05 00 06 00", "04 00 0c 00 07 00", "08 00 08 00 2c 01 00 00 06 00 00 00", "0b 00 02 00 05 00"}},
        {visobjtest::shortBig,
         {"00 00 00 15 00 05 00 06", "00 04 00 0c 00 07", "00 08 00 08 00 00 01 2c 00 06 00 00", "00 0b 00 02 00 05"}},
        {visobjtest::longLittle,
         {"00 00 00 00 15 00 05 00 06 00 00 00", "04 00 00 00 0c 00 07 00",
          "0a 00 00 00 08 00 00 00 2c 01 00 00 06 00 00 00", "0e 00 00 00 02 00 05 00"}},
        {visobjtest::longBig,
         {"00 00 00 00 00 15 00 05 00 06 00 00", "00 00 00 04 00 0c 00 07",
          "00 00 00 0a 00 08 00 00 00 00 01 2c 00 06 00 00", "00 00 00 0e 00 02 00 05"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        // Each layout needs a module of its own: value cases are kept in the module, and a second
        // run in the same one would not start again at 5.
        Modul current("Root", nullptr);
        current.valueCaseCounter = 5;
        for (const char* name : {"Level", "Temp", "Sel"}) {
            record(current, name, numericKind, 1);
        }
        auto first =
            chain(actionWith("SET", {{"ID", "Level"}}), actionWith("PUT", {{"ID", "Temp"}, {"Wert", "300"}}),
                  actionWith("AEDIT", {{"ID", "Sel"}}), actionWith("COPY", {{"Src", "Level"}, {"Dst", "Temp"}}));
        // Without this PUT would have no number yet, and the 300 in its record comes from here.
        first->check(&current);
        EXPECT_EQ(recordsOfChain(*first, current, c.layout), c.records);
    }
    EXPECT_TRUE(sentMessages().size() >= 1);
}

TEST_F(ValueActions, TheSameElementSharesOneValueCase) {
    auto first = chain(actionWith("SET", {{"ID", "Level"}}), actionWith("INC", {{"ID", "$Level"}}),
                       actionWith("RES", {{"ID", "Temp"}}));
    // Records come last action first: index 0 is RES on Temp, 1 is INC on "$Level" and 2 is SET on
    // "Level". Temp therefore gets case 5, and both spellings of Level share 6.
    const auto records = recordsOfChain(*first, root, visobjtest::shortLittle);
    ASSERT_EQ(records.size(), 3u);
    // Each byte takes three characters with its blank, so 12 skips the four bytes of link and type
    // and leaves the case number.
    EXPECT_EQ(records[0].substr(12), "05 00");
    EXPECT_EQ(records[1].substr(12), "06 00");
    EXPECT_EQ(records[2].substr(12), "06 00");
    // The working reference starts again from the attribute at each compilation.
    EXPECT_EQ(static_cast<ActionInc*>(first->getNext())->getElemRef(), "Level");
    // After a second compilation the text as read must still have its $, or the working reference
    // could not be rebuilt from it.
    first->writeTargetData(writerGenerating(&root, visobjtest::shortLittle).get());
    EXPECT_EQ(static_cast<ActionInc*>(first->getNext())->getIdText(), "$Level");
}

TEST_F(ValueActions, RegisteringGivesTheCasesThatTheRecordsCarry) {
    auto first = chain(actionWith("DEC", {{"ID", "Temp"}}), actionWith("PUT", {{"ID", "Level"}, {"Wert", "1"}}),
                       actionWith("AEDIT", {{"ID", "Sel"}}), actionWith("COPY", {{"Src", "Sel"}, {"Dst", "Level"}}));
    first->check(&root);
    auto writer = writerGenerating(&root, visobjtest::shortLittle);
    first->registerElemRefs(writer.get());
    // Registered from the last action to the first; COPY registers nothing of its own.
    EXPECT_EQ(root.valueCases.size(), 3u);
    EXPECT_EQ(root.valueCases.at(5), "\t\t(long)&Sel;");
    EXPECT_EQ(root.valueCases.at(6), "\t\t(long)&Level;");
    EXPECT_EQ(root.valueCases.at(7), "\t\t(long)&Temp;");
    // The two blocks the writer starts with are still the only ones: registering hands out cases
    // but writes no record.
    EXPECT_EQ(writer->ctrBinData().blocks().size(), 2u);
}

TEST_F(ValueActions, AnElementTheModuleMayNotNameWritesNoRecordAndTakesNoLink) {
    Modul* indy = root.appendChild(std::make_unique<Modul>("Indy", &root));
    // This setting is what stops root from naming an element of Indy, although the reference
    // resolves.
    indy->smType = 1;
    record(*indy, "Secret", numericKind, 1);
    for (const char* tag : {"SET", "AEDIT", "PUT", "COPY"}) {
        SCOPED_TRACE(tag);
        auto own = std::string(tag) == "COPY" ? actionWith(tag, {{"Src", "Level"}, {"Dst", "Indy.Secret"}})
                                              : actionWith(tag, {{"ID", "Indy.Secret"}});
        own->flagElemRefs(&root);
        // The barred action stands behind a SET that is allowed, so the SET's link shows whether a
        // record was left out cleanly.
        auto first = chain(actionWith("SET", {{"ID", "Level"}}), std::move(own));
        const auto records = recordsOfChain(*first, root, visobjtest::shortLittle);
        // The SET is the last record and links to nothing.
        ASSERT_EQ(records.size(), 1u);
        // The first four bytes are a link of 0 and SET's type 2. A link to a record that was never
        // written would show up here as another number.
        EXPECT_EQ(records[0].substr(0, 11), "00 00 02 00");
    }
}

TEST_F(ValueActions, MissingElementsInTheCompilation) {
    struct Case {
        std::vector<actiontest::Attribute> attrs;
        const char* tag;
        bool fatal;
        std::size_t records;
    };
    // A missing element ends the run for all four tags, yet SET, PUT and COPY still write their
    // record while AEDIT writes none. The reserved name is accepted from SET but is fatal in AEDIT
    // and as COPY's target.
    const Case cases[] = {
        {{{"ID", "Nowhere"}}, "SET", true, 1},
        {{{"ID", "QLActElement"}}, "SET", false, 1},
        {{{"ID", "Nowhere"}, {"Wert", "1"}}, "PUT", true, 1},
        {{{"ID", "Nowhere"}}, "AEDIT", true, 0},
        {{{"ID", "QLActElement"}}, "AEDIT", true, 0},
        {{{"Src", "Nowhere"}, {"Dst", "Level"}}, "COPY", true, 1},
        {{{"Src", "Level"}, {"Dst", "QLActElement"}}, "COPY", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.attrs[0].value);
        // A case that asks to quit must not count for the next one, which may expect no quit. Each
        // case therefore gets its own run, texts and box.
        CaseRun caseRun(lineSink);
        setDlgTexts(std::make_unique<CLang>("DlgTexte.txt", dir.path()));
        RecordingMessageBox caseBox;
        setRuntimeMessageBox(&caseBox);
        Modul current("Root", nullptr);
        record(current, "Level", numericKind, 1);
        auto a = actionWith(c.tag, c.attrs);
        EXPECT_EQ(recordsOfChain(*a, current, visobjtest::shortLittle).size(), c.records);
        EXPECT_EQ(requestedQuitCode().has_value(), c.fatal);
        if (c.fatal) {
            ASSERT_FALSE(caseBox.shown.empty());
            // Where the first attribute is the existing Level, the second one holds the missing
            // reference.
            const std::string missing = c.attrs[0].value == "Level" ? c.attrs[1].value : c.attrs[0].value;
            // Outside the export modes the operator is shown message 3 with the reference that is missing.
            EXPECT_EQ(platform::utf16ToWindows1252(caseBox.shown[0]), "Element " + missing + " nicht gefunden");
        }
        // caseBox ends with this pass of the loop, so the global pointer to it has to be taken
        // back first.
        setRuntimeMessageBox(nullptr);
    }
}

TEST_F(ValueActions, TheReservedNameIsEmittedAsItsOwnText) {
    auto set = actionWith("SET", {{"ID", "QLActElement"}});
    const auto records = recordsOfChain(*set, root, visobjtest::shortLittle);
    ASSERT_EQ(records.size(), 1u);
    // Link 0, type 2 and case 5: the reserved name takes a case number like an element does.
    EXPECT_EQ(records[0], "00 00 02 00 05 00");
    // No & in front, unlike the entries for elements such as "(long)&Sel;": the name goes out as
    // it is written.
    EXPECT_EQ(root.valueCases.at(5), "\t\t(long)QLActElement;");
}

TEST_F(ValueActions, AnInElementNamedInItsOwnModuleIsReported) {
    struct Case {
        const char* tag;
        const char* reference;
        const char* className;
        bool reported;
    };
    // Input has Assign type 18. Its bare name inside Plant is reported under the name of the
    // action's class; the same element named by its path from outside is not.
    const Case cases[] = {
        {"SET", "Input", "ActionSet", true},   {"RES", "Input", "ActionRes", true},
        {"INC", "Input", "ActionInc", true},   {"DEC", "Input", "ActionDec", true},
        {"INV", "Input", "ActionInv", true},   {"AEDIT", "Input", "ActionEdit", true},
        {"PUT", "Input", "ActionPut", true},   {"SET", "_\\Plant.Input", "ActionSet", false},
        {"COPY", "Input", "ActionCopy", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.reference);
        const std::string did = std::to_string(&c - cases);
        auto a = std::string(c.tag) == "COPY" ? actionWith(c.tag, {{"Src", c.reference}, {"Dst", "Temp"}, {"DID", did}})
                                              : actionWith(c.tag, {{"ID", c.reference}, {"Wert", "1"}, {"DID", did}});
        a->check(plant);
        const auto records = recordsOfChain(*a, *plant, visobjtest::shortLittle);
        // The report does not keep the record from being written.
        EXPECT_EQ(records.size(), 1u);
        EXPECT_EQ(sent(a->getContext(), messageText(89, c.className)), c.reported);
    }
}

TEST_F(ValueActions, CopyIsReportedAsNotYetOnTheControllerEveryTime) {
    auto copy = actionWith("COPY", {{"Src", "Level"}, {"Dst", "Temp"}, {"DID", "5"}});
    // Taken just before compiling, so the increase is due to this one compilation.
    const int before = errHandler().getErrorCount();
    recordsOfChain(*copy, root, visobjtest::shortLittle);
    EXPECT_TRUE(sent(copy->getContext(), messageText(144, "ActionCopy")));
    EXPECT_GE(errHandler().getErrorCount(), before + 1);
}

TEST_F(ValueActions, PutExpandsItsReferenceOnce) {
    auto put = actionWith("PUT", {{"ID", "$Plant.Temp"}, {"Wert", "4"}});
    put->check(&root);
    put->registerElemRefs(writerGenerating(&root, visobjtest::shortLittle).get());
    const auto* p = static_cast<const ActionPut*>(put.get());
    // The $ is dropped and the dot between module and element becomes an underscore.
    EXPECT_EQ(p->getExpandedRef(), "&Plant_Temp");
    // Emitted again for another module, the kept text is used as it stands.
    plant->valueCaseCounter = 9;
    const auto records = recordsOfChain(*put, *plant, visobjtest::shortLittle);
    ASSERT_EQ(records.size(), 1u);
    // Link 0, type 8, the value 4 in four bytes, case 9 and two bytes of filling.
    EXPECT_EQ(records[0], "00 00 08 00 04 00 00 00 09 00 00 00");
    EXPECT_EQ(plant->valueCases.at(9), "\t\t(long)&Plant_Temp;");
}

} // namespace
