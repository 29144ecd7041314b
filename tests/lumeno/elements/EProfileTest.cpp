/*
 * Checks how an energy profile stores its attributes, turns its behaviour template into the
 * expression for one element, and finds its energy group by name. setAttr only stores texts;
 * expandProfileText and resolveEGroup work on them later, and faults in them show up only then.
 * Faults come back as lines from the error handler, each under the context it is blamed on: the
 * profile for a bad template, the caller for a missing argument.
 */
#include "lumeno/elements/EProfile.h"
#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EProfileTest : public RunTest {
protected:
    // The expected messages are the English ones, so the language is fixed before each test.
    void SetUp() override { errHandler().setSystemLanguage(1); }

    // Builds a line exactly as the handler sends it, tabs and line end included, because the tests
    // compare whole lines.
    static std::string line(const std::string& context, const std::string& message) {
        return "[COMMON]\t" + context + "\t" + message + "\r\n";
    }
};

TEST_F(EProfileTest, KeepsItsFourAttributesAndIgnoresOtherNames) {
    EProfile profile("ctx");
    profile.setAttr("Desc", u"Pumpe");
    profile.setAttr("Info", u"l\u00E4uft");
    profile.setAttr("Behavior", u"$act*2");
    profile.setAttr("EGroup", u"Heat");
    profile.setAttr("Name", u"P");
    // Names are matched with their case. Were this one accepted, it would overwrite the
    // description set above.
    profile.setAttr("desc", u"lower case");
    profile.setAttr("DID", u"4");
    EXPECT_EQ(profile.getContext(), "ctx");
    EXPECT_EQ(profile.getDesc(), u"Pumpe");
    EXPECT_EQ(profile.getInfo(), u"l\u00E4uft");
    EXPECT_EQ(profile.getBehavior(), u"$act*2");
    EXPECT_EQ(profile.getEGroupName(), "Heat");
    // Storing the name does not look up the group; the pointer stays null until resolveEGroup
    // runs.
    EXPECT_EQ(profile.getEGroupRef(), nullptr);
}

TEST_F(EProfileTest, ExpandsTheTemplateForOneElement) {
    struct Case {
        std::u16string behavior;
        const char* act;
        const char* arguments;
        std::string expected;
        std::vector<std::string> lines; // under "prof" for the profile, "call" for the caller
    };
    const char* unknown = "Unknown variable in behavior of energy profile: ";
    // Blanks, commas and dollar signs all separate arguments, and empty pieces are dropped, so the
    // fourth row still yields 0.5 and 2. Empty brackets mean index 0. A missing argument or a bad
    // index leaves a gap and the rest of the text stands, but an unknown variable empties the
    // whole result. Its name runs on over letters, digits and underscores, as in $foo_1.
    const Case cases[] = {
        {u"$act*$arg[0]+$arg[1]", "Pump1", "0.5, 2", "Pump1*0.5+2", {}},
        {u"$act*$arg[0]+$arg[1]", "Pump1", "0.5 2", "Pump1*0.5+2", {}},
        {u"$act*$arg[0]+$arg[1]", "Pump1", "0.5,2", "Pump1*0.5+2", {}},
        {u"$act*$arg[0]+$arg[1]", "Pump1", " ,$0.5$$ 2, ", "Pump1*0.5+2", {}},
        {u"$act+$act", "P", "", "P+P", {}},
        {u"3*$arg[00]+$arg[]", "P", "7 8", "3*7+7", {}},
        {u"plain", "P", "", "plain", {}},
        {u"\u20AC$act", "P", "", "\x80P", {}},
        {u"$act+$arg[2]", "P", "0.5,2", "P+", {line("call", "Parameter 2 wasn't passed to energy profile.")}},
        {u"$arg[0]", "P", "", "", {line("call", "Parameter 0 wasn't passed to energy profile.")}},
        {u"a$arg[-1]b", "P", "1", "ab", {line("prof", "Invalid index for argument $arg[-1].")}},
        {u"a$arg[x]b", "P", "1", "ab", {line("prof", "Invalid index for argument $arg[x].")}},
        {u"$act+$foo", "P", "", "", {line("prof", std::string(unknown) + "$foo")}},
        {u"$act+$foo_1*2+$arg[0]", "P", "1", "", {line("prof", std::string(unknown) + "$foo_1")}},
        {u"x$", "P", "", "", {line("prof", std::string(unknown) + "$")}},
        // "$arg" without its brackets is not an argument reference.
        {u"$act*$arg+1", "P", "1", "", {line("prof", std::string(unknown) + "$arg")}},
        {u"$arg 0]", "P", "1", "", {line("prof", std::string(unknown) + "$arg")}},
        {u"$arg[0", "P", "1", "", {line("prof", std::string(unknown) + "$arg")}},
        {u"$arg2", "P", "1 2 3", "", {line("prof", std::string(unknown) + "$arg2")}},
        // An element name that itself holds a reference is not expanded again.
        {u"$act+1", "$act", "", "$act+1", {}},
        {u"$act+$arg[0]", "$arg[0]", "5", "$arg[0]+5", {}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // Set again once the row's own run exists, so that the messages do not depend on the
        // language that run starts with.
        errHandler().setSystemLanguage(1);
        EProfile profile("prof");
        profile.setAttr("Behavior", c.behavior);
        EXPECT_EQ(expandProfileText(profile, c.act, c.arguments, "call"), c.expected) << c.act << " " << c.arguments;
        EXPECT_EQ(errHandler().getSentLines(), c.lines) << c.act << " " << c.arguments;
    }
}

TEST_F(EProfileTest, ResolvesItsGroupByNameOrReportsItOnce) {
    struct Case {
        std::u16string egroup;
        const char* group; // the name of the group found; null for none
        std::vector<std::string> lines;
    };
    // The attribute is UTF-16 and the group names are Windows-1252, so the umlaut must be
    // converted before the lookup. Case counts, and an empty name is reported like any other that
    // is not found.
    const Case cases[] = {
        {u"Heat", "Heat", {}},
        {u"K\u00FChl", "K\xFChl", {}},
        {u"heat", nullptr, {line("prof", "Can't find energy group heat.")}},
        {u"", nullptr, {line("prof", "Can't find energy group .")}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        // The groups are entered before the profile is resolved, since the lookup sees only what
        // is there at that moment.
        auto& groups = modelRoots().energyGroups;
        groups.try_emplace("Heat", "heat-ctx");
        groups.try_emplace("K\xFChl", "cool-ctx");
        EProfile profile("prof");
        profile.setAttr("EGroup", c.egroup);
        profile.resolveEGroup();
        if (c.group) {
            // The addresses are compared: the profile has to point to the entry in the shared map
            // and not to a copy of it.
            EXPECT_EQ(profile.getEGroupRef(), &groups.at(c.group)) << c.group;
        } else {
            EXPECT_EQ(profile.getEGroupRef(), nullptr);
        }
        EXPECT_EQ(errHandler().getSentLines(), c.lines);
    }
}

} // namespace
