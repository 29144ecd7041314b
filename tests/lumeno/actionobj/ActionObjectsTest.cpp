/*
 * Checks icons, keys, touch keys and the enter, exit and permanent objects, from attributes and
 * messages through drawing and binary records to copies and the table of global action keys.
 * Pictures come from button(), which puts them in the run's list, where the attributes find them
 * by name. TestAction supplies the actions and counts their runs through a borrowed counter. The
 * record tests compare hex text written behind two earlier blocks. In the key table tests entries
 * are collected first, the objects are written next to get their C names, and the rows come last.
 */
#include "lumeno/behaviour/Action.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/Colours.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "lumeno/actionobj/AKeyGlobal.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisActionEnterExit.h"
#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/shapes/VisPict.h"
#include "lumeno/shapes/VisRect.h"
#include "lumeno/surface/VisState.h"
#include "lumeno/actionobj/VisTouchKey.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/VisActionsSupport.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Color;
using visobjtest::Canvas;
using visobjtest::longBig;
using visobjtest::longLittle;
using visobjtest::shortBig;
using visobjtest::shortLittle;
using visobjtest::writerAfterTwoBlocks;
using visobjtest::writtenAfterTwoBlocks;

class ActionObjects : public RunTest {};

// An action that writes a 4-byte record, counts its runs and calls the surface it is given.
class TestAction : public visactionstest::BlockAction {
public:
    // runs may be null, and then the action executes without being counted. A counter that is
    // given is borrowed and must outlive the action and its clones.
    explicit TestAction(std::string calls = "", int* runs = nullptr)
        : BlockAction(std::string("\xBB\xBB\xBB\xBB", 4)), calls_(std::move(calls)), runs_(runs) {}

    // The clone gets the pointer and not the count, so runs of a clone show up in the same counter
    // as those of its source.
    std::unique_ptr<Action> clone() const override { return std::make_unique<TestAction>(calls_, runs_); }
    void execute(Modul* modul) override {
        if (runs_) {
            ++*runs_;
        }
        Action::execute(modul);
    }
    // Feeds the last column of the key table: the surface number handed to the constructor decides
    // between 0 and 1 there.
    std::string getCallSurfaceText() override { return calls_; }

private:
    std::string calls_;
    int* runs_;
};

// The origin, such as "ctx AICON", is the text that the object's messages start with, so expected
// lines are built from it. Without the second argument the object has no actions.
std::unique_ptr<VisActionIcon> icon(const std::string& keyword, std::unique_ptr<Action> actions = nullptr) {
    auto made = std::make_unique<VisActionIcon>();
    made->setKeyword(keyword);
    made->setOrigin("ctx " + keyword);
    made->setActions(std::move(actions));
    return made;
}

// A picture of the run's list: a red rectangle 60 wide and 40 high standing on the origin.
VisPict& button(const std::string& name) {
    auto made = std::make_unique<VisPict>(name, platform::Point{}, 0);
    made->appendObject(std::make_unique<VisRect>(0, 0, 60, 40, 1, 1, "RED"));
    // The list becomes the owner and the caller gets a reference into it. Call this before setting
    // an attribute that names the picture, because the name is looked up when the attribute is
    // set.
    return *visPictures().append(std::move(made));
}

// --- Attributes -----------------------------------------------------------------------------------------

TEST_F(ActionObjects, AttributesAndTheirMessages) {
    // Number checks speak under the reader's place, pictures under the object's.
    const std::string reader = "???\tSDL/|";
    const std::string noS = reader + "Positioning using -s isn't supported in Surface_VIS";
    const std::string noPicture = "ctx|Picture Nowhere not found";
    struct Case {
        bool touchKey;
        const char* name;
        const char* value;
        // Tells setAttr whether the controller's positions, written with s, are admitted.
        bool controllerForm;
        std::vector<std::string> messages;
    };
    // With the controller form 7s passes in silence; without it the same value is reported. The
    // icon and the touch key differ on posy 1x: the touch key reports it, the icon does not. The
    // attributes text, released and pictid look up a picture and report an unknown name.
    const Case cases[] = {
        {false, "posx", "1x", true, {reader + "VisActionIcon->xpos: only number"}},
        {false, "posx", "7s", false, {noS}},
        {false, "posx", "7s", true, {}},
        // The y position is not number-checked, but the controller's position is.
        {false, "posy", "1x", true, {}},
        {false, "posy", "7s", false, {noS}},
        {false, "text", "Nowhere", true, {noPicture}},
        {false, "released", "Nowhere", true, {noPicture}},
        {true, "posx", "1x", true, {reader + "VisTouchKey->posx: only number"}},
        {true, "posy", "1x", true, {reader + "VisTouchKey->posy: only number"}},
        {true, "posy", "7s", false, {noS}},
        {true, "pictid", "Nowhere", true, {noPicture}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // Message texts depend on the system language, so it is set before the attribute. The
        // clear after it keeps earlier lines out of the exact comparison below.
        errHandler().setSystemLanguage(1);
        lineSink->clear();
        if (c.touchKey) {
            VisTouchKey key;
            key.setOrigin("ctx");
            // The answer is 0 even for a value that was reported, so a caller cannot tell from it
            // that something was wrong.
            EXPECT_EQ(key.setAttr(c.name, c.value, c.controllerForm), 0);
            EXPECT_EQ(key.picture, nullptr);
        } else {
            VisActionIcon object;
            object.setOrigin("ctx");
            EXPECT_EQ(object.setAttr(c.name, c.value, c.controllerForm), 0);
            EXPECT_EQ(object.picture, nullptr);
        }
        EXPECT_EQ(sentMessages(), c.messages) << c.name << " " << c.value;
    }
}

TEST_F(ActionObjects, AttributesAreStored) {
    // Both pictures must be in the list before the loop, since setAttr turns their names into
    // pointers at once.
    VisPict& pump = button("Pump");
    VisPict& down = button("Down");
    VisActionIcon object;
    // The last pair shows that an unknown attribute name is passed over without disturbing the
    // fields set before it.
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{{"text", "Pump"},
                                                                                      {"pressed", "Down"},
                                                                                      {"released", "Pump"},
                                                                                      {"DescTxt", "RTXT_Start"},
                                                                                      {"REM", "a@b.example"},
                                                                                      {"posx", "10"},
                                                                                      {"posy", "4r"},
                                                                                      {"DID", "77"},
                                                                                      {"Unknown", "1"}}) {
        object.setAttr(name, value, false);
    }
    EXPECT_EQ(object.text, "Pump");
    // The attribute text does two things: it keeps the string and selects the picture of that
    // name. It is also the way to set the normal picture here; pressed and released have pointers
    // of their own.
    EXPECT_EQ(object.picture, &pump);
    EXPECT_EQ(object.pressedPicture, &down);
    EXPECT_EQ(object.releasedPicture, &pump);
    EXPECT_EQ(object.descText, "RTXT_Start");
    EXPECT_EQ(object.remark, "a@b.example");
    // 10 is stored doubled as 20, and 4r as 2 * 4 + 1 = 9.
    EXPECT_EQ(object.posX, 20);
    EXPECT_EQ(object.posY, 9);
    EXPECT_EQ(object.getDid(), "77");

    VisTouchKey key;
    key.setAttr("pictid", "Down", true);
    key.setAttr("posx", "5s", true);
    key.setAttr("DescTxt", "RTXT_Touch", true);
    EXPECT_EQ(key.picture, &down);
    EXPECT_EQ(key.posX, 32770);
    EXPECT_EQ(key.descText, "RTXT_Touch");
}

// --- Checks ---------------------------------------------------------------------------------------------

TEST_F(ActionObjects, ChecksReportAMissingKeyAndAnEmptyActionList) {
    // The expected texts are formatted here, so the language must already be the one that the
    // cases choose later.
    errHandler().setSystemLanguage(1);
    const std::string badKey = errHandler().formatMessage(58, "VisActionIcon");
    const std::string empty = errHandler().formatMessage(60, "VisActionIcon");
    struct Case {
        const char* key;
        bool withActions;
        std::vector<std::string> messages;
    };
    // The key 13 is accepted, while an empty name and an unknown one lead to the same message 58.
    // When key and actions are both missing, both are reported, the key first.
    const Case cases[] = {
        {"13", true, {}},
        {"", true, {"ctx AICON|" + badKey}},
        {"NoSuchKey", true, {"ctx AICON|" + badKey}},
        {"13", false, {"ctx AICON|" + empty}},
        {"", false, {"ctx AICON|" + badKey, "ctx AICON|" + empty}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        errHandler().setSystemLanguage(1);
        auto object = icon("AICON", c.withActions ? std::make_unique<TestAction>() : nullptr);
        object->setAttr("key", c.key, false);
        // Drops what setting the attributes may have sent, so that the lines compared are those of
        // check() alone.
        lineSink->clear();
        object->check();
        EXPECT_EQ(sentMessages(), c.messages) << c.key << " " << c.withActions;
    }

    const CaseRun caseRun(lineSink);
    errHandler().setSystemLanguage(1);
    VisTouchKey key;
    key.setOrigin("ctx TOUCHKEY");
    lineSink->clear();
    key.check();
    // One line is expected, about the missing key. Message 60 about missing actions is not sent
    // for a touch key.
    EXPECT_EQ(sentMessages(),
              std::vector<std::string>{"ctx TOUCHKEY|" + errHandler().formatMessage(58, "VisTouchKey")});
}

// --- Operation ------------------------------------------------------------------------------------------

TEST_F(ActionObjects, OnlyAnIconIsClickableAndDecodedButEveryKindRunsItsActions) {
    // The three keywords share one class, and the keyword alone decides whether the object behaves
    // like something on the screen.
    for (const char* keyword : {"AICON", "AKEY", "AKEYGLOBAL"}) {
        const CaseRun caseRun(lineSink);
        int runs = 0;
        auto object = icon(keyword, std::make_unique<TestAction>("", &runs));
        object->posX = 20;
        object->posY = 41;
        // Halving changes the icon's position from 20 to 10 and leaves the keys at 20.
        object->halveCoordinates();
        const bool isIcon = std::string(keyword) == "AICON";
        EXPECT_EQ(object->isClickable(), isIcon ? 1 : 0) << keyword;
        EXPECT_EQ(object->isOperable(), isIcon ? 1 : 0) << keyword;
        EXPECT_EQ(object->posX, isIcon ? 10 : 20) << keyword;
        // A null module is acceptable here: TestAction counts the run before it hands the module
        // to its base class.
        object->runActions(nullptr);
        EXPECT_EQ(runs, 1) << keyword;
    }
    // Without actions there is nothing to run.
    icon("AICON")->runActions(nullptr);
}

// --- Drawing --------------------------------------------------------------------------------------------

TEST_F(ActionObjects, AnIconDrawsItsPictureAndTheDescriptionCentredAboveItsMiddle) {
    const Color red = static_cast<Color>(colorNameToRgb("RED"));
    struct Case {
        const char* keyword;
        bool languageStore;
        bool picture;
        bool description;
    };
    // The description needs the language store, and the picture does not. The key objects draw
    // nothing although they are given the same picture and description.
    const Case cases[] = {
        {"AICON", true, true, true},
        {"AICON", false, true, false},
        {"AKEY", true, false, false},
        {"AKEYGLOBAL", true, false, false},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        systemSettings().foregroundColor = 0x00FF0000;
        if (!c.languageStore) {
            // Takes the store away after the case has begun, so that the icon has no source for
            // its description.
            languageObjects().texts.reset();
        }
        VisPict& picture = button("Btn");
        auto object = icon(c.keyword);
        // Set directly and not through the attribute text, which leaves the object's text empty.
        object->picture = &picture;
        object->posX = 100;
        // The vertical axis is turned for drawing: -150 is row 150 on the canvas. The picture
        // stands on that row and, being 40 high, reaches up to row 110.
        object->posY = -150;
        // The description must not come out in the picture's red, because the scan below tells the
        // two apart by colour.
        object->descText = "WWWW";
        Canvas canvas;
        object->drawStatic(testView.on(canvas.dc));
        if (!c.picture) {
            EXPECT_TRUE(canvas.allWhite()) << c.keyword;
            continue;
        }
        const platform::Rect rect = object->getRect(testView.state);
        EXPECT_EQ(rect.left, 100);
        EXPECT_EQ(rect.right - rect.left, 60);
        // Inside the rectangle every pixel is the picture's, or the description's.
        int textLeft = 1000;
        // -1 remains if no pixel of another colour is found, which is how the case without a
        // description is recognised.
        int textRight = -1;
        int redPixels = 0;
        // Rows 111 to 149 and columns 101 to 158 lie within the 60 by 40 rectangle and leave out
        // its edges.
        for (int y = 111; y < 150; ++y) {
            for (int x = 101; x < 159; ++x) {
                if (canvas.at(x, y) == red) {
                    ++redPixels;
                } else {
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
            }
        }
        // Makes sure that the picture was drawn at all; a rectangle filled by something else would
        // otherwise look like one large description.
        EXPECT_GT(redPixels, 0) << c.languageStore;
        if (!c.description) {
            EXPECT_EQ(textRight, -1);
            continue;
        }
        ASSERT_GE(textRight, textLeft);
        // The middle of the picture is 100 + 60 / 2 = 130. Two pixels either way allow for the
        // shape of the letters.
        EXPECT_NEAR((textLeft + textRight) / 2.0, 130.0, 2.0);
    }
}

// --- Records --------------------------------------------------------------------------------------------

TEST_F(ActionObjects, RecordsInBothLinkWidthsAndByteOrders) {
    // The values are the same in all rows: posX 10 is 0a, posY -20 is ec ff in little-endian order
    // with its sign kept, and the key 13 is 0d. Long links take 4 bytes instead of 2, and two
    // bytes of filling follow the key. Pictures that are not set are written as -1.
    struct Case {
        visobjtest::Layout layout;
        bool touchKey;
        std::string bytes;
    };
    // The action fills words 4 and 5, and the record's second field names it with 4. The first
    // field is 2 here because the writer's index is not reset after the two blocks; tests that set
    // it to 0 find 0 there.
    const std::string action = "bb bb bb bb ";
    const Case cases[] = {
        {shortLittle, false, action + "02 00 04 00 0a 00 ec ff 00 00 0d 00 ff ff ff ff ff ff"},
        {longLittle, false,
         action + "02 00 00 00 04 00 00 00 0a 00 ec ff 00 00 00 00 0d 00 00 00 ff ff ff ff ff ff ff ff ff ff ff ff"},
        {shortBig, false, action + "00 02 00 04 00 0a ff ec 00 00 00 0d ff ff ff ff ff ff"},
        {longBig, false,
         action + "00 00 00 02 00 00 00 04 00 0a ff ec 00 00 00 00 00 0d 00 00 ff ff ff ff ff ff ff ff ff ff ff ff"},
        {shortLittle, true, "02 00 0a 00 ec ff 00 00 0d 00 ff ff ff ff ff ff"},
        {longLittle, true, "02 00 00 00 0a 00 ec ff 00 00 00 00 0d 00 00 00 ff ff ff ff ff ff ff ff ff ff ff ff"},
        {shortBig, true, "00 02 00 0a ff ec 00 00 00 0d ff ff ff ff ff ff"},
        {longBig, true, "00 00 00 02 00 0a ff ec 00 00 00 00 00 0d 00 00 ff ff ff ff ff ff ff ff ff ff ff ff"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(c.layout);
        std::unique_ptr<VisObj> object;
        if (c.touchKey) {
            auto key = std::make_unique<VisTouchKey>();
            key->posX = 10, key->posY = -20, key->key = 13;
            object = std::move(key);
        } else {
            // The touch key above has no action, which is why its expected bytes begin with the
            // record itself and lack the second link.
            auto made = icon("AKEY", std::make_unique<TestAction>());
            made->posX = 10, made->posY = -20, made->key = 13;
            object = std::move(made);
        }
        object->emitC(writer.get());
        const std::string label = std::to_string(object->getType()) + " " + c.layout.name;
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), c.bytes) << label;
        ASSERT_NE(writer->docBinData(), nullptr);
        // The documentation gets the same bytes, in the target's byte order too. No text is set
        // here; with one, as for enter and exit objects, the two copies can differ.
        EXPECT_EQ(writer->docBinData()->bytes(), writer->ctrBinData().bytes()) << label;
        // Pushes and pops of data references must balance, or the writer would treat the next
        // object as nested.
        EXPECT_EQ(writer->getDataRefDepth(), 0);
    }
}

TEST_F(ActionObjects, PicturesAreReferencedAndLinesNameTheFollowingObject) {
    VisPict& picture = button("Btn");
    auto first = icon("AICON");
    first->picture = &picture;
    first->key = 13;
    auto key = std::make_unique<VisTouchKey>();
    key->key = 9;
    first->setNext(std::move(key));
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    writer->setModulPath("Root_Pump");
    writer->setBinDataIndex(0);

    // The follower is written first and becomes Root_Pump_0, so the head gets number 1. The call
    // returns the head's reference, which is also stored in its cName.
    EXPECT_EQ(emitObjects(*writer, *first), "&Root_Pump_1");
    EXPECT_EQ(first->cName, "&Root_Pump_1");
    const std::string code = writer->visCode();
    // The lines are separated at the first line end. The touch key closes the chain, so its
    // follower is NULL, and its record is the first block behind the two earlier ones, at word 4.
    EXPECT_EQ(code.substr(0, code.find("\r\n") + 2),
              "QL_CONST CVisTouchKey QL_MROM Root_Pump_0 = {{VTYPE_TOUCHKEY, (CVisObj QL_MROM*)NULL}, "
              "KSML_BIN_DATA(DVisTouchKey, 4)};\r\n");
    const std::string second = code.substr(code.find("\r\n") + 2);
    EXPECT_EQ(second.substr(0, second.find("KSML")),
              "QL_CONST CVisActionIcon QL_MROM Root_Pump_1 = {{VTYPE_ACTIONICON, (CVisObj QL_MROM*)&Root_Pump_0}, ");
    // The icon's picture field names a record written before it; the others are -1.
    const std::string& bytes = writer->ctrBinData().bytes();
    // The icon's record comes last and has 18 bytes in the short layout: six 2-byte fields and
    // then three picture links, at offsets 12, 14 and 16.
    const std::size_t iconAt = bytes.size() - 18;
    EXPECT_NE(visobjtest::hex(bytes.substr(iconAt + 12, 2)), "ff ff");
    EXPECT_EQ(visobjtest::hex(bytes.substr(iconAt + 14, 4)), "ff ff ff ff");
    // The depth counter has to be back at 0 once the icon's picture has been written.
    EXPECT_EQ(writer->pictureEmitDepth, 0);
}

TEST_F(ActionObjects, APositionBeyondTheRecordFieldIsReported) {
    errHandler().setSystemLanguage(1);
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    auto object = icon("AKEY", std::make_unique<TestAction>());
    // 70000 is beyond the 32767 that a signed 16-bit field can hold, while the -5 in posY fits and
    // must not be reported.
    object->posX = 70000;
    object->posY = -5;
    object->emitC(writer.get());
    // The writer also complains of the missing controller language; the object speaks once.
    std::vector<std::string> own;
    // Keeps the lines that start with the object's own origin, so messages from the writer do not
    // upset the exact comparison.
    for (const std::string& line : sentMessages()) {
        if (line.rfind("ctx AKEY|", 0) == 0) {
            own.push_back(line);
        }
    }
    EXPECT_EQ(own, std::vector<std::string>{"ctx AKEY|VisActionIcon->posx: 70000 does not fit 16 bits"});
}

// --- Enter, exit and permanent actions --------------------------------------------------------------

// An enter or exit object as the reader leaves it, with a picture, texts and a chain of one action.
template <typename Kind> std::unique_ptr<Kind> placedObject(int* runs = nullptr) {
    // The fields are set directly instead of through setAttr, so positions are taken as they
    // stand, neither doubled nor checked.
    auto made = std::make_unique<Kind>();
    made->setOrigin(std::string("ctx ") + Kind::modelKeyword);
    made->actions = std::make_unique<TestAction>("", runs);
    made->picture = &button("Btn");
    // The two texts differ on purpose: the record test looks them up afterwards to see which of
    // them reached the text tables.
    made->text = "RTXT_Enter";
    made->descText = "RTXT_Other";
    made->remark = "file.txt";
    made->posX = 10, made->posY = -20, made->key = 13;
    return made;
}

TEST_F(ActionObjects, EnterAndExitReadTheIconsAttributesAndPictures) {
    struct Case {
        const char* text;
        bool found;
        std::vector<std::string> messages;
    };
    // An unknown picture name is reported, but the text is kept and the remaining attributes are
    // still read.
    const Case cases[] = {
        {"Btn", true, {}},
        {"Nowhere", false, {"ctx|Picture Nowhere not found"}},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // The picture has to be in the list before text is set, or the first case would not find
        // it either.
        VisPict& picture = button("Btn");
        errHandler().setSystemLanguage(1);
        lineSink->clear();
        VisActionExit object;
        object.setOrigin("ctx");
        EXPECT_EQ(object.setAttr("text", c.text, true), 0);
        object.setAttr("DescTxt", "RTXT_Leave", true);
        object.setAttr("posy", "9", true);
        EXPECT_EQ(object.text, c.text);
        EXPECT_EQ(object.picture, c.found ? &picture : nullptr);
        EXPECT_EQ(object.descText, "RTXT_Leave");
        // posy 9 is kept as 18, positive; the sign is turned when the record is written.
        EXPECT_EQ(object.posY, 18);
        EXPECT_EQ(sentMessages(), c.messages) << c.text;
    }
}

TEST_F(ActionObjects, EnterAndExitRecordsNegatePosYNameTheirTextAndShowNoPicture) {
    struct Case {
        visobjtest::Layout layout;
        bool exit;
        std::string record;
        // The documentation's copy holds its own text index in the PC's byte order.
        std::string docRecord;
    };
    // Index 0 of the text tables holds "first": the object's text is the next entry.
    const std::string zeros12 = "00 00 00 00 00 00 00 00 00 00 00 00";
    // Field by field: follower 0, action at word 4, posX 0a = 10, posY 14 = 20 from -20, text
    // index 1, key 0d = 13, then three picture links of 0. An icon without pictures has -1 there;
    // these objects write 0 even though a picture is set.
    const std::string shortRecord = "00 00 04 00 0a 00 14 00 01 00 0d 00 00 00 00 00 00 00";
    const std::string longRecord = "00 00 00 00 04 00 00 00 0a 00 14 00 01 00 00 00 0d 00 00 00 " + zeros12;
    // The local strings shortBig and longBig hide the layouts of the same names, which is why the
    // table below writes the layouts with their namespace.
    const std::string shortBig = "00 00 00 04 00 0a 00 14 00 01 00 0d 00 00 00 00 00 00";
    // Differs from the controller's copy in the text index alone: 01 00 instead of 00 01. The
    // other fields keep the target's order.
    const std::string shortBigDoc = "00 00 00 04 00 0a 00 14 01 00 00 0d 00 00 00 00 00 00";
    const std::string longBig = "00 00 00 00 00 00 00 04 00 0a 00 14 00 00 00 01 00 0d 00 00 " + zeros12;
    const std::string longBigDoc = "00 00 00 00 00 00 00 04 00 0a 00 14 01 00 00 00 00 0d 00 00 " + zeros12;
    const Case cases[] = {
        {visobjtest::shortLittle, false, shortRecord, shortRecord},
        {visobjtest::longLittle, false, longRecord, longRecord},
        {visobjtest::shortBig, false, shortBig, shortBigDoc},
        {visobjtest::longBig, false, longBig, longBigDoc},
        {visobjtest::shortLittle, true, shortRecord, shortRecord},
        {visobjtest::longLittle, true, longRecord, longRecord},
        {visobjtest::shortBig, true, shortBig, shortBigDoc},
        {visobjtest::longBig, true, longBig, longBigDoc},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        // The controller needs a language of its own before texts are written; without one the
        // writer complains.
        languageSettings()->setCtrLanguages("GR");
        const std::string label = std::string(c.exit ? "exit " : "enter ") + c.layout.name;
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(c.layout);
        // Fills index 0 in both tables, so that the object's text gets index 1 and can be told
        // from a field left at 0.
        writer->addCtrTextW(u"first");
        writer->addDocTextW(u"first");
        writer->setModulPath("Root_Pump");
        writer->setBinDataIndex(0);
        std::unique_ptr<VisActionIcon> object;
        if (c.exit) {
            object = placedObject<VisActionExit>();
        } else {
            object = placedObject<VisActionEnter>();
        }
        EXPECT_EQ(emitObjects(*writer, *object), "&Root_Pump_0") << label;
        // The picture writes no record of its own: the action's record, then the object's.
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), "bb bb bb bb " + c.record) << label;
        ASSERT_NE(writer->docBinData(), nullptr);
        // Skips the 8 bytes of the two earlier blocks, which writtenAfterTwoBlocks leaves out for
        // the controller's data.
        EXPECT_EQ(visobjtest::hex(writer->docBinData()->bytes().substr(8)), "bb bb bb bb " + c.docRecord) << label;
        const std::string kind = c.exit ? "Exit" : "Enter";
        const std::string upper = c.exit ? "EXIT" : "ENTER";
        // The action's 4 bytes fill words 4 and 5, so the object's record starts at word 6.
        EXPECT_EQ(writer->visCode(), "QL_CONST CVisAction" + kind + " QL_MROM Root_Pump_0 = {{VTYPE_ACTION" + upper +
                                         ", (CVisObj QL_MROM*)NULL},  KSML_BIN_DATA(DVisActionIcon, 6)};\r\n")
            << label;
        EXPECT_EQ(writer->getDataRefDepth(), 0);
        // The description is not sent: it is new to both tables.
        EXPECT_EQ(writer->addCtrTextW(u"RTXT_Enter"), 1U) << label;
        // A text entered by the object would have an index already. 2 is the next free place, so
        // the description was never added.
        EXPECT_EQ(writer->addCtrTextW(u"RTXT_Other"), 2U) << label;
        EXPECT_EQ(writer->addDocTextW(u"RTXT_Other"), 2U) << label;
    }
}

TEST_F(ActionObjects, EnterAndExitLinesNameTheFollowingObject) {
    // The exit object is the follower, so it is written first as Root_Pump_0 and the enter
    // object's line refers to it.
    auto enter = placedObject<VisActionEnter>();
    enter->setNext(placedObject<VisActionExit>());
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    writer->setModulPath("Root_Pump");
    writer->setBinDataIndex(0);
    EXPECT_EQ(emitObjects(*writer, *enter), "&Root_Pump_1");
    const std::string code = writer->visCode();
    // Starts behind the first line end, past the exit object's line. The cut at KSML then leaves
    // the block number out of the comparison.
    const std::string second = code.substr(code.find("\r\n") + 2);
    EXPECT_EQ(second.substr(0, second.find("KSML")),
              "QL_CONST CVisActionEnter QL_MROM Root_Pump_1 = {{VTYPE_ACTIONENTER, (CVisObj QL_MROM*)&Root_Pump_0},  ");
}

TEST_F(ActionObjects, EnterAndExitAreNeitherDrawnNorClickedNorDecoded) {
    std::vector<std::unique_ptr<VisActionIcon>> objects;
    objects.push_back(placedObject<VisActionEnter>());
    objects.push_back(placedObject<VisActionExit>());
    for (const std::unique_ptr<VisActionIcon>& object : objects) {
        const CaseRun caseRun(lineSink);
        object->posX = 200, object->posY = -150;
        // Has no effect on these kinds: 200 and -150 stay, where an icon would be halved.
        object->halveCoordinates();
        EXPECT_EQ(object->posX, 200);
        EXPECT_EQ(object->posY, -150);
        EXPECT_EQ(object->isClickable(), 0);
        EXPECT_EQ(object->isOperable(), 0);
        Canvas canvas;
        object->drawStatic(testView.on(canvas.dc));
        EXPECT_TRUE(canvas.allWhite());
        // The picture is kept for the model: marked as used, and its place is the object's.
        object->markUsed();
        EXPECT_TRUE(object->picture->isUsed());
        // The rectangle still has the picture's width of 60, although nothing is drawn in it.
        EXPECT_EQ(object->getRect(testView.state).right - object->getRect(testView.state).left, 60);
    }
}

TEST_F(ActionObjects, AViewRunsTheEnterActionsWhenItOpensAndTheExitActionsWhenItCloses) {
    Modul modul("Pump", nullptr);
    int enterRuns = 0;
    int exitRuns = 0;
    // Shared by the icon and the permanent object. It must stay at 0, which shows that opening and
    // closing a view leaves both kinds alone.
    int otherRuns = 0;
    Surface surface(Surface::SURFACE_VIS);
    surface.appendVisObj(placedObject<VisActionEnter>(&enterRuns));
    surface.appendVisObj(icon("AICON", std::make_unique<TestAction>("", &otherRuns)));
    surface.appendVisObj(placedObject<VisActionExit>(&exitRuns));
    auto perm = std::make_unique<VisActionPerm>();
    perm->actions = std::make_unique<TestAction>("", &otherRuns);
    surface.appendVisObj(std::move(perm));
    // The surface owns the chain. Both calls below start at its first object and are passed on
    // from there, past the icon to the exit object.
    VisObj* first = surface.getFirstVisObj();

    // Opening a view asks the surface's chain once.
    EXPECT_EQ(first->runEnterActions(&modul), 1);
    EXPECT_EQ(enterRuns, 1);
    EXPECT_EQ(exitRuns, 0);
    // Closing it.
    first->runExitActions(&modul);
    EXPECT_EQ(enterRuns, 1);
    EXPECT_EQ(exitRuns, 1);
    EXPECT_EQ(otherRuns, 0);

    // A surface without an enter object answers 0.
    Surface plain(Surface::SURFACE_VIS);
    // Uses the same counter as the first surface, which stands at 1. It has to stay there, because
    // asking for enter actions must not run an exit object.
    plain.appendVisObj(placedObject<VisActionExit>(&exitRuns));
    EXPECT_EQ(plain.getFirstVisObj()->runEnterActions(&modul), 0);
    EXPECT_EQ(exitRuns, 1);
}

TEST_F(ActionObjects, EnterAndExitCopiesTakeTextPlaceKeyAndChainButNoPictures) {
    Surface surface(Surface::SURFACE_CTR);
    auto enter = placedObject<VisActionEnter>();
    // Longer than a copy may keep: the copy holds 149 of the 200 characters. The exit object's
    // short text comes through whole.
    enter->text = std::string(200, 't');
    enter->setDid("12");
    enter->checkSurfaceKind(&surface);
    auto exitObject = placedObject<VisActionExit>();
    exitObject->setDid("13");
    for (const VisActionIcon* source : std::vector<const VisActionIcon*>{enter.get(), exitObject.get()}) {
        const std::unique_ptr<VisObj> copy = cloneVisObj(*source, nullptr);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->getType(), source->getType());
        const auto& made = static_cast<const VisActionIcon&>(*copy);
        EXPECT_EQ(made.text, source->text.substr(0, 149));
        EXPECT_EQ(made.posX, 10);
        EXPECT_EQ(made.posY, -20);
        EXPECT_EQ(made.key, 13);
        EXPECT_EQ(made.getDid(), source->getDid());
        EXPECT_EQ(made.getOrigin(), source->getOrigin());
        ASSERT_NE(made.actions, nullptr);
        // The copy owns a cloned chain; sharing the source's would give one action two owners.
        EXPECT_NE(made.actions.get(), source->actions.get());
        // This sets these kinds apart from an icon, whose copy keeps picture, description and
        // remark.
        EXPECT_EQ(made.picture, nullptr);
        EXPECT_TRUE(made.descText.empty());
        EXPECT_TRUE(made.remark.empty());
    }
    // The temporary copy lives until the end of the statement, long enough to read the pointer. It
    // must be the same surface as the source's.
    EXPECT_EQ(static_cast<const VisActionEnter&>(*cloneVisObj(*enter, nullptr)).surface, &surface);
    EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
}

// --- Copies ---------------------------------------------------------------------------------------------

TEST_F(ActionObjects, CopiesTakeTheirFieldsAndACloneOfTheActions) {
    VisPict& picture = button("Btn");
    int runs = 0;
    auto source = icon("AKEYGLOBAL", std::make_unique<TestAction>("", &runs));
    source->picture = &picture;
    // Set directly, so the full 200 characters are in the source and the cut to 149 happens in the
    // copy.
    source->text = std::string(200, 't');
    source->descText = "RTXT_Start";
    source->remark = "file.txt";
    source->posX = 3, source->posY = 4, source->key = 13;
    // A name as left by an earlier emission. The copy has to drop it, since it gets one of its own
    // when it is written.
    source->cName = "&Old_0";
    source->setDid("12");
    const std::unique_ptr<VisObj> copy = cloneVisObj(*source, nullptr);
    ASSERT_NE(copy, nullptr);
    const auto& made = static_cast<const VisActionIcon&>(*copy);
    EXPECT_EQ(made.text, std::string(149, 't'));
    EXPECT_EQ(made.picture, &picture);
    EXPECT_EQ(made.descText, "RTXT_Start");
    EXPECT_EQ(made.remark, "file.txt");
    EXPECT_EQ(made.posX, 3);
    EXPECT_EQ(made.posY, 4);
    EXPECT_EQ(made.key, 13);
    EXPECT_EQ(made.keyword, "AKEYGLOBAL");
    EXPECT_EQ(made.getOrigin(), "ctx AKEYGLOBAL");
    EXPECT_EQ(made.getDid(), "12");
    EXPECT_TRUE(made.cName.empty());
    ASSERT_NE(made.actions, nullptr);
    EXPECT_NE(made.actions.get(), source->actions.get());
    made.actions->execute(nullptr);
    // The clone counts through the source's pointer, so one run of the copy's actions appears in
    // this counter.
    EXPECT_EQ(runs, 1);

    VisTouchKey key;
    key.picture = &picture;
    key.descText = "RTXT_Touch";
    key.posX = 5, key.posY = 6, key.key = 9;
    key.setOrigin("ctx TOUCHKEY");
    const std::unique_ptr<VisObj> keyCopy = cloneVisObj(key, nullptr);
    ASSERT_NE(keyCopy, nullptr);
    const auto& madeKey = static_cast<const VisTouchKey&>(*keyCopy);
    EXPECT_EQ(madeKey.picture, &picture);
    EXPECT_EQ(madeKey.descText, "RTXT_Touch");
    EXPECT_EQ(madeKey.posX, 5);
    EXPECT_EQ(madeKey.posY, 6);
    EXPECT_EQ(madeKey.key, 9);
    EXPECT_EQ(madeKey.getOrigin(), "ctx TOUCHKEY");
}

// --- The global action-key table ------------------------------------------------------------------------

std::unique_ptr<Surface> surfaceNamed(const char16_t* number) {
    auto surface = std::make_unique<Surface>(Surface::SURFACE_VIS);
    // The number is text and may end in a letter, as in 5000a, so it is passed as an attribute and
    // not as an integer.
    surface->setAttr("Nr", number);
    return surface;
}

TEST_F(ActionObjects, TheKeyTableHasRowsForGlobalSurfacesAndGlobalKeys) {
    ModulDef* def = newModulDef("Pump", "");
    Modul root("Root", nullptr);
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    // The table names module instances. Without a registered instance the entries of this
    // definition would have nothing to refer to.
    def->registerInstance(pump);

    struct Case {
        const char* calls;
        const char* flag;
    };
    // The last column of the key's row is 0 for the plain number 6000. It is 1 for 4999, for a
    // number with a letter behind it and for an action that calls no surface.
    const Case cases[] = {{"6000", "0"}, {"4999", "1"}, {"6000a", "1"}, {"", "1"}};
    for (const Case& c : cases) {
        // Entries point at objects of one pass through the loop, so the list is emptied before the
        // next case adds its own.
        actionKeyList().first.reset();
        // The key as read, then copied for the instance: the entry follows the copy.
        auto read = icon("AKEYGLOBAL", std::make_unique<TestAction>(c.calls));
        read->key = 13;
        auto entry = std::make_unique<AKeyGlobal>();
        entry->actionObject = read.get();
        actionKeyList().pushFront(std::move(entry));
        std::unique_ptr<VisObj> copy = cloneVisObj(*read, pump);
        ASSERT_NE(copy, nullptr);
        // The copy is moved into the surface below. This pointer stays good as long as that
        // surface lives.
        auto* copied = static_cast<VisActionIcon*>(copy.get());

        std::unique_ptr<Surface> surfaces = surfaceNamed(u"5000a");
        surfaces->appendVisObj(std::move(copy));
        surfaces->setNext(surfaceNamed(u"5000"));
        // The check walks both surfaces. It links the key's entry to surface 5000a and adds an
        // entry for surface 5000, which makes the two rows expected below; 5000a gets no row of
        // its own as a surface.
        surfaces->check(def);

        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
        writer->setModulPath("Root_Pump");
        // Must run before emitTable: writing the copied key gives it the C name that its row
        // refers to.
        emitObjects(*writer, *surfaces->getFirstVisObj());
        // Remembers where the objects' lines end, so that the rows can be compared alone.
        const std::size_t before = writer->visCode().size();
        ASSERT_NE(actionKeyList().first, nullptr);
        EXPECT_EQ(actionKeyList().first->emitTable(writer.get()), 2) << c.calls;
        const std::string instance = pump->getCName();
        // The surface's row comes first, with key 0, NULL for the object and 1. The key's row
        // follows with 13 and the name of the copy, not of the key as read.
        EXPECT_EQ(writer->visCode().substr(before), "\t\t{(struct S_Modul QL_MROM *)&" + instance +
                                                        ", 5000, 0, NULL, 1},\r\n" +
                                                        "\t\t{(struct S_Modul QL_MROM *)&" + instance +
                                                        ", 5000a, 13, " + copied->cName + ", " + c.flag + "},\r\n")
            << c.calls;
        EXPECT_EQ(copied->cName, "&Root_Pump_0");
    }
}

TEST_F(ActionObjects, AnEntryOfSharedCodeIsPassedOverAndTheRowsBehindItAreWritten) {
    ModulDef* shared = newModulDef("Shared", "");
    ModulDef* def = newModulDef("Pump", "");
    Modul root("Root", nullptr);
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    Modul* other = root.appendChild(std::make_unique<Modul>("Other", &root));
    def->registerInstance(pump);
    shared->registerInstance(other);
    std::unique_ptr<Surface> surface = surfaceNamed(u"5001");
    // pushFront turns the order round: the entry of shared ends up first. Stopping there instead
    // of passing over it would lose the row for Pump.
    for (ModulDef* owner : {def, shared}) {
        auto entry = std::make_unique<AKeyGlobal>();
        entry->modulDef = owner;
        entry->surface = surface.get();
        actionKeyList().pushFront(std::move(entry));
    }
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    // Compares addresses, so just the one definition is treated as sharing its code.
    const auto sharesCode = [shared](const ModulDef& d) { return &d == shared; };
    // The result counts rows written, not entries visited: two entries, one of them passed over,
    // give 1.
    EXPECT_EQ(actionKeyList().first->emitTable(writer.get(), sharesCode), 1);
    EXPECT_EQ(writer->visCode(), "\t\t{(struct S_Modul QL_MROM *)&" + pump->getCName() + ", 5001, 0, NULL, 1},\r\n");
    // Without the question every entry with an instance is written.
    EXPECT_EQ(actionKeyList().first->emitTable(writer.get()), 2);
}

} // namespace
