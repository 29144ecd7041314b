#include "lumeno/codegen/ElementInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds attributes to an ElementInfo by name and reads them back through its getters, checking
// that five exact names are stored, that others change nothing and that the construction text
// stays the name.
TEST(ElementInfo, KeepsItsFiveTextsAndIgnoresOtherNames) {
    ElementInfo group("???\tSDL/EPROFILEDEF/EGROUPS/EGROUP/DID 7/");
    EXPECT_EQ(group.getId(), u"");
    EXPECT_EQ(group.getUnit(), u"");

    struct Case {
        const char* attribute;
        std::u16string value;
    };
    // The near misses follow the exact names, so matching without regard to case, by prefix or
    // with blanks trimmed would overwrite a stored text.
    const std::vector<Case> cases{
        {"ID", u"EN_HEAT"},
        {"Info", u"Heizung"},
        {"Description", u"W\u00E4rme \u20AC"},
        {"COUnit", u"kWh"},
        {"COConversion", u"$co*2"},
        {"id", u"lower case"},
        {"Name", u"Heat"},
        {"DID", u"7"},
        {"Unit", u"J"},
        {"Descriptio", u"cut"},
        {"COConversion ", u"blank"},
        {"", u"no name"},
    };
    for (const Case& c : cases) {
        group.setAttribute(c.attribute, c.value);
    }
    EXPECT_EQ(group.getName(), "???\tSDL/EPROFILEDEF/EGROUPS/EGROUP/DID 7/");
    EXPECT_EQ(group.getId(), u"EN_HEAT");
    EXPECT_EQ(group.getInfo(), u"Heizung");
    EXPECT_EQ(group.getDescription(), u"W\u00E4rme \u20AC");
    EXPECT_EQ(group.getUnit(), u"kWh");
    EXPECT_EQ(group.getConversion(), u"$co*2");
}

TEST(ElementInfo, ALaterValueReplacesAnEarlierOne) {
    ElementInfo group("ctx");
    group.setAttribute("COUnit", u"Wh");
    // An empty value counts as a value too: it clears Wh.
    group.setAttribute("COUnit", u"");
    EXPECT_EQ(group.getUnit(), u"");
}

} // namespace
