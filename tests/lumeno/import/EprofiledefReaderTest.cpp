/*
 * Checks how energy groups and energy profiles get from a model file into the two maps of
 * modelRoots(), and which messages and log entries the import leaves. A test hands an XML fragment
 * to import(), which writes it to modul.xml and runs the whole reader on it; the result is then
 * read back from the maps, the error handler's sent lines and the log file. Profiles name their
 * group, and the name is resolved only after the walk, so the order of the sections in the file
 * does not matter.
 */
#include "lumeno/import/EprofiledefReader.h"
#include "fundel/Fundel.h"
#include "lumeno/codegen/ElementInfo.h"
#include "lumeno/elements/EProfile.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/model/ModelRoots.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The helpers flatten maps and messages into strings, so that one comparison covers name, place
// and group link, and a failure prints them all.
class EprofiledefReaderTest : public RunTest {
protected:
    // The language has to be set before an import, as the message texts expected below are those
    // of language 1.
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        errHandler().setSystemLanguage(1);
    }

    // Reads a model file whose root holds `content`, with the steps after the walk.
    void import(const std::string& content) {
        // The root element appears as "SDL" in the context paths, whatever its own tag.
        dir.write("modul.xml", "<?xml version=\"1.0\"?><MODEL>" + content + "</MODEL>");
        ImportXml importer;
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_EQ(importer.readFile("modul.xml"), 0);
    }

    // getName() of a group gives its source and context path, not its key, so an entry reads like
    // "Heat=modul.xml\tSDL/EGROUPS/EGROUP/DID 1/".
    static std::vector<std::string> groupNames() {
        std::vector<std::string> names;
        for (const auto& [name, group] : modelRoots().energyGroups) {
            names.push_back(name + "=" + group.getName());
        }
        return names;
    }

    // An entry is the profile's name, its place and the place of its group; "-" stands for a null
    // group reference.
    static std::vector<std::string> profileNames() {
        std::vector<std::string> names;
        for (const auto& [name, profile] : modelRoots().energyProfiles) {
            const ElementInfo* group = profile.getEGroupRef();
            names.push_back(name + "=" + profile.getContext() + " -> " + (group ? group->getName() : "-"));
        }
        return names;
    }

    // Opened in binary so that the "\r\n" line ends reach the comparisons unchanged.
    static std::string log() {
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Builds a sent line of the error handler; `context` starts below "SDL/" and brings its own
    // closing slash.
    static std::string line(const std::string& context, const std::string& message) {
        return "[COMMON]\tmodul.xml\tSDL/" + context + "\t" + message + "\r\n";
    }
};

// "Late" stands before its group "Light", with the two in separate sections at the root; it gets
// its group only because the references are resolved after the whole file is read.
TEST_F(EprofiledefReaderTest, GroupsAndProfilesAreReadInsideTheSectionAndAtTheRootAlike) {
    import("<EPROFILES><EPROFILE DID=\"9\" Name=\"Late\" EGroup=\"Light\"/></EPROFILES>"
           "<EPROFILEDEF><COMMENT>energy</COMMENT>"
           "  <EGROUPS><EGROUP DID=\"1\" Name=\"Heat\" ID=\"EN_HEAT\" Info=\"i\" Description=\"W\u00e4rme\""
           "                   COUnit=\"kWh\" COConversion=\"$co*2\" Other=\"x\"/></EGROUPS>"
           "  <EPROFILES><EPROFILE DID=\"2\" Name=\"Pump\" Desc=\"d\" Info=\"i\" Behavior=\"$act*$arg[0]\""
           "                       EGroup=\"Heat\" Name2=\"x\"/></EPROFILES>"
           "</EPROFILEDEF>"
           "<EGROUPS><EGROUP DID=\"3\" Name=\"Light\"/></EGROUPS>");
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"Heat=modul.xml\tSDL/EPROFILEDEF/EGROUPS/EGROUP/DID 1/",
                                                      "Light=modul.xml\tSDL/EGROUPS/EGROUP/DID 3/"}));
    EXPECT_EQ(profileNames(),
              (std::vector<std::string>{
                  "Late=modul.xml\tSDL/EPROFILES/EPROFILE/DID 9/ -> modul.xml\tSDL/EGROUPS/EGROUP/DID 3/",
                  "Pump=modul.xml\tSDL/EPROFILEDEF/EPROFILES/EPROFILE/DID 2/ -> "
                  "modul.xml\tSDL/EPROFILEDEF/EGROUPS/EGROUP/DID 1/"}));
    const ElementInfo& heat = modelRoots().energyGroups.at("Heat");
    EXPECT_EQ(heat.getId(), u"EN_HEAT");
    EXPECT_EQ(heat.getInfo(), u"i");
    // The umlaut goes into the file as a narrow string and has to come back as the single UTF-16
    // unit 00E4.
    EXPECT_EQ(heat.getDescription(), u"W\u00E4rme");
    EXPECT_EQ(heat.getUnit(), u"kWh");
    EXPECT_EQ(heat.getConversion(), u"$co*2");
    const EProfile& pump = modelRoots().energyProfiles.at("Pump");
    EXPECT_EQ(pump.getDesc(), u"d");
    EXPECT_EQ(pump.getInfo(), u"i");
    EXPECT_EQ(pump.getBehavior(), u"$act*$arg[0]");
    // The COMMENT element and the attributes Other and Name2 pass without a message.
    EXPECT_TRUE(errHandler().getSentLines().empty());
}

// A missing Name counts as the empty name, so two nameless groups collide and the message shows
// two blanks. In the third case the kept profile P has no EGroup: the dropped second P names the
// existing group G, but nothing of it is taken over, and the lookup of the empty name fails. The
// duplicate is reported first, during the walk, the lookup after it.
TEST_F(EprofiledefReaderTest, ANameDefinedTwiceKeepsTheFirstAndReportsTheSecondWhereItStands) {
    struct Case {
        const char* content;
        std::vector<std::string> groups;
        std::vector<std::string> profiles;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"<EGROUPS><EGROUP DID=\"1\" Name=\"Heat\" ID=\"A\"/><EGROUP DID=\"2\" Name=\"Heat\" ID=\"B\"/></EGROUPS>",
         {"Heat=modul.xml\tSDL/EGROUPS/EGROUP/DID 1/"},
         {},
         {line("EGROUPS/EGROUP/DID 2/", "The energy group Heat is defined multiple times.")}},
        {"<EGROUPS><EGROUP DID=\"1\"/><EGROUP DID=\"2\"/></EGROUPS>",
         {"=modul.xml\tSDL/EGROUPS/EGROUP/DID 1/"},
         {},
         {line("EGROUPS/EGROUP/DID 2/", "The energy group  is defined multiple times.")}},
        {"<EPROFILES><EPROFILE DID=\"1\" Name=\"P\"/></EPROFILES>"
         "<EPROFILEDEF><EPROFILES><EPROFILE DID=\"2\" Name=\"P\" EGroup=\"G\"/></EPROFILES></EPROFILEDEF>"
         "<EGROUPS><EGROUP DID=\"3\" Name=\"G\"/></EGROUPS>",
         {"G=modul.xml\tSDL/EGROUPS/EGROUP/DID 3/"},
         {"P=modul.xml\tSDL/EPROFILES/EPROFILE/DID 1/ -> -"},
         {line("EPROFILEDEF/EPROFILES/EPROFILE/DID 2/", "The energy profile P is defined multiple times."),
          line("EPROFILES/EPROFILE/DID 1/", "Can't find energy group .")}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // Set again in each case, after CaseRun has begun a new run.
        errHandler().setSystemLanguage(1);
        import(c.content);
        EXPECT_EQ(groupNames(), c.groups) << c.content;
        EXPECT_EQ(profileNames(), c.profiles) << c.content;
        EXPECT_EQ(errHandler().getSentLines(), c.lines) << c.content;
        // Duplicates and failed lookups both count as errors, one per line.
        EXPECT_EQ(errHandler().getErrorCount(), static_cast<int>(c.lines.size())) << c.content;
    }
    // The first group's attributes stay as they were.
    const CaseRun caseRun(lineSink);
    import(cases[0].content);
    EXPECT_EQ(modelRoots().energyGroups.at("Heat").getId(), u"A");
}

// The file order is b, C, a, but the messages come as C, a, b: capitals sort before small letters,
// by character code. The DIDs therefore appear as 2, 3, 1.
TEST_F(EprofiledefReaderTest, ProfilesFindTheirGroupsInAscendingOrderOfTheirNames) {
    import("<EPROFILES><EPROFILE DID=\"1\" Name=\"b\" EGroup=\"X\"/><EPROFILE DID=\"2\" Name=\"C\" EGroup=\"Y\"/>"
           "<EPROFILE DID=\"3\" Name=\"a\" EGroup=\"Z\"/></EPROFILES>");
    EXPECT_EQ(errHandler().getSentLines(),
              (std::vector<std::string>{line("EPROFILES/EPROFILE/DID 2/", "Can't find energy group Y."),
                                        line("EPROFILES/EPROFILE/DID 3/", "Can't find energy group Z."),
                                        line("EPROFILES/EPROFILE/DID 1/", "Can't find energy group X.")}));
}

// A DEBUG directly below EPROFILEDEF is an unknown tag and changes no source. The one inside
// EGROUPS does, and its source stays in force after the list ends: the profile P in the following
// EPROFILES still gets "groups.src".
TEST_F(EprofiledefReaderTest, ADebugElementNamesTheSourceOnlyInsideTheListsOfGroupsAndProfiles) {
    import("<EPROFILEDEF><DEBUG File=\"outer.src\"/><BOGUS/>"
           "  <EGROUPS><DEBUG File=\"groups.src\"/><EGROUP DID=\"1\" Name=\"G\"/><EPROFILE DID=\"5\" Name=\"x\"/>"
           "  </EGROUPS>"
           "  <EPROFILES><EGROUP DID=\"6\" Name=\"y\"/><EPROFILE DID=\"2\" Name=\"P\" EGroup=\"G\"/></EPROFILES>"
           "</EPROFILEDEF>");
    EXPECT_EQ(groupNames(), (std::vector<std::string>{"G=groups.src\tSDL/EPROFILEDEF/EGROUPS/EGROUP/DID 1/"}));
    EXPECT_EQ(profileNames(), (std::vector<std::string>{"P=groups.src\tSDL/EPROFILEDEF/EPROFILES/EPROFILE/DID 2/ -> "
                                                        "groups.src\tSDL/EPROFILEDEF/EGROUPS/EGROUP/DID 1/"}));
    const std::string text = log();
    // EPROFILE and EGROUP are in this list because each also stands in the other's section, where
    // it is unknown.
    for (const char* tag : {"DEBUG", "BOGUS", "EPROFILE", "EGROUP"}) {
        // The line end in the searched text pins the whole tag; without it "EGROUP" would also
        // match an entry for "EGROUPS".
        EXPECT_NE(text.find(std::string("Unbekanntes Xml-Tag: ") + tag + "\r\n"), std::string::npos) << tag;
    }
    EXPECT_EQ(text.find("outer.src"), std::string::npos);
    // Unknown tags go to the log alone, not to the sent lines.
    EXPECT_TRUE(errHandler().getSentLines().empty());
}

} // namespace
