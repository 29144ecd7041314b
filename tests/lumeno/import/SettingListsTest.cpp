/*
 * Feeds model attributes and the comma separated lists Acq, Ctr and Desk to applySystemDef() and
 * checks where the values arrive: in SystemSettings, in the define list, in the messages, in the
 * language settings and in the settings of the display library. The first tests run tables of
 * single calls through runCases(), which gives each case a run of its own. Two later ones take
 * their cases from the key table itself, so that new rows are covered without a new test. The rest
 * look at the settings view, the titles, the menu levels, the helpers that parse a value, and the
 * languages.
 */
#include "lumeno/import/SettingLists.h"
#include "fundel/Fundel.h"
#include "lumeno/codegen/Define.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/plugin/ModeFlags.h"
#include "pagora/ModelSettings.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

class SettingListsTest : public RunTest {
protected:
    void SetUp() override { errHandler().setSystemLanguage(1); }
};

std::vector<std::string> definesMade() {
    std::vector<std::string> result;
    for (const Define& define : defineList()) {
        // A define becomes text such as VERS_SOFT=3, in the order of the list.
        result.push_back(define.name + "=" + define.data);
    }
    return result;
}

// The message texts sent, without category and place.
std::vector<std::string> messagesSent() {
    std::vector<std::string> result;
    for (const std::string& line : errHandler().getSentLines()) {
        // The text starts behind the last tab. Without a tab rfind() gives npos, and adding 1
        // wraps to 0, so the line is then taken from its start. The length leaves out the two
        // characters that end the line.
        const std::size_t text = line.rfind('\t') + 1;
        result.push_back(line.substr(text, line.size() - text - 2));
    }
    return result;
}

using Check = std::function<void(const SystemSettings&)>;

// One call of applySystemDef() and its complete effect: messages and defines are compared in full,
// so an empty list states that none may appear.
struct Case {
    const char* attribute;
    const char* value;
    Check check;
    std::vector<std::string> messages;
    std::vector<std::string> defines; // newest first
};

void runCases(const std::vector<Case>& cases, const std::shared_ptr<RecordingLineSink>& lineSink) {
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // SetUp() has set the language already, but before this case's CaseRun was made, so it is
        // set again inside it.
        errHandler().setSystemLanguage(1);
        SCOPED_TRACE(std::string(c.attribute) + "=\"" + c.value + "\"");
        applySystemDef(systemSettings(), c.attribute, c.value);
        c.check(systemSettings());
        EXPECT_EQ(messagesSent(), c.messages);
        EXPECT_EQ(definesMade(), c.defines);
    }
}

// Attribute names are case sensitive: xa and title change nothing, XA does. SysCode finds its
// words inside longer ones, so DIAG_ONX still gives DIAG_ON. VERSION keeps its text, but the
// define gets a rounded number: 2.7 gives 3 and 0.4 gives 0, the latter with a message.
TEST_F(SettingListsTest, AttributesAndTheAcquisitionList) {
    runCases(
        {
            {"Acq",
             "AR=5, SR=20",
             [](const SystemSettings& s) {
                 // 5 is below the limit of 10, so the rate and its model copy stay at 1000. The
                 // entry after it is still read.
                 EXPECT_EQ(s.acquisitionRate, 1000);
                 EXPECT_EQ(s.modelAcquisitionRate, 1000);
                 EXPECT_EQ(s.storeRate, 20);
                 EXPECT_EQ(s.modelStoreRate, 20);
             },
             {"AR must be >= 10 ms"},
             {}},
            {"Acq",
             " TG=0,,CG=-5, BG=15",
             [](const SystemSettings& s) {
                 // 0 and -5 are not taken, and no message is sent for them. The leading blank and
                 // the empty entry between two commas do no harm.
                 EXPECT_EQ(s.tGraLimit, 20);
                 EXPECT_EQ(s.modelTGraLimit, 20);
                 EXPECT_EQ(s.tGraCompressed, 20);
                 EXPECT_EQ(s.tGraBurst, 15);
             },
             {},
             {}},
            {"Acq",
             "AR=",
             [](const SystemSettings& s) { EXPECT_EQ(s.acquisitionRate, 1000); },
             {"AR must be >= 10 ms"},
             {}},
            {"Acq",
             "AR= =300,ET=9,CD=My.dll",
             [](const SystemSettings& s) {
                 // Blanks and further equal signs in front of the value are skipped, so "= =300"
                 // gives 300. The refused ET leaves 5000 in place.
                 EXPECT_EQ(s.acquisitionRate, 300);
                 EXPECT_EQ(s.eventTolerance, 5000);
                 EXPECT_EQ(s.comDllName, "My.dll");
             },
             {"ET must be >= 10 ms"},
             {}},
            {"Acq",
             "IR=0,PR=1001,ST=9,DR=19,PU=0",
             [](const SystemSettings& s) {
                 // These values lie just outside their limits, and none of them is stored.
                 EXPECT_EQ(s.intertaskRate, 100);
                 EXPECT_EQ(s.permtaskRate, 10);
                 EXPECT_EQ(s.stimulationRate, 100);
                 EXPECT_EQ(s.displayRate, 100);
                 EXPECT_EQ(s.modelDisplayRate, 100);
                 EXPECT_EQ(s.parameterUpdate, 2);
             },
             // The three range reports read alike; the error handler sends such a line once.
             {"Intertask Rate has to be in range between 10 and 1000 ms",
              "The parameter update time has to be positive"},
             {}},
            {"Acq",
             "IR=1000,PR=1,ST=10,DR=20,PU=1,AR=10,BG=10",
             [](const SystemSettings& s) {
                 // The counterpart to the case before: values exactly on a limit, such as 1000 for
                 // IR or 20 for DR, are accepted.
                 EXPECT_EQ(s.intertaskRate, 1000);
                 EXPECT_EQ(s.permtaskRate, 1);
                 EXPECT_EQ(s.stimulationRate, 10);
                 EXPECT_EQ(s.displayRate, 20);
                 EXPECT_EQ(s.modelDisplayRate, 20);
                 EXPECT_EQ(s.parameterUpdate, 1);
                 EXPECT_EQ(s.acquisitionRate, 10);
                 EXPECT_EQ(s.tGraBurst, 10);
                 EXPECT_EQ(s.modelTGraBurst, 10);
             },
             {},
             {}},
            {"SysCode", "KALI_ON DIAG_ONX", [](const SystemSettings&) {}, {}, {"DIAG_ON=1", "KALI_ON=1"}},
            {"VERSION", "2.7", [](const SystemSettings& s) { EXPECT_EQ(s.versionText, "2.7"); }, {}, {"VERS_SOFT=3"}},
            {"VERSION",
             "0.4",
             [](const SystemSettings&) {},
             {"Version has to be greater than 1 (decimals behind the point are not considered)"},
             {"VERS_SOFT=0"}},
            {"xa", "1", [](const SystemSettings& s) { EXPECT_EQ(s.xaSetting, 0); }, {}, {}},
            {"XA", "70000", [](const SystemSettings& s) { EXPECT_EQ(s.xaSetting, 70000); }, {}, {}},
            {"PR", "-3", [](const SystemSettings& s) { EXPECT_EQ(s.prSetting, -3); }, {}, {}},
            {"title", "x", [](const SystemSettings& s) { EXPECT_EQ(s.title, ""); }, {}, {}},
            {"WK", "3", [](const SystemSettings& s) { EXPECT_EQ(s.viewOption, 3); }, {}, {}},
            {"BKCOL", "FF8000", [](const SystemSettings& s) { EXPECT_EQ(s.backgroundColor, 0xFF8000u); }, {}, {}},
            {"Debug", "-2", [](const SystemSettings& s) { EXPECT_EQ(s.debugIds, 1); }, {}, {}},
        },
        lineSink);
}

// A later entry overrides an earlier one, as MF=1,MF=2 shows. Unlike in the Acq list, a value
// reported as out of range is kept here: BMA=1F, which is read as hex, and OPS=8 both arrive. MCO
// is stored inverted. SL compares the start of the text, so UKs counts as UK, and an unknown code
// gives -1.
TEST_F(SettingListsTest, ControllerList) {
    runCases(
        {
            {"Ctr", "MF=1", [](const SystemSettings& s) { EXPECT_EQ(s.byteOrder, 2); }, {}, {}},
            {"Ctr", "MF=1,MF=2", [](const SystemSettings& s) { EXPECT_EQ(s.byteOrder, 1); }, {}, {}},
            {"Ctr", "MF=0", [](const SystemSettings& s) { EXPECT_EQ(s.byteOrder, 1); }, {}, {}},
            {"Ctr",
             "NM=short",
             [](const SystemSettings& s) {
                 EXPECT_EQ(s.typeName, "short");
                 // The type name alone does not change the size.
                 EXPECT_EQ(s.typeSize, 4);
             },
             {},
             {}},
            {"Ctr",
             "NS=0,ST=0",
             [](const SystemSettings& s) {
                 // ST=0 produces NO_SYSTXT, and the next case shows SUBTEXT_ON for values above 0.
                 EXPECT_EQ(s.numSubtexts, 0);
                 EXPECT_EQ(s.systemTexts, 0);
             },
             {},
             {"NO_SYSTXT=1"}},
            {"Ctr", "NS=2,ST=1", [](const SystemSettings&) {}, {}, {"SUBTEXT_ON=1"}},
            {"Ctr",
             "BMA=1F",
             [](const SystemSettings& s) { EXPECT_EQ(s.arrayBitMask, 0x1F); },
             {"CTR-Settings: 0 < BMA <= 0xF "},
             {"BITMASK4ARRAY=1F"}},
            {"Ctr",
             "BMA=0x7",
             [](const SystemSettings& s) { EXPECT_EQ(s.arrayBitMask, 7); },
             {},
             {"BITMASK4ARRAY=0x7"}},
            {"Ctr", "SL=UK", [](const SystemSettings& s) { EXPECT_EQ(s.stdLanguage, 2); }, {}, {}},
            {"Ctr", "SL=UKs", [](const SystemSettings& s) { EXPECT_EQ(s.stdLanguage, 2); }, {}, {}},
            {"Ctr", "SL=RO", [](const SystemSettings& s) { EXPECT_EQ(s.stdLanguage, 37); }, {}, {}},
            {"Ctr", "SL=XX", [](const SystemSettings& s) { EXPECT_EQ(s.stdLanguage, -1); }, {}, {}},
            {"Ctr", "MCO=0", [](const SystemSettings& s) { EXPECT_EQ(s.canOpenObjects, 1); }, {}, {}},
            {"Ctr", "MCO=1", [](const SystemSettings& s) { EXPECT_EQ(s.canOpenObjects, 0); }, {}, {}},
            {"Ctr",
             "OPS=8",
             [](const SystemSettings& s) { EXPECT_EQ(s.pointerSize, 8); },
             {"Pointer size has to be between 1 and 4 bytes"},
             {}},
            {"Ctr",
             "UU=5,ESM=0,UKE=-1,CEA=2,PE=0",
             [](const SystemSettings& s) {
                 // A nonzero value is stored as 1, whether it is 5, -1 or 2, but the define made
                 // from CEA keeps the 2 as given.
                 EXPECT_EQ(s.ulong4Offsets, 1);
                 EXPECT_EQ(s.esmOption, 0);
                 EXPECT_EQ(s.ukeOption, 1);
                 EXPECT_EQ(s.ceAccess, 1);
                 EXPECT_EQ(s.pointerTableSize, 0);
             },
             {},
             {"QLI_PTAB_SIZE_N_KNZPT=1", "QL_CE_ACCESS=2", "USE_ULONG4OFFSETS=1"}},
            {"Ctr",
             "SMM=7,SOT=7,SOI=-7,SSB=7,NEP=7,EAI=7,AIS=7,ATP=7,FVS=7,EMA=7,COT=7",
             [](const SystemSettings& s) {
                 // Listed by value so that one loop can check the flags; the negative SOI also
                 // ends as 1. COT is no flag and keeps its 7.
                 for (uint8_t flag : {s.smmOption, s.sotOption, s.soiOption, s.ssbOption, s.nepOption, s.eaiOption,
                                      s.aisOption, s.atpOption, s.fvsStatus, s.emaOption}) {
                     EXPECT_EQ(flag, 1);
                 }
                 EXPECT_EQ(s.canOpenType, 7);
             },
             {},
             {}},
            {"Ctr", "BF=5,BT=2", [](const SystemSettings&) {}, {}, {"BLINK_TYPE=2", "BLINK_FREQ=5   // in 100 ms"}},
            {"Ctr",
             "WL=4, UC=1, RP=QL_, SMC=3",
             [](const SystemSettings& s) {
                 // The blanks after the commas are not part of the next key.
                 EXPECT_EQ(s.warningLevel, 4);
                 EXPECT_EQ(s.unicode, 1);
                 EXPECT_EQ(s.indexTablePrefix, "QL_");
                 EXPECT_EQ(s.moduleSplit, 3);
             },
             {},
             {}},
        },
        lineSink);
}

TEST_F(SettingListsTest, DeskList) {
    runCases(
        {
            {"Desk",
             "EI=102",
             [](const SystemSettings& s) {
                 // The number is split at the hundreds: 102 gives the mode 2 and the high part 1.
                 EXPECT_EQ(s.elementIndexMode, 2);
                 EXPECT_EQ(s.elementIndexHigh, 1);
             },
             {},
             {"USE_QLI_INDEX=1"}},
            {"Desk", "EI=-1", [](const SystemSettings& s) { EXPECT_EQ(s.elementIndexMode, -1); }, {}, {}},
            {"Desk",
             "DP=1",
             [](const SystemSettings& s) {
                 // DP=1 on its own also moves two other settings, the index mode and the root
                 // controller. The next case shows that an RI given after it wins.
                 EXPECT_EQ(s.indexKinds, 1);
                 EXPECT_EQ(s.elementIndexMode, 0);
                 EXPECT_EQ(s.rootCtrID, "1");
             },
             {},
             {"USE_QLI_INDEX=1"}},
            {"Desk",
             "EI=0,DP=6,RI=9",
             [](const SystemSettings& s) { EXPECT_EQ(s.rootCtrID, "9"); },
             {},
             {"USE_QLI_INDEX=1"}},
            {"Desk",
             "PL=3x",
             [](const SystemSettings& s) {
                 // Reading stops at the x, so the upload level is 3; with no second number the
                 // download level stays at -1.
                 EXPECT_EQ(s.parUploadLevel, 3);
                 EXPECT_EQ(s.parDownloadLevel, -1);
             },
             {},
             {}},
            {"Desk",
             "AN=About ,DN= Vdm",
             [](const SystemSettings& s) {
                 // Blanks around a surface name are kept and only warned about.
                 EXPECT_EQ(s.aboutBoxSurface, "About ");
                 EXPECT_EQ(s.vdmBoxSurface, " Vdm");
             },
             {"w: Leading or trailing space(s) in surface name: \"About \"",
              "w: Leading or trailing space(s) in surface name: \" Vdm\""},
             {}},
            {"Desk",
             "RI= 7 ,RV=a b",
             [](const SystemSettings& s) {
                 // Here the blanks are kept as well, but without a warning.
                 EXPECT_EQ(s.rootCtrID, " 7 ");
                 EXPECT_EQ(s.rootSecondCtrID, "a b");
             },
             {},
             {}},
            {"Desk",
             "MR=20000",
             [](const SystemSettings& s) { EXPECT_EQ(s.maxRecords, 20000); },
             {"w: A bigger value than 10 000 for MR= can cause problems"},
             {}},
            {"Desk",
             "DTD=1,DT=2",
             [](const SystemSettings& s) {
                 // DTD= and DT= start alike, and each has to reach its own member.
                 EXPECT_EQ(s.dtdOption, 1);
                 EXPECT_EQ(s.docTableOption, 2);
             },
             {},
             {}},
            {"Desk",
             "LD=1,NE=1F,TB=FF00FF,MD=F1;V2",
             [](const SystemSettings& s) {
                 // NE and TB are read as hex. The semicolon in MD belongs to the value, since only
                 // a comma ends an entry.
                 EXPECT_EQ(s.langDecimalPoint, 1);
                 EXPECT_EQ(s.targetMask, 0x1F);
                 EXPECT_EQ(s.surfaceTransparentColor, 0xFF00FF);
                 EXPECT_EQ(s.disabledMenuItems, u"F1;V2");
             },
             {},
             {"LANGDEZPKT=1"}},
            {"Desk",
             "PCL=12,DEX=0,SLR=1",
             [](const SystemSettings& s) {
                 EXPECT_EQ(s.compressionLevel, 12);
                 EXPECT_EQ(s.docTextOption, 0);
                 EXPECT_EQ(s.selectLastRecord, 1);
             },
             {},
             {}},
        },
        lineSink);
}

// Gives the attribute name under which applySystemDef() takes a whole list. Plain attributes have
// no such name, because applyToKey() passes their own.
const char* listName(SettingList list) {
    switch (list) {
    case SettingList::Acq:
        return "Acq";
    case SettingList::Ctr:
        return "Ctr";
    case SettingList::Desk:
        return "Desk";
    default:
        return "";
    }
}

// Applies `value` to the key as the model would give it: an attribute by its name, a list entry
// inside its list.
void applyToKey(SystemSettings& settings, const SettingKey& key, const std::string& value) {
    if (key.list == SettingList::Attribute) {
        applySystemDef(settings, std::string(key.key), value);
    } else {
        // The key of a list entry already ends in its equal sign, so "DP=" and "7" join to "DP=7".
        applySystemDef(settings, listName(key.list), std::string(key.key) + value);
    }
}

// The member's value as a number or as a text.
std::variant<long long, std::string, std::u16string> memberValue(const SystemSettings& s, const SettingMember& member) {
    // The table holds pointers to members of many types, so the visitor reduces them to three.
    // Integers of different width all become long long, which lets a member be compared with its
    // model copy.
    return std::visit(
        [&s](auto pointer) -> std::variant<long long, std::string, std::u16string> {
            // This branch has to be chosen at compile time, since a monostate cannot be applied to
            // the settings at all. A key without a member therefore yields the number 0.
            if constexpr (std::is_same_v<decltype(pointer), std::monostate>) {
                return {};
            } else if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(s.*pointer)>>) {
                return static_cast<long long>(s.*pointer);
            } else {
                return s.*pointer;
            }
        },
        member);
}

std::map<std::string, std::string> viewOf(const SystemSettings& settings) {
    std::map<std::string, std::string> rows;
    for (const auto& [name, value] : settingsView(settings)) {
        // A name listed twice would overwrite its first row here, so the test for duplicates goes
        // through settingsView() directly.
        rows[name] = value;
    }
    return rows;
}

// Each key of the table that reads its value into a member lands in that member (and the model
// copy beside it), and no other setting of the view moves. New keys are covered as they are added.
TEST_F(SettingListsTest, EveryTableKeySetsItsOwnMemberAndNoOther) {
    // Follow-ups that move other settings on purpose.
    const std::map<std::string_view, std::set<std::string>> alsoMoves{{"DP=", {"elementIndexMode", "rootCtrID"}}};
    const SystemSettings defaults;
    // The reference comes from freshly constructed settings, so the comparison below relies on
    // each CaseRun starting with defaults.
    const std::map<std::string, std::string> before = viewOf(defaults);
    std::set<SettingList> checked;
    for (const SettingKey& key : settingKeys()) {
        // A key without a member has nothing to look up, and for a custom reading the stored value
        // cannot be derived from the text.
        if (key.memberName.empty() || key.reading.read == SettingRead::Custom) {
            continue;
        }
        // A number that the key's limits keep, and that no member has as its default.
        const int probe = key.reading.limited ? key.reading.limits.lowest : 7;
        const bool flag = key.reading.read == SettingRead::Flag || key.reading.read == SettingRead::AtoiFlag;
        // Flags turn the number into 1, so a probe of 7 is sent as "7" but expected as 1.
        const long long number = flag ? 1 : probe;
        const std::string text = std::to_string(probe);
        SCOPED_TRACE(std::string(listName(key.list)) + " " + std::string(key.key) + text + " -> " +
                     std::string(key.memberName));
        const CaseRun caseRun(lineSink);
        applyToKey(systemSettings(), key, text);

        const auto value = memberValue(systemSettings(), key.member);
        if (std::holds_alternative<long long>(value)) {
            EXPECT_EQ(std::get<long long>(value), number);
        } else if (std::holds_alternative<std::string>(value)) {
            EXPECT_EQ(std::get<std::string>(value), text);
        } else {
            // The probe consists of ASCII characters, so copying it one by one gives the correct
            // UTF-16 text.
            EXPECT_EQ(std::get<std::u16string>(value), std::u16string(text.begin(), text.end()));
        }
        if (!key.modelName.empty()) {
            EXPECT_EQ(memberValue(systemSettings(), key.model), value) << key.modelName;
        }

        std::set<std::string> moved{std::string(key.memberName), std::string(key.modelName)};
        // DP= is the one key with such follow-ups; without this entry its extra moves would count
        // as errors.
        if (const auto also = alsoMoves.find(key.key); also != alsoMoves.end()) {
            moved.insert(also->second.begin(), also->second.end());
        }
        for (const auto& [name, after] : viewOf(systemSettings())) {
            if (moved.count(name) == 0) {
                EXPECT_EQ(after, before.at(name)) << name;
            } else if (name == key.memberName) {
                // If the probe equalled the default, the value checks above would pass even for a
                // key that does nothing.
                EXPECT_NE(after, before.at(name)) << "the probe equals the default of " << name;
            }
        }
        checked.insert(key.list);
    }
    // The attributes plus Acq, Ctr and Desk. This fails if the loop has skipped an entire group,
    // which the checks inside it could not notice.
    EXPECT_EQ(checked.size(), 4u) << "keys of the attributes and of each list";
}

// The view lists each member that a row of the key table declares, and the settings that no key
// sets of its own, each once.
TEST_F(SettingListsTest, TheSettingsViewListsEachDeclaredMemberOnce) {
    // A multiset, so that a member declared by two rows counts twice instead of vanishing.
    std::multiset<std::string> declared;
// The macros turn the rows of the table included below into inserts of the member's name, so they
// must be defined before the include. A RATE row declares two members, the setting and its model
// copy.
#define KEY(list, key, type, member, initial, reading) declared.insert(#member);
#define RATE(list, key, type, member, model, initial, reading)                                                         \
    declared.insert(#member);                                                                                          \
    declared.insert(#model);
// ALSO and ACTION rows declare no member of their own and therefore expand to nothing.
#define ALSO(list, key, member, reading)
#define ACTION(list, key, function)
#include "lumeno/run/SettingKeys.def"
    // Settings that the view shows although no row declares them. One added to the view without a
    // table row has to be added here too.
    const std::multiset<std::string> others{
        "settingsContext",  "defineContext", "typeSize",     "elementIndexHigh", "parUploadLevel",
        "parDownloadLevel", "menuLevels",    "systemTitle",  "commaSeparator",   "selectionTextInCsv",
        "floatTrendValues", "forceMode",     "simEquations", "desCompAuto",      "deleteWindowStates",
    };
    std::multiset<std::string> expected = declared;
    expected.insert(others.begin(), others.end());

    std::multiset<std::string> listed;
    for (const auto& [name, value] : settingsView(systemSettings())) {
        listed.insert(name);
    }
    EXPECT_EQ(listed, expected);
    for (const std::string& name : expected) {
        // Not covered by the comparison above: a member declared twice and also listed twice would
        // make the two sets equal.
        EXPECT_EQ(listed.count(name), 1u) << name;
    }
}

TEST_F(SettingListsTest, TheSettingsViewShowsTextsInUtf8ColoursInHexAndTheMenuLevels) {
    SystemSettings& s = systemSettings();
    applySystemDef(s, "BKCOL", "FF8000");
    // Texts arrive in the one-byte code page and leave the view as UTF-8, so FC becomes C3 BC. The
    // negative warning level keeps its sign.
    applySystemDef(s, "Ctr", "WL=-2,NM=K\xFChl");
    // F2:3 and ?2:4 fill the second and the last of the 32 menu levels, and the others stay at -1.
    // TB=FF is read as hex but shown in decimal as 255, unlike the two colours set as attributes.
    applySystemDef(s, "Desk", "MD=F1;\xE4,MT=Pumpe \xDC,PM=F2:3;?2:4,TB=FF");
    const std::map<std::string, std::string> rows = viewOf(s);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"backgroundColor", "0x00FF8000"},
        {"foregroundColor", "0x00000000"},
        {"warningLevel", "-2"},
        {"typeName", "K\xC3\xBChl"},
        {"disabledMenuItems", "F1;\xC3\xA4"},
        {"systemTitle", "Pumpe \xC3\x9C"},
        {"surfaceTransparentColor", "255"},
        {"menuLevels", "-1,3,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,4"},
        {"comDllName", "Serilo.dll"},
        {"settingsContext", ""},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_EQ(rows.count(name), 1u) << name;
        EXPECT_EQ(rows.at(name), value) << name;
    }
}

TEST_F(SettingListsTest, TheDeskTitleGoesToTheSystemTitleOneCharacterPerByte) {
    applySystemDef(systemSettings(), "Desk", "MT=K\xFChlung " + std::string(120, 'x'));
    // The text has 8 + 120 = 128 characters and is cut to 99.
    EXPECT_EQ(systemTitle().size(), 99u);
    // The byte FC becomes the single character U+00FC; bytes are widened, not decoded as UTF-8.
    EXPECT_EQ(systemTitle().substr(0, 9), u"K\u00FChlung x");
}

TEST_F(SettingListsTest, TheDisplayLibraryGetsTitleVersionAndDrawingSettings) {
    SystemSettings& s = systemSettings();
    applySystemDef(s, "TITLE", "Demo");
    applySystemDef(s, "VERSION", "1.2");
    applySystemDef(s, "Ctr", "EH=0,UC=2,TB=FF00FF");
    applySystemDef(s, "Desk", "PCL=3,VA=1");
    // A reference, so the checks further down see what later calls have changed.
    const PagoraModelSettings& shown = pagoraModelSettings();
    EXPECT_EQ(shown.mainTitle, "Demo");
    EXPECT_EQ(shown.version, "1.2");
    EXPECT_EQ(shown.compilerVersion, "4.6.0s");
    EXPECT_EQ(shown.ehmi, 0);
    EXPECT_EQ(shown.unicode, 2);
    // TB exists in two lists with different targets: in Ctr it sets this colour, in Desk
    // surfaceTransparentColor.
    EXPECT_EQ(shown.ctrTransparentColor, 0xFF00FF);
    // The level is handed on as the digit character, not as the number 3.
    EXPECT_EQ(shown.compressionLevel, '3');
    EXPECT_EQ(shown.visOutOfScreenShow, 1);
    EXPECT_TRUE(messagesSent().empty());

    // A level beyond one digit is kept, not handed on, and reported only in the controller export.
    applySystemDef(s, "Desk", "PCL=12");
    EXPECT_EQ(s.compressionLevel, 12);
    EXPECT_EQ(shown.compressionLevel, '3');
    EXPECT_TRUE(messagesSent().empty());
    // From here on the same kind of mistake is reported; the PCL=12 above was not, because the
    // flag was missing.
    setModeFlag(MODE_EXPORT_CTR);
    applySystemDef(s, "Desk", "PCL=-1");
    EXPECT_EQ(messagesSent(), std::vector<std::string>{"PCL=0-9 !!!"});
}

// A title is kept as it stands, however long, and the display library gets the same text.
TEST_F(SettingListsTest, ALongTitleIsKeptAsItStands) {
    SystemSettings& s = systemSettings();
    // Blanks at both ends, a comma and a code page letter: a title is one value, so it is neither
    // split like a list nor trimmed.
    const std::string title = " Pumpe \xDC " + std::string(100000, 'x') + ", ";
    applySystemDef(s, "TITLE", title);
    EXPECT_EQ(s.title, title);
    EXPECT_EQ(pagoraModelSettings().mainTitle, title);
    applySystemDef(s, std::string_view("TITLE"), "Kurz");
    // The shorter text replaces the long one completely.
    EXPECT_EQ(s.title, "Kurz");
    EXPECT_EQ(pagoraModelSettings().mainTitle, "Kurz");
}

TEST_F(SettingListsTest, MenuLevelsByGroupLetterAndItem) {
    struct LevelCase {
        const char* text;
        std::vector<std::pair<int, int16_t>> entries; // 1-based entry, level; all others -1
    };
    // The letter selects a group, in either case, and the item is added to the group's start: V1
    // is entry 10, c8 is 21 and ?2 is 32. Semicolons and blanks both separate. An item beyond its
    // group, such as F12 or V5, is ignored rather than spilling into the next group, and f1
    // without a level gets 0.
    const LevelCase cases[] = {
        {"F3:5;V1:2;?2:9", {{3, 5}, {10, 2}, {32, 9}}},
        {"F12:4", {}},
        {"c8:1 s4:2 w2:3 a3:4 f1", {{21, 1}, {25, 2}, {27, 3}, {30, 4}, {1, 0}}},
        {"V5:1,A0:3", {}},
    };
    for (const LevelCase& c : cases) {
        const CaseRun caseRun(lineSink);
        applySystemDef(systemSettings(), "Desk", std::string("PM=") + c.text);
        std::array<int16_t, 32> expected;
        expected.fill(-1);
        for (const auto& [entry, level] : c.entries) {
            // The table counts entries from 1, the array from 0.
            expected[static_cast<std::size_t>(entry - 1)] = level;
        }
        EXPECT_EQ(systemSettings().menuLevels, expected) << c.text;
    }
}

TEST(SettingText, ValueStartsAfterBlanksAndEqualSigns) {
    struct TextCase {
        const char* rest;
        const char* text;
        int number;
        unsigned int hex;
    };
    // Each rest is read in three ways. As a decimal number "1F" stops at the F and gives 1, as hex
    // it gives 0x1F. Text without leading digits gives 0, and so does an empty rest.
    const TextCase cases[] = {
        {"=12", "12", 12, 0x12}, {"= =1F", "1F", 1, 0x1F}, {"=", "", 0, 0}, {"= ", "", 0, 0}, {"=abc", "abc", 0, 0xABC},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(getSettingText(c.rest), c.text) << c.rest;
        EXPECT_EQ(getSettingInt(c.rest), c.number) << c.rest;
        EXPECT_EQ(getSettingHex(c.rest), c.hex) << c.rest;
    }
}

} // namespace

namespace {

class LanguageSettingListsTest : public SettingListsTest {};

TEST_F(LanguageSettingListsTest, ControllerLanguageKeysGoToTheLanguageSettings) {
    // The plus sign joins the languages of LC, here the codes 1 and 2. SL=FR is the code 3; it
    // sets the standard language and, as the first one given, also fixes the language shown.
    applySystemDef(systemSettings(), "Ctr", "LC=GR+UK, HT=1, SM=3, SL=FR");
    LanguageSettings* languages = languageSettings();
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->ctrLanguages().size(), 2u);
    EXPECT_EQ(languages->ctrLanguages().count(1), 1u);
    EXPECT_EQ(languages->ctrLanguages().count(2), 1u);
    EXPECT_EQ(languages->getHT(), 1);
    EXPECT_EQ(languages->getSM(), 3);
    EXPECT_EQ(systemSettings().stdLanguage, 3);
    EXPECT_EQ(languages->getVisLanguage(), 3);
    EXPECT_TRUE(languages->isLanguageFixed());

    // Once fixed, a later standard language changes only the setting.
    applySystemDef(systemSettings(), "Ctr", "SL=IT");
    EXPECT_EQ(systemSettings().stdLanguage, 4);
    EXPECT_EQ(languages->getVisLanguage(), 3);
}

TEST_F(LanguageSettingListsTest, AlignmentComesFromTheDeskListAndFromUlongOffsets) {
    applySystemDef(systemSettings(), "Desk", "AL=1");
    EXPECT_EQ(languageSettings()->getAlignment(), 1);
    // UU=0 must leave the alignment alone; switching the option on replaces the 1 from the Desk
    // list with 4.
    applySystemDef(systemSettings(), "Ctr", "UU=0");
    EXPECT_EQ(languageSettings()->getAlignment(), 1);
    applySystemDef(systemSettings(), "Ctr", "UU=1");
    EXPECT_EQ(languageSettings()->getAlignment(), 4);
}

TEST_F(LanguageSettingListsTest, WithoutLanguageSettingsOnlyTheStandardLanguageIsKept) {
    // With the language objects gone, the keys LC and AL have no target. They must be skipped
    // without creating a new object, while SL still reaches the system settings.
    destroyLanguageObjects();
    applySystemDef(systemSettings(), "Ctr", "LC=GR,SL=UK");
    applySystemDef(systemSettings(), "Desk", "AL=8");
    EXPECT_EQ(systemSettings().stdLanguage, 2);
    EXPECT_EQ(languageSettings(), nullptr);
}

TEST_F(LanguageSettingListsTest, TheDocumentationLanguageByItsCode) {
    applySystemDef(systemSettings(), "LANG", "UK");
    EXPECT_EQ(systemSettings().getDokuLanguage(), 2);
    // An empty or unknown code leaves the language as it was, unlike SL in the Ctr list, where an
    // unknown code gives -1.
    applySystemDef(systemSettings(), "LANG", "");
    EXPECT_EQ(systemSettings().getDokuLanguage(), 2);
    applySystemDef(systemSettings(), "LANG", "XY");
    EXPECT_EQ(systemSettings().getDokuLanguage(), 2);
    // A language the export command asked for stays.
    systemSettings().setDokuLanguage(1);
    systemSettings().dokuLanguageAsked = true;
    applySystemDef(systemSettings(), "LANG", "UK");
    EXPECT_EQ(systemSettings().getDokuLanguage(), 1);
}

} // namespace
