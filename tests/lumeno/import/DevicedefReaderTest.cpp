/*
 * DEVICEDEF sections are imported and the resulting device templates are checked by lookup, by
 * their chain and by the messages sent. walk() puts the given entries into a minimal model and
 * runs a fresh importer over it. The tests follow the counting of selection entries, the text form
 * each kind of device keeps its default in, and the order in which reading, checking and warning
 * report their findings.
 */
#include "lumeno/elements/DBin.h"
#include "lumeno/elements/DNum.h"
#include "lumeno/elements/DStr.h"
#include "lumeno/elements/DTim.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/run/SystemSettings.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class DevicedefReaderTest : public RunTest {
protected:
    void SetUp() override { dir.write("statmach.txt", "###1 template\r\n"); }

    // rootAttributes is pasted directly behind "<MODEL", so a non-empty value has to begin with a
    // blank.
    void walk(const std::string& devicedef, const std::string& rootAttributes = "") {
        importer = std::make_unique<ImportXml>();
        errHandler().setSystemLanguage(1);
        const auto parsed =
            parser.parse("<MODEL" + rootAttributes + "><DEVICEDEF>" + devicedef + "</DEVICEDEF></MODEL>", "modul.xml");
        ASSERT_TRUE(parsed.root);
        importer->importSections(parsed.root);
    }

    XmlParser parser;
    std::unique_ptr<ImportXml> importer;
};

// A numeric device that sends no message of its own, so what a case reports comes from the entries
// added to it.
const std::string goodNum =
    R"(<ENUM DID="1" ID="N" Digits="3" Low="0" High="9" Alarm1="1 8" Alarm2="0 9" Unit="%#176C"/>)";

TEST_F(DevicedefReaderTest, EntriesAreCountedBeforeNumSelAndNumberedWithoutComments) {
    struct Case {
        const char* name;
        std::string ebin;
        int32_t numSel;
        std::vector<std::string> entries;
        std::vector<std::string> messages;
    };
    const std::string context = "???\tSDL/DEVICEDEF/EBIN/DID 2/";
    // NumSel 3 against five entries is corrected to 5 with a message. A negative NumSel keeps its
    // sign and is compared by its amount, so -4 with four entries passes. COMMENT and OTHER do not
    // count, which leaves two entries for NumSel 2. Without NumSel the number stays 0, the entry
    // present is not kept, and two messages follow.
    const Case cases[] = {
        {"corrected",
         R"(<EBIN DID="2" ID="M" NumSel="3"><EB_ENTRY SelTxt="a" Define="A"/><EB_ENTRY SelTxt="b" Define="B"/>)"
         R"(<EB_ENTRY SelTxt="c" Define="C"/><EB_ENTRY SelTxt="d" Define="D"/><EB_ENTRY SelTxt="e" Define="E"/></EBIN>)",
         5,
         {"a/A", "b/B", "c/C", "d/D", "e/E"},
         {context + "|DBin (M) : NumSel is wrong "}},
        {"multiselective",
         R"(<EBIN DID="2" ID="M" NumSel="-4"><EB_ENTRY SelTxt="a"/><EB_ENTRY SelTxt="b"/><EB_ENTRY SelTxt="c"/>)"
         R"(<EB_ENTRY SelTxt="d"/></EBIN>)",
         -4,
         {"a/", "b/", "c/", "d/"},
         {}},
        {"comment and stray tag",
         R"(<EBIN DID="2" ID="M" NumSel="2"><EB_ENTRY SelTxt="a"/><COMMENT>x</COMMENT><OTHER/>)"
         R"(<EB_ENTRY SelTxt="b"/></EBIN>)",
         2,
         {"a/", "b/"},
         {}},
        {"no NumSel",
         R"(<EBIN DID="2" ID="M"><EB_ENTRY SelTxt="a"/></EBIN>)",
         0,
         {},
         {context + "|The number of selection entries is limited to 60 entries",
          context + "|Missing EB_ENTRYs in EBIN"}},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop. The message list is compared as a whole below, so lines
        // of an earlier case would make a later one fail.
        const CaseRun caseRun(lineSink);
        walk(goodNum + c.ebin);
        const auto* dbin = dynamic_cast<const DBin*>(findDevice("M"));
        ASSERT_NE(dbin, nullptr) << c.name;
        EXPECT_EQ(dbin->getNumSel(), c.numSel) << c.name;
        std::vector<std::string> entries;
        for (std::size_t n = 0; n < dbin->entryCount(); ++n) {
            // The selection text is UTF-16 and the define is narrow, so the text is converted
            // before the two are joined.
            entries.push_back(platform::utf16ToWindows1252(dbin->getSelTxt(static_cast<int16_t>(n))) + "/" +
                              dbin->getDefine(static_cast<int16_t>(n)));
        }
        EXPECT_EQ(entries, c.entries) << c.name;
        EXPECT_EQ(sentMessages(), c.messages) << c.name;
    }
    // The stray tag sent no message in its case; its trace is this line in the log.
    EXPECT_NE(dir.read("Common.log").find("Unbekanntes Xml-Tag: OTHER\r\n"), std::string::npos);
}

TEST_F(DevicedefReaderTest, EveryKindIsReadWithItsPlaceAndItsValueForm) {
    walk(goodNum +
         R"(<ESTR DID="3" ID="S" MaxChar="4" Default="&#x20AC;5"/><ETIM DID="4" ID="T" Type="2" Default="&#x20AC;"/>)"
         R"(<EDAT DID="5" ID="D" Type="1"/><COMMENT/><DEBUG File="types.src"/>)");
    EXPECT_TRUE(sentMessages().empty()) << testing::PrintToString(sentMessages());
    std::vector<std::string> chain;
    for (const Device* d = deviceList(); d; d = d->getNext()) {
        chain.push_back(d->getId() + " " + std::to_string(d->getType()) + " " + d->getContext());
    }
    // Devices are chained in document order, each with its type number and its place. COMMENT and
    // DEBUG add no device.
    EXPECT_EQ(chain,
              (std::vector<std::string>{"N 1 ???\tSDL/DEVICEDEF/ENUM/DID 1/", "S 3 ???\tSDL/DEVICEDEF/ESTR/DID 3/",
                                        "T 4 ???\tSDL/DEVICEDEF/ETIM/DID 4/", "D 5 ???\tSDL/DEVICEDEF/EDAT/DID 5/"}));
    // The "%#176" in the unit text is turned into the character with that number, 176 being
    // U+00B0, the degree sign.
    EXPECT_EQ(dynamic_cast<const DNum*>(findDevice("N"))->unit, u"\u00B0C");
    // UTF-16 for strings, the code page for times and dates.
    EXPECT_EQ(dynamic_cast<const DStr*>(findDevice("S"))->defaultText, u"\u20AC5");
    // The euro sign is U+20AC in UTF-16 and the single byte 80 in Windows-1252.
    EXPECT_EQ(dynamic_cast<const DTim*>(findDevice("T"))->defaultText, "\x80");
    // The File attribute of DEBUG ends up as the error handler's source name.
    EXPECT_EQ(errHandler().getSourceName(), std::optional<std::string>("types.src"));
}

TEST_F(DevicedefReaderTest, TemplatesAreCheckedAfterTheirSectionThenWarnedAboutWithoutForcedType) {
    // Without the Ctr attribute on the root, the devices of the tests above draw no warning about
    // a forced data type.
    walk(R"(<ESTR DID="3" ID="S"/><ESTR DID="4" ID="S" MaxChar="2"/>)", R"( Ctr="WL=3")");
    // The order shows the passes. The duplicate is noticed while reading, at DID 4; the missing
    // MaxChar of DID 3 comes up in the check after the section; the warnings follow last. Both
    // devices named S get one, so the duplicate is reported but still kept.
    EXPECT_EQ(sentMessages(),
              (std::vector<std::string>{"???\tSDL/DEVICEDEF/ESTR/DID 4/|Multiple device S",
                                        "???\tSDL/DEVICEDEF/ESTR/DID 3/|Missing text length in EStr",
                                        "???\tSDL/DEVICEDEF/ESTR/DID 3/|w: Device(S) : no forced data type",
                                        "???\tSDL/DEVICEDEF/ESTR/DID 4/|w: Device(S) : no forced data type"}));
}

TEST_F(DevicedefReaderTest, AnEmptySectionMakesNoTemplate) {
    walk("");
    EXPECT_EQ(deviceList(), nullptr);
    EXPECT_TRUE(sentMessages().empty());
}

} // namespace
