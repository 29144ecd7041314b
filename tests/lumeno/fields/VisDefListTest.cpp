/*
 * Exercises the global definition list returned by visDefList(), a linked list in which forty
 * built-in definitions come first and those of a loaded model are appended behind them. The
 * fixture walks the list by its next pointers, fetches built-ins as their concrete kind and
 * appends model definitions through setAttr, as the tests then do with further attributes. Tests
 * share the list, the picture list, the system settings and the error handler as global state, so
 * results depend on what was appended or applied earlier in the same test. Failures in the
 * definitions show up as sent messages of the form origin, bar, text.
 */
#include "lumeno/fields/VisDef.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/import/SettingLists.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/fields/VisBinDefs.h"
#include "lumeno/charts/VisMNumDefs.h"
#include "lumeno/fields/VisNumDefs.h"
#include "lumeno/shapes/VisPict.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class VisDefListTest : public RunTest {
protected:
    // Message texts depend on the system language, and the tests compare them literally with the
    // wording of language 1.
    void SetUp() override { errHandler().setSystemLanguage(1); }

    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const VisDef* d = visDefList().head(); d; d = d->next) {
            out.push_back(d->name);
        }
        return out;
    }

    // Returns the first definition of that name, or null both when the name is missing and when
    // the definition is of another kind. Because built-ins precede model definitions, a built-in's
    // name yields the built-in even if the model reuses it.
    template <typename Kind> static Kind* builtIn(const std::string& name) {
        for (VisDef* d = visDefList().head(); d; d = d->next) {
            if (d->name == name) {
                return dynamic_cast<Kind*>(d);
            }
        }
        return nullptr;
    }

    // The list takes ownership through the unique_ptr, and the returned raw pointer merely borrows
    // the definition. The origin is set before the attribute so that a message raised by setAttr
    // would already carry it.
    template <typename Kind> static Kind* addModelDefinition(const std::string& name, const std::string& origin) {
        Kind* definition = visDefList().append(std::make_unique<Kind>());
        definition->origin = origin;
        definition->setAttr("ID", name);
        return definition;
    }
};

// The sequence is compared element by element, so it must follow list order, which is not numeric:
// VNText32 stands before VNText24.
const std::vector<std::string> builtInNames{
    "VNText1",   "VNText2",      "VNText3",     "VNText4",    "VNText5",        "VNText6",      "VNText8",
    "VNText10",  "VNText12",     "VNText16",    "VNText32",   "VNText24",       "VNText8x16",   "VNText8x20",
    "VNText80",  "VNText1Y",     "VNText7p",    "VNText8p",   "VNText10p",      "VNText12p",    "VNText14p",
    "VNText16p", "VNText24p",    "VNText36p",   "VNText48p",  "VNTextWinFonts", "VNRotation01", "VNBar1",
    "VNBar2",    "VNDialog01",   "VNList01",    "VMNSpider1", "VMNHisto1",      "VMNOcxZ1",     "VMNOcxG1",
    "VBRadio",   "VNComboBox01", "VNProgBar01", "VNSlider01", "VNRadioBut01"};

TEST_F(VisDefListTest, WithoutAModelTheListHoldsTheFortyBuiltInsInOrder) {
    EXPECT_EQ(names(), builtInNames);
    for (VisDef* d = visDefList().head(); d; d = d->next) {
        // Built-ins carry ownedByList 0, whereas appended definitions are expected to carry 1, as
        // the picture kinds show further down.
        EXPECT_EQ(d->ownedByList, 0) << d->name;
        EXPECT_TRUE(d->origin.empty()) << d->name;
        EXPECT_EQ(d->usesImages(), 0) << d->name;
        // The four VMN names expect user type 13; the other names, VBRadio included, expect 11.
        const bool chart = d->name.starts_with("VMN");
        EXPECT_EQ(d->userType, chart ? 13 : 11) << d->name;
    }

    auto* text = builtIn<VisNumDefText>("VNText3");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getKind(), 2);
    EXPECT_EQ((std::vector<int32_t>{text->fontSize, text->textColor, text->operableBkColor, text->alarmTextColor,
                                    text->alarmBkColor, text->faceColor}),
              (std::vector<int32_t>{11, 0xFFFFFF, 0, 0xFFFFFF, 0x0000FF, systemButtonFaceColor}));
    text = builtIn<VisNumDefText>("VNText48p");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fontSize, 72);
    EXPECT_EQ(text->operableBkColor, 0x00FFFF);

    auto* bar = builtIn<VisNumDefBar>("VNSlider01");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getKind(), 1);
    EXPECT_EQ((std::vector<int32_t>{bar->scaleFontSize, bar->barColor, bar->bkColor, bar->alarmBarColor,
                                    bar->alarmBkColor, bar->scaleColor}),
              (std::vector<int32_t>{10, 0x007F00, 0xFFFFFF, 0x0000FF, 0xFFFFFF, 0}));
    ASSERT_NE(builtIn<VisNumDefRot>("VNRotation01"), nullptr);
    EXPECT_EQ(builtIn<VisNumDefRot>("VNRotation01")->getKind(), 3);
    ASSERT_NE(builtIn<VisBinDefRadio>("VNRadioBut01"), nullptr);
    EXPECT_EQ(builtIn<VisBinDefRadio>("VNRadioBut01")->buttonSize, 6);
    EXPECT_EQ(builtIn<VisBinDefRadio>("VBRadio")->getKind(), 0);

    auto* spider = builtIn<VisMNumDefSpider>("VMNSpider1");
    ASSERT_NE(spider, nullptr);
    EXPECT_EQ((std::vector<int32_t>{spider->valueColor, spider->webFillColor, spider->limitColor, spider->outlineColor,
                                    spider->hasControls}),
              (std::vector<int32_t>{0xFFFFFF, 0x7F7F7F, 0x0000FF, 0, 0}));
    auto* histo = builtIn<VisMNumDefHisto>("VMNHisto1");
    ASSERT_NE(histo, nullptr);
    EXPECT_EQ(histo->textHeight, 10);
    EXPECT_EQ(histo->hasControls, 1);
    ASSERT_NE(builtIn<VisMNumDefOcx>("VMNOcxG1"), nullptr);
    EXPECT_EQ(builtIn<VisMNumDefOcx>("VMNOcxZ1")->hasControls, 0);
}

TEST_F(VisDefListTest, LookupByName) {
    // Registers myfont as an assigned font, which is what lets big_myfont12 below resolve to the
    // Windows font definition.
    runEmbDisplays().list.emplace_front().fontAssigns = "A=myfont";
    auto* lamp = addModelDefinition<VisBinDefIcon>("Lamp", "o");
    auto* spaced = addModelDefinition<VisDefLine>(" Level ", "o");
    // Appended behind the built-in VNBar1, this one is hidden from a search that stops at the
    // first match.
    addModelDefinition<VisDefRot>("VNBar1", "o");
    const VisDef* winFonts = builtIn<VisDef>("VNTextWinFonts");

    // Results are compared by address, so an equally named definition elsewhere in the list does
    // not satisfy a case.
    struct Case {
        const char* name;
        const VisDef* found;
    };
    // Font names match as part of a longer name and in upper, lower or mixed case, and they lead
    // to VNTextWinFonts. Definition names must match exactly: lamp does not find Lamp, and Level
    // does not find the entry stored with a blank on both sides.
    const std::vector<Case> cases{
        {"Arial14", winFonts},
        {"COURIER", winFonts},
        {"my_tahoma_font", winFonts},
        {"big_myfont12", winFonts},
        {"VNText1", builtIn<VisDef>("VNText1")},
        // A model definition of a built-in's name is never found: the built-in one comes first.
        {"VNBar1", builtIn<VisDef>("VNBar1")},
        {"Lamp", lamp},
        {"lamp", nullptr},
        {" Level ", spaced},
        {"Level", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findVisDef(c.name), c.found) << c.name;
    }
}

TEST_F(VisDefListTest, ReleasingTheModelKeepsTheBuiltIns) {
    addModelDefinition<VisBinDefIcon>("Lamp", "o");
    addModelDefinition<VisDefRot>("Needle", "o");
    // Forty built-ins plus the two model definitions just appended.
    ASSERT_EQ(names().size(), 42u);
    EXPECT_EQ(names().back(), "Needle");
    releaseRunModel();
    EXPECT_EQ(names(), builtInNames);
    EXPECT_EQ(findVisDef("Lamp"), nullptr);
    // Appending once more after the release shows that the end of the list is again the last
    // built-in; an end still pointing at a released definition would lose or corrupt the new
    // entry.
    addModelDefinition<VisDefLine>("Again", "o");
    EXPECT_EQ(names().back(), "Again");
}

TEST_F(VisDefListTest, NameCheckReportsUnderTheOrigin) {
    struct Case {
        const char* name;
        std::vector<std::string> messages;
    };
    // Blanks around a name are accepted, but a blank inside it counts as an invalid character, as
    // does a hyphen. An empty name gets its own message instead.
    const std::vector<Case> cases{
        {"Lamp_1", {}},
        {"  Lamp  ", {}},
        {"", {"origin/|Missing name"}},
        {"a-b", {"origin/|Name contains invalid characters"}},
        {"a b", {"origin/|Name contains invalid characters"}},
    };
    for (const Case& c : cases) {
        // Scoped to one iteration, because each expectation covers a single definition: if the
        // unnamed one stayed in the list, its message would turn up again in the a-b case.
        CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        addModelDefinition<VisDefLine>(c.name, "origin/");
        // The check starts at the head although the definition under test is the last entry, so it
        // has to run through the built-ins too. The cases without messages therefore also show
        // that the built-in names pass.
        visDefList().head()->checkAll();
        EXPECT_EQ(sentMessages(), c.messages) << '"' << c.name << '"';
    }
}

TEST_F(VisDefListTest, ProjectBackgroundColourBecomesTheFaceOfTheMarkedTexts) {
    const std::vector<std::string> bcNames{"VNText1",  "VNText2",    "VNText3",    "VNText4",  "VNText5",
                                           "VNText6",  "VNText8",    "VNText10",   "VNText12", "VNText16",
                                           "VNText24", "VNText8x16", "VNText8x20", "VNText80"};
    // BKCOL reaches the fourteen BC names and ten more, twenty-four in total. Both vectors keep
    // list order, since facesOf collects names in that order.
    std::vector<std::string> bkcolNames = bcNames;
    bkcolNames.insert(bkcolNames.end(), {"VNText7p", "VNText8p", "VNText10p", "VNText12p", "VNText14p", "VNText16p",
                                         "VNText24p", "VNText36p", "VNText48p", "VNTextWinFonts"});
    // A model definition of a marked name is not a text definition of the list's own.
    addModelDefinition<VisDefLine>("VNText1", "o");

    // Collects the text definitions whose face has exactly the given colour; other kinds fail the
    // cast and are skipped.
    const auto facesOf = [](int32_t colour) {
        std::vector<std::string> out;
        for (const VisDef* d = visDefList().head(); d; d = d->next) {
            const auto* text = dynamic_cast<const VisNumDefText*>(d);
            if (text && text->faceColor == colour) {
                out.push_back(d->name);
            }
        }
        return out;
    };
    // The value is read as hexadecimal without a prefix: 123456 gives 0x123456, where a decimal
    // reading would give 0x1E240.
    applySystemDef(systemSettings(), "BKCOL", "123456");
    EXPECT_EQ(facesOf(0x123456), bkcolNames);
    // BC has to come second: it recolours a subset of the BKCOL names, so in the reverse order
    // BKCOL would overwrite those faces and none would be left with 0xABCDEF.
    parseDesk(systemSettings(), "BC=ABCDEF");
    EXPECT_EQ(facesOf(0xABCDEF), bcNames);
    EXPECT_EQ(systemSettings().backgroundColor, 0xABCDEFu);
    EXPECT_EQ(builtIn<VisNumDefText>("VNText32")->faceColor, systemButtonFaceColor);
    EXPECT_EQ(builtIn<VisNumDefText>("VNDialog01")->faceColor, systemButtonFaceColor);
}

TEST_F(VisDefListTest, SettersOfThePictureKinds) {
    // The pictures are registered first because the attributes below refer to them by name and are
    // expected to end up as pointers to these very objects.
    VisPict* back = visPictures().append(std::make_unique<VisPict>("Back", platform::Point{}, 0));
    VisPict* on = visPictures().append(std::make_unique<VisPict>("On", platform::Point{}, 0));
    VisPict* off = visPictures().append(std::make_unique<VisPict>("Off", platform::Point{}, 0));

    auto* icon = visDefList().append(std::make_unique<VisBinDefIcon>());
    icon->origin = "icon/";
    EXPECT_EQ(icon->ownedByList, 1);
    EXPECT_EQ(icon->getKind(), 4);
    EXPECT_EQ(icon->usesImages(), 1);
    // setAttr returns 0 for the missing picture Gone and the unknown attribute Other as well, so
    // the return value does not reveal either; Gone is reported by message, Other not at all.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"ID", "Lamp"},
                                                                                      {"BKImg", "Back"},
                                                                                      {"DelImg", "Gone"},
                                                                                      {"count", "2"},
                                                                                      {"ImgList", " Off  On Back "},
                                                                                      {"Other", "x"}}) {
        EXPECT_EQ(icon->setAttr(name, value), 0);
    }
    EXPECT_EQ(icon->name, "Lamp");
    EXPECT_EQ(icon->bkImage, back);
    EXPECT_EQ(icon->delImage, nullptr);
    // The count comes from the count attribute, not from the list: ImgList names three pictures,
    // yet the value stays 2.
    EXPECT_EQ(icon->imageCount, 2);
    // Runs of blanks separate the names, and leading or trailing ones create no empty entries. The
    // pictures keep the order of the text, and the slot after the last one is null.
    EXPECT_EQ(icon->images[0], off);
    EXPECT_EQ(icon->images[1], on);
    EXPECT_EQ(icon->images[2], back);
    EXPECT_EQ(icon->images[3], nullptr);

    // VisDefRot is handled through VisDefLine pointers, so both kinds must accept the same
    // attributes. A braced list is evaluated left to right, which puts the VisDefLine before the
    // VisDefRot in the definition list.
    for (auto* line : std::vector<VisDefLine*>{visDefList().append(std::make_unique<VisDefLine>()),
                                               visDefList().append(std::make_unique<VisDefRot>())}) {
        line->origin = "line/";
        line->setAttr("ID", "Level");
        line->setAttr("BKImg", "Back");
        line->setAttr("RotLinImg", "On");
        line->setAttr("count", "3");
        EXPECT_EQ(line->name, "Level");
        EXPECT_EQ(line->bkImage, back);
        EXPECT_EQ(line->movingImage, on);
        EXPECT_EQ(line->ownedByList, 1);
        EXPECT_EQ(line->getKind(), line->kindChar);
    }
    // Two definitions may share a name; the search returns the earlier one, and its successor is
    // the second. The kinds 36 and 37 tell them apart.
    EXPECT_EQ(findVisDef("Level")->next->name, "Level");
    EXPECT_EQ(dynamic_cast<VisDefLine*>(findVisDef("Level"))->kindChar, 36);
    EXPECT_EQ(dynamic_cast<VisDefLine*>(findVisDef("Level")->next)->kindChar, 37);

    auto* text = builtIn<VisNumDefText>("VNText1");
    text->setFaceColor(0x010203);
    EXPECT_EQ(text->faceColor, 0x010203);
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"icon/|Picture Gone not found"}));
}

TEST_F(VisDefListTest, ImageListKeepsTwoHundredFiftyPicturesAndReportsTheRestOnce) {
    VisPict* p = visPictures().append(std::make_unique<VisPict>("P", platform::Point{}, 0));
    std::string list;
    // With 260 names for 250 places, ten are left over, yet a single message is expected rather
    // than one per dropped picture.
    for (int i = 0; i < 260; ++i) {
        list += "P ";
    }
    auto* icon = visDefList().append(std::make_unique<VisBinDefIcon>());
    icon->origin = "icon/";
    icon->setAttr("ImgList", list);
    EXPECT_EQ(std::count(icon->images.begin(), icon->images.end(), p), 250);
    // Filling the images leaves imageCount at 0 because no count attribute was set.
    EXPECT_EQ(icon->imageCount, 0);
    EXPECT_EQ(sentMessages(), (std::vector<std::string>{"icon/|ImgList: more than 250 pictures"}));
}

} // namespace
