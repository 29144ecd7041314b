/*
 * Tests what the template kinds have in common: the chain they are linked in, the registration of
 * their IDs, run marks, copies, checks and their release. The factories append each new template
 * to the chain of the model roots and hand out a plain pointer that stays valid as long as that
 * chain lives. deviceList() answers its head, or null for an empty chain, and operations meant for
 * all templates are called on that head. IDs are registered while the attribute is set, so a
 * context has to be given before the ID.
 */
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DDat.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/run/SystemSettings.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DeviceTest : public RunTest {
protected:
    // Language 1 selects the English message texts that the expectations are written in.
    void SetUp() override { errHandler().setSystemLanguage(1); }
};

// Lists the chain from head to end as "<ID>:<type code>"; an empty chain gives an empty list, and
// a template without an ID starts with the colon.
std::vector<std::string> chainIds() {
    std::vector<std::string> ids;
    for (const Device* d = deviceList(); d; d = d->getNext()) {
        ids.push_back(d->getId() + ":" + std::to_string(d->getType()));
    }
    return ids;
}

TEST_F(DeviceTest, FactoriesAppendInCreationOrderWithTheTypeCodesOfTheirKinds) {
    newDNum()->setAttr("ID", u"n");
    newDBin()->setAttr("ID", "b");
    newDStr()->setAttr("ID", u"s");
    newDTim()->setAttr("ID", "t");
    newDDat()->setAttr("ID", "d");
    EXPECT_EQ(chainIds(), (std::vector<std::string>{"n:1", "b:2", "s:3", "t:4", "d:5"}));

    // A plain Device made outside the factories is not in the chain. It has type 0, cannot be
    // copied and answers -1, the value for "no forced type".
    const Device plain;
    EXPECT_EQ(plain.getType(), 0);
    EXPECT_EQ(plain.clone(), nullptr);
    EXPECT_EQ(plain.getForcedType(), -1);
}

// The chain's end is remembered between appends; a chain freed and begun again starts from its
// new head and keeps the order of creation.
TEST_F(DeviceTest, AChainBegunAgainAfterItWasFreedKeepsItsCreationOrder) {
    newDNum()->setAttr("ID", u"old");
    // Destroys the first template. The remembered end must be dropped with it, or the next append
    // would link to freed memory.
    modelRoots().deviceChain.reset();
    newDBin()->setAttr("ID", "b");
    newDNum()->setAttr("ID", u"n");
    newDStr()->setAttr("ID", u"s");
    EXPECT_EQ(chainIds(), (std::vector<std::string>{"b:2", "n:1", "s:3"}));
    // The second way to empty the chain has to forget the remembered end just as well.
    modelRoots().release();
    EXPECT_EQ(deviceList(), nullptr);
    newDTim()->setAttr("ID", "t");
    newDDat()->setAttr("ID", "d");
    EXPECT_EQ(chainIds(), (std::vector<std::string>{"t:4", "d:5"}));
}

TEST_F(DeviceTest, ADuplicateIdIsReportedOnceAndLookupsFindTheFirstTemplate) {
    DNum* first = newDNum();
    // The context is stored with the ID at its registration and also opens the message, so it is
    // set first.
    first->setContext("ctx1");
    first->setAttr("ID", u"Temp");
    DNum* second = newDNum();
    second->setContext("ctx2");
    second->setAttr("ID", u"Temp");
    newDStr()->setAttr("ID", u"Other");

    // The report names the context of the second template, whereas the ID map keeps that of the
    // first. The second one still holds its ID and stays in the chain; it just cannot be found by
    // name.
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"ctx2|Multiple device Temp"}));
    EXPECT_EQ(findDevice("Temp"), first);
    EXPECT_EQ(second->getId(), "Temp");
    EXPECT_EQ(deviceIdMap().contexts.at("Temp"), "ctx1");
    EXPECT_EQ(findDevice("Missing"), nullptr);
}

TEST_F(DeviceTest, ResetRunMarksAnswersTheLastTemplateAndClearsEverySelectionMark) {
    DBin* a = newDBin();
    // In a chain of one the template is its own last one.
    EXPECT_EQ(a->resetRunMarks(), a);
    // A number template in between makes sure that the walk passes over kinds without a mark.
    newDNum();
    DBin* c = newDBin();
    a->generated = 1;
    c->generated = 1;
    EXPECT_EQ(deviceList()->resetRunMarks(), c);
    EXPECT_EQ(a->generated, 0);
    EXPECT_EQ(c->generated, 0);

    // Preparing a run clears the marks as well and leaves the templates alive, since the pointer
    // is read afterwards.
    a->generated = 1;
    modelRoots().resetForRun();
    EXPECT_EQ(a->generated, 0);
}

TEST_F(DeviceTest, TemplatesWithoutForcedTypeAreWarnedAboutFromWarningLevelThree) {
    struct Case {
        int16_t level;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {2, {}},
        {3, {"c-a|w: Device(a) : no forced data type", "c-c|w: Device(c) : no forced data type"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // The level is kept in two places, the system settings and the error handler, and the test
        // sets both alike.
        systemSettings().warningLevel = c.level;
        errHandler().setWarningLevel(c.level);
        for (const char* id : {"a", "b", "c"}) {
            DNum* d = newDNum();
            d->setContext(std::string("c-") + id);
            // Widens the one character of the ID to UTF-16 by copying the range from id to id + 1;
            // a longer ID would be cut to its first letter.
            d->setAttr("ID", std::u16string(id, id + 1));
            // Type 6 exempts "b" from the warning, and -1 leaves the other two without a forced
            // type.
            d->setForcedType(std::string(id) == "b" ? 6 : -1);
        }
        deviceList()->checkForcedType();
        EXPECT_EQ(sentMessages(), c.messages) << c.level;
    }
}

TEST_F(DeviceTest, ClonesJoinTheChainWithTheirFieldsButNoEntryTexts) {
    DNum* num = newDNum();
    num->setAttr("ID", u"N");
    num->setAttr("Alarm1", u"1 2");
    num->setAttr("Unit", u"%#176C");
    num->setForcedType(7);
    DBin* bin = newDBin();
    bin->setExpectedEntryCount(2);
    bin->setAttr("ID", "B");
    bin->setAttr("NumSel", "2");
    bin->setAttr("Default", "x");
    bin->setEntryAttr("SelTxt", u"one", 0);
    bin->setEntryAttr("Define", u"ONE", 0);
    DTim* tim = newDTim();
    tim->setAttr("Default", "12:00");
    tim->setAttr("Type", "2");

    // clone() appends the copy to the chain itself, so the result is not to be deleted here. The
    // cast yields null if a copy has the wrong kind, which the assertion below catches.
    const auto* numCopy = dynamic_cast<const DNum*>(num->clone());
    const auto* binCopy = dynamic_cast<const DBin*>(bin->clone());
    const auto* timCopy = dynamic_cast<const DTim*>(tim->clone());
    ASSERT_TRUE(numCopy && binCopy && timCopy);
    EXPECT_EQ(chainIds(), (std::vector<std::string>{"N:1", "B:2", ":4", "N:1", "B:2", ":4"}));
    EXPECT_EQ(numCopy->alarm1High, 2.0);
    EXPECT_EQ(numCopy->unit, u"\u00B0C");
    EXPECT_EQ(numCopy->getForcedType(), 7);
    EXPECT_EQ(binCopy->getNumSel(), 2);
    EXPECT_EQ(binCopy->defaultText, u"x");
    // The copy keeps NumSel 2 and thus its two places, but the texts in them are empty.
    EXPECT_EQ(binCopy->getSelTxt(0), u"");
    EXPECT_EQ(binCopy->getDefine(0), "");
    EXPECT_EQ(timCopy->defaultText, "12:00");
    EXPECT_EQ(timCopy->type, 2);
    // A copy is no second registration of its ID.
    EXPECT_TRUE(sentMessages().empty());
}

TEST_F(DeviceTest, TheChecksOfStringTimeAndDateTemplatesNameTheirKind) {
    struct Case {
        const char* kind;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"ESTR", {"c|Missing Type ID", "c|Missing text length in EStr"}},
        {"ESTR ok", {}},
        {"ETIM", {"c|Missing Type ID"}},
        {"EDAT", {"c|Missing Type ID"}},
        {"EDAT Modus", {"c|EDAT(D) : 'mode' not supported"}},
        {"ETIM Modus", {"c|ETIM(T) : 'mode' not supported"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        const std::string kind = c.kind;
        Device* device = nullptr;
        if (kind == "ESTR") {
            device = newDStr();
        } else if (kind == "ESTR ok") {
            DStr* s = newDStr();
            s->setAttr("ID", u"S");
            s->setAttr("MaxChar", u"8");
            device = s;
        } else if (kind == "ETIM") {
            device = newDTim();
        } else if (kind == "EDAT") {
            device = newDDat();
        } else {
            // The cast gives both branches a common type, as pointers to two sibling classes have
            // none of their own.
            TimeDateDevice* d = kind == "EDAT Modus" ? static_cast<TimeDateDevice*>(newDDat()) : newDTim();
            d->setContext("c");
            d->setAttr("ID", kind == "EDAT Modus" ? "D" : "T");
            // The unsupported mode is reported as soon as it is set, with the ID in the message;
            // so the ID comes first and these rows need no check().
            d->setAttr("Modus", "1");
            device = d;
        }
        device->setContext("c");
        if (kind.find("Modus") == std::string::npos) {
            deviceList()->check();
        }
        EXPECT_EQ(sentMessages(), c.messages) << c.kind;
    }
}

// Counts its living instances in a variable of the test. The destructor writes through the
// reference, so the variable has to outlive every instance.
struct CountedDevice : Device {
    explicit CountedDevice(int& alive) : alive_(alive) { ++alive_; }
    ~CountedDevice() override { --alive_; }
    int& alive_;
};

TEST_F(DeviceTest, FreeingTheHeadFreesTheWholeChain) {
    int alive = 0;
    for (int i = 0; i < 1000; ++i) {
        appendDevice(std::make_unique<CountedDevice>(alive));
    }
    EXPECT_EQ(alive, 1000);
    // Letting go of the head alone must destroy all 1000 templates, which has to bring the counter
    // back to 0.
    modelRoots().deviceChain.reset();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(deviceList(), nullptr);
}

} // namespace
