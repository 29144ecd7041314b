/*
 * Exercises folders, the cards inside them and the objects that end a folder or menu, from reading
 * attributes to generated output. Objects form a chain in which setNext hands each object its
 * successor, so a test holds the head and reaches the others through raw pointers. Attributes are
 * read as text, cloneVisObj ties a card to a module, bind checks the surface the card shows,
 * countObjects adds that surface's objects, and emitC writes binary records and C lines. Records
 * are written from the end of the chain, so the CodeWriter carries the state that links them: the
 * next data reference, the name of the last object and the folder position.
 */
#include "lumeno/behaviour/Action.h"
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/CloneVisObj.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/actionobj/VisFolder.h"
#include "lumeno/actionobj/VisMenu.h"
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

using visobjtest::hex;
using visobjtest::Layout;
using visobjtest::longBig;
using visobjtest::longLittle;
using visobjtest::shortBig;
using visobjtest::shortLittle;
using visobjtest::writerAfterTwoBlocks;
using visobjtest::writtenAfterTwoBlocks;

// Writes one 2-byte block as its target data and counts the checks it gets.
class DataAction : public visactionstest::BlockAction {
public:
    // The block's content is two equal bytes, so its target data reads the same in either byte
    // order and shows up as "77 77" in the expected records. Without a counter the action can
    // still be checked, it just counts nothing.
    explicit DataAction(int* checks = nullptr) : BlockAction(std::string("\x77\x77", 2)), checks_(checks) {}
    // The clone gets the same counter pointer, so checks of the original and of its copies add up
    // in one int.
    std::unique_ptr<Action> clone() const override { return std::make_unique<DataAction>(checks_); }
    // Counts first and then runs Action's check, so the override adds to the normal checking
    // instead of replacing it.
    void check(Modul* modul) override {
        if (checks_) {
            ++*checks_;
        }
        Action::check(modul);
    }

private:
    // Not owned, may be null. The int behind it must outlive the action and its clones.
    int* checks_;
};

// Adds nothing to RunTest; it gives the tests below their own suite name.
class Folders : public RunTest {};

// A module with a controller surface "1" of `objects` objects, an empty controller surface "2" and
// a visualisation surface "3" of one object.
void giveSurfaces(Modul& modul, int objects) {
    // Each surface is filled before it is moved into the module, because the local pointer is
    // empty after the move.
    auto shown = std::make_unique<Surface>(Surface::SURFACE_CTR);
    shown->setAttr("Nr", u"1");
    for (int i = 0; i < objects; ++i) {
        // A folder end serves as filler here: these surfaces only need a given number of objects,
        // not a complete folder.
        shown->appendVisObj(std::make_unique<VisFolderEnd>());
    }
    auto empty = std::make_unique<Surface>(Surface::SURFACE_CTR);
    empty->setAttr("Nr", u"2");
    // This surface holds an object on purpose. A card that refuses it does so because of its kind,
    // not because it is empty.
    auto vis = std::make_unique<Surface>(Surface::SURFACE_VIS);
    vis->setAttr("Nr", u"3");
    vis->appendVisObj(std::make_unique<VisFolderEnd>());
    modul.appendSurface(std::move(shown));
    modul.appendSurface(std::move(empty));
    modul.appendSurface(std::move(vis));
}

// --- Attributes -----------------------------------------------------------------------------------

TEST_F(Folders, AttributesAreNumberCheckedAsTheirKindAsks) {
    struct Case {
        const char* kind;
        const char* name;
        const char* value;
        // Picks the field to compare. It receives both objects so that one table can cover folders
        // and cards; each getter ignores the object it does not need.
        std::function<int32_t(const VisFolder&, const VisCard&)> field;
        // The value expected in the field even when a message is reported: "7q" is reported and
        // still stores 7, while "x1" has no leading number and stores 0.
        int32_t stored;
        const char* message; // empty: none
    };
    const auto folderX = [](const VisFolder& f, const VisCard&) { return f.posX; };
    const auto folderY = [](const VisFolder& f, const VisCard&) { return f.posY; };
    const auto sizeX = [](const VisFolder&, const VisCard& c) { return c.sizeX; };
    const auto sizeY = [](const VisFolder&, const VisCard& c) { return c.sizeY; };
    const auto offX = [](const VisFolder&, const VisCard& c) { return c.offsetX; };
    const auto offY = [](const VisFolder&, const VisCard& c) { return c.offsetY; };
    const auto nameX = [](const VisFolder&, const VisCard& c) { return c.namePosX; };
    const auto nameY = [](const VisFolder&, const VisCard& c) { return c.namePosY; };
    // Positions, offsets and name positions take a trailing r or s silently, so "12r" gives 12
    // without a message. Sizes accept no suffix: "10r" for SizeX stores 10 but is reported, with
    // the attribute spelled "sizex" in the message.
    const Case cases[] = {
        {"FOLDER", "PosX", "12", folderX, 12, ""},
        {"FOLDER", "PosX", "12r", folderX, 12, ""},
        {"FOLDER", "PosX", "x1", folderX, 0, "VisFolder->PosX: only number"},
        {"FOLDER", "PosY", "-7s", folderY, -7, ""},
        {"FOLDER", "PosY", "7q", folderY, 7, "VisFolder->PosY: only number"},
        {"CARD", "OffX", "10r", offX, 10, ""},
        {"CARD", "OffX", "?", offX, 0, "VisCard->OffX: only number"},
        {"CARD", "OffY", "-3", offY, -3, ""},
        {"CARD", "OffY", "3x", offY, 3, "VisCard->OffY: only number"},
        {"CARD", "SizeX", "40", sizeX, 40, ""},
        {"CARD", "SizeX", "10r", sizeX, 10, "VisCard->sizex: only number"},
        {"CARD", "SizeY", "5s", sizeY, 5, "VisCard->sizey: only number"},
        {"CARD", "PosNameX", "4s", nameX, 4, ""},
        {"CARD", "PosNameX", "a", nameX, 0, "VisCard->PosNameX: only number"},
        {"CARD", "PosNameY", "b", nameY, 0, "VisCard->PosNameY: only number"},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(std::string(c.kind) + " " + c.name + "=" + c.value);
        // Both objects are new for each case, so no value from an earlier case can satisfy the
        // comparison.
        VisFolder folder;
        VisCard card;
        // The comparison goes through std::string because kind is a const char*; comparing two of
        // those directly would compare addresses, not text.
        if (std::string(c.kind) == "FOLDER") {
            folder.setAttr(c.name, c.value);
        } else {
            card.setAttr(c.name, c.value);
        }
        EXPECT_EQ(c.field(folder, card), c.stored);
        visactionstest::expectReaderMessage(c.message);
    }
}

TEST_F(Folders, ACardKeepsItsSurfaceNameAsGivenAndWarnsAboutBlanks) {
    struct Case {
        const char* value;
        bool warns;
    };
    // Only a blank at the start or the end warns. The one inside "1 2" passes, and so does an
    // empty name.
    const Case cases[] = {{"12", false}, {"12 ", true}, {" 12", true}, {"1 2", false}, {"", false}};
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(std::string("\"") + c.value + "\"");
        VisCard card;
        card.setAttr("SurfaceNr", c.value);
        card.setAttr("Name", "Pump\\Valve");
        card.setAttr("DID", "8");
        // The name is stored untrimmed even when it warns. That matters later, because bind looks
        // for a surface with exactly this name and "1 " does not find surface "1".
        EXPECT_EQ(card.surfaceName, c.value);
        EXPECT_EQ(card.modulPath, "Pump\\Valve");
        EXPECT_EQ(card.getDid(), "8");
        visactionstest::expectBlankSurfaceNameWarning(c.value, c.warns);
        // The blank is a warning only and must not raise the error count.
        if (c.warns) {
            EXPECT_EQ(errHandler().getErrorCount(), 0);
        }
    }
}

// --- Instances, binding and counts ----------------------------------------------------------------

TEST_F(Folders, ACopiedCardShowsTheModuleItsPathNamesFromTheInstance) {
    // Root contains Pump, and Pump contains Valve. The raw pointers stay valid because each parent
    // owns its child and root lives until the end of the test.
    Modul root("Root", nullptr);
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    Modul* valve = pump->appendChild(std::make_unique<Modul>("Valve", pump));
    struct Case {
        const char* path;
        Modul* instance;
        Modul* shown;
        bool reported;
    };
    // The path is resolved from the instance: "Valve" finds the child of pump, an empty path means
    // the instance itself, and "Root" is found from valve although it lies above it. "Gate"
    // matches nothing and is reported, but only when there is an instance to search from; unbound,
    // the module stays null silently.
    const Case cases[] = {
        {"Valve", pump, valve, false}, {"", pump, pump, false},           {"Root", valve, &root, false},
        {"Gate", pump, nullptr, true}, {"Gate", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(std::string(c.path) + (c.instance ? " in an instance" : " unbound"));
        VisCard card;
        card.setAttr("DID", "5");
        card.setAttr("Name", c.path);
        card.setAttr("SurfaceNr", "1");
        card.setAttr("OffX", "3");
        card.setAttr("SizeY", "9");
        card.setOrigin("place/");
        card.actions = std::make_unique<DataAction>();
        const std::unique_ptr<VisObj> copy = cloneVisObj(card, c.instance);
        ASSERT_NE(copy, nullptr);
        // The type must be settled before the static_cast below, which does no check of its own.
        ASSERT_EQ(copy->getType(), VisType::Card);
        const auto& copied = static_cast<const VisCard&>(*copy);
        EXPECT_EQ(copied.modul, c.shown);
        EXPECT_EQ(copied.modulPath, c.path);
        EXPECT_EQ(copied.surfaceName, "1");
        EXPECT_EQ(copied.offsetX, 3);
        EXPECT_EQ(copied.sizeY, 9);
        EXPECT_EQ(copied.getDid(), "5");
        EXPECT_EQ(copied.getOrigin(), "place/");
        ASSERT_NE(copied.actions, nullptr);
        // The copy owns its own actions; a shared pointer value here would mean two unique_ptrs
        // deleting the same object.
        EXPECT_NE(copied.actions.get(), card.actions.get());
        const std::vector<std::string> lines = sentMessages();
        if (c.reported) {
            // The context in front of the bar names the card by its DID, and the message carries
            // the path that was not found.
            EXPECT_EQ(lines, std::vector<std::string>{"???\tSDL/CARD/DID 5/|" + errHandler().formatMessage(1, c.path)});
        } else {
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
        }
        // The card's part of the context path must be gone after copying, reported or not, or
        // later messages would be attributed to this card.
        EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
    }
}

TEST_F(Folders, FoldersAndTheirEndsAreCopiedWithTheirFields) {
    VisFolder folder;
    folder.setAttr("PosX", "14");
    folder.setAttr("PosY", "-6");
    folder.setAttr("DID", "3");
    folder.setOrigin("place/");
    // Folders refer to no module, so they can be copied without an instance.
    const std::unique_ptr<VisObj> copy = cloneVisObj(folder, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getType(), VisType::Folder);
    const auto& copied = static_cast<const VisFolder&>(*copy);
    EXPECT_EQ(copied.posX, 14);
    EXPECT_EQ(copied.posY, -6);
    EXPECT_EQ(copied.getDid(), "3");
    EXPECT_EQ(copied.getOrigin(), "place/");

    VisFolderEnd end;
    end.setDid("4");
    const std::unique_ptr<VisObj> endCopy = cloneVisObj(end, nullptr);
    ASSERT_NE(endCopy, nullptr);
    EXPECT_EQ(endCopy->getType(), VisType::FolderEnd);
    EXPECT_EQ(endCopy->getDid(), "4");
}

// A shown surface must exist under exactly the given name, be a controller surface and hold at
// least one object. A card without a module has nothing to search and is not reported.
TEST_F(Folders, BindingReportsACardWhoseSurfaceIsMissingOrEmpty) {
    Modul root("Root", nullptr);
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    giveSurfaces(*pump, 2);
    struct Case {
        const char* surface;
        Modul* modul;
        bool reported;
    };
    const Case cases[] = {
        {"1", pump, false},    {"2", pump, true}, // empty
        {"3", pump, true},                        // not a controller surface
        {"9", pump, true},                        // missing
        {"1 ", pump, true},                       // the blank is part of the name
        {"9", nullptr, false},
    };
    for (const Case& c : cases) {
        const CaseRun caseRun(lineSink);
        SCOPED_TRACE(c.surface);
        // Declared before the card, so it outlives the action that counts into it.
        int checks = 0;
        auto card = std::make_unique<VisCard>();
        card->setAttr("Name", "Pump");
        // Set directly instead of through setAttr, because setAttr would add its own blank warning
        // for "1 " and the message list below is compared as a whole.
        card->surfaceName = c.surface;
        card->modul = c.modul;
        card->setOrigin("place/");
        card->actions = std::make_unique<DataAction>(&checks);
        // The rest of the chain is bound too.
        auto last = std::make_unique<VisCard>();
        last->setAttr("Name", "Pump");
        // Surface "2" is empty, so this card is reported in every case. Its message proves that
        // bind went on past the first card, whatever happened there.
        last->surfaceName = "2";
        last->modul = pump;
        last->setOrigin("last/");
        card->setNext(std::move(last));
        // One call on the head binds the whole chain.
        card->bind(pump);
        // The card's actions are checked exactly once, also when its surface is reported or its
        // module is null.
        EXPECT_EQ(checks, 1);
        std::vector<std::string> expected;
        if (c.reported) {
            expected.push_back("place/|" + errHandler().formatMessage(98, std::string("Pump ") + c.surface));
        }
        // Messages follow the order of the chain, so the last card's entry comes after that of the
        // first.
        expected.push_back("last/|" + errHandler().formatMessage(98, "Pump 2"));
        EXPECT_EQ(sentMessages(), expected);
    }
}

TEST_F(Folders, ACardCountsTheObjectsOfTheSurfaceItShows) {
    Modul root("Root", nullptr);
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    giveSurfaces(*pump, 4);
    struct Case {
        const char* surface;
        Modul* modul;
        int16_t count;
    };
    // Folder, card and end, and the shown surface's objects.
    const Case cases[] = {{"1", pump, 3 + 4}, {"2", pump, 3}, {"3", pump, 3}, {"1", nullptr, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        auto folder = std::make_unique<VisFolder>();
        auto card = std::make_unique<VisCard>();
        card->surfaceName = c.surface;
        card->modul = c.modul;
        card->setNext(std::make_unique<VisFolderEnd>());
        folder->setNext(std::move(card));
        // Counting from the folder walks the chain to its end. With surface "1" that is 3 objects
        // of the chain plus 4 shown, so 7; an empty surface, a visualisation surface or a null
        // module adds nothing.
        EXPECT_EQ(folder->countObjects(), c.count);
    }
}

// The card shows the surface that contains it, so counting has to stop after one level; following
// the card again inside the shown surface would never end.
TEST_F(Folders, ACardShowingTheSurfaceItLiesOnIsCountedOnce) {
    Modul root("Root", nullptr);
    auto surface = std::make_unique<Surface>(Surface::SURFACE_CTR);
    surface->setAttr("Nr", u"1");
    auto card = std::make_unique<VisCard>();
    card->surfaceName = "1";
    card->modul = &root;
    surface->appendVisObj(std::make_unique<VisFolder>());
    surface->appendVisObj(std::move(card));
    surface->appendVisObj(std::make_unique<VisFolderEnd>());
    // The module takes ownership, and the returned pointer is the way to reach the surface after
    // the move.
    Surface* placed = root.appendSurface(std::move(surface));
    // The three objects, and once more the three as the card shows them.
    EXPECT_EQ(placed->getFirstVisObj()->countObjects(), 6);
    EXPECT_EQ(placed->maxCtrObjectCount(), 6);
}

// The search runs forward along the chain, starts with the object itself and is not stopped by a
// folder end on the way. Here the chain is card, end, folder.
TEST_F(Folders, TheFolderIsFoundFromAnyObjectBeforeIt) {
    auto card = std::make_unique<VisCard>();
    auto end = std::make_unique<VisFolderEnd>();
    auto folder = std::make_unique<VisFolder>();
    VisFolder* found = folder.get();
    end->setNext(std::move(folder));
    card->setNext(std::move(end));
    EXPECT_EQ(card->findFolder(), found);
    EXPECT_EQ(card->getNext()->findFolder(), found);
    EXPECT_EQ(found->findFolder(), found);
    // The same chain holds no menu, so the search for one runs off the end and gives null.
    EXPECT_EQ(card->findMenuBegin(), nullptr);
    VisFolderEnd alone;
    EXPECT_EQ(alone.findFolder(), nullptr);
}

// --- Records and C lines --------------------------------------------------------------------------

// Folder (PosX 100, PosY 50) -> card with actions -> card without -> end, read as the model gives
// them.
std::unique_ptr<VisFolder> folderOfTwoCards(Modul* shown) {
    // Built from the back: each object must receive its successor before it is moved into its
    // predecessor. The returned folder owns the whole chain.
    auto folder = std::make_unique<VisFolder>();
    folder->setAttr("PosX", "100");
    folder->setAttr("PosY", "50");
    auto withActions = std::make_unique<VisCard>();
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"OffX", "3r"},
                                      {"OffY", "-4"},
                                      {"SizeX", "40"},
                                      {"SizeY", "20"},
                                      {"PosNameX", "5"},
                                      {"PosNameY", "6"},
                                      {"SurfaceNr", "1"}}) {
        withActions->setAttr(name, value);
    }
    // Only this card gets a module and actions. The other keeps both null, which covers the record
    // whose last field is 0.
    withActions->modul = shown;
    withActions->actions = std::make_unique<DataAction>();
    auto plain = std::make_unique<VisCard>();
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"OffX", "1"},
                                      {"OffY", "2"},
                                      {"SizeX", "30"},
                                      {"SizeY", "10"},
                                      {"PosNameX", "7"},
                                      {"PosNameY", "8"},
                                      {"SurfaceNr", "2"}}) {
        plain->setAttr(name, value);
    }
    plain->setNext(std::make_unique<VisFolderEnd>());
    withActions->setNext(std::move(plain));
    folder->setNext(std::move(withActions));
    return folder;
}

TEST_F(Folders, RecordsHoldTheFolderPositionAndTheActionsInBothWidthsAndOrders) {
    struct Case {
        const Layout* layout;
        const char* bytes;
        // Block positions count 2-byte units, not bytes. The two earlier blocks take 8 bytes, so
        // the plain card starts at 4. In the short layout its 16 bytes are 8 units, which puts the
        // actions at 12, the next card at 13 and the folder at 21. In the long layout both
        // references grow to 4 bytes, a card takes 10 units, and the positions become 4, 14, 15
        // and 25.
        int plainBlock;
        int actionsBlock;
        int folderBlock;
    };
    // Written from the end: the plain card (no actions: last field 0), the actions' block, the card
    // that carries them (linked to the plain card, its actions' reference last), then the folder.
    // Offsets move by the folder's position: 1 + 100, 2 + 50, 3 + 100, -4 + 50.
    const Case cases[] = {
        {&shortLittle,
         "00 00 65 00 34 00 1e 00 0a 00 07 00 08 00 00 00 "
         "77 77 "
         "04 00 67 00 2e 00 28 00 14 00 05 00 06 00 0c 00 "
         "0d 00",
         4, 13, 21},
        {&shortBig,
         "00 00 00 65 00 34 00 1e 00 0a 00 07 00 08 00 00 "
         "77 77 "
         "00 04 00 67 00 2e 00 28 00 14 00 05 00 06 00 0c "
         "00 0d",
         4, 13, 21},
        {&longLittle,
         "00 00 00 00 65 00 34 00 1e 00 0a 00 07 00 08 00 00 00 00 00 "
         "77 77 "
         "04 00 00 00 67 00 2e 00 28 00 14 00 05 00 06 00 0e 00 00 00 "
         "0f 00 00 00",
         4, 15, 25},
        {&longBig,
         "00 00 00 00 00 65 00 34 00 1e 00 0a 00 07 00 08 00 00 00 00 "
         "77 77 "
         "00 00 00 04 00 67 00 2e 00 28 00 14 00 05 00 06 00 00 00 0e "
         "00 00 00 0f",
         4, 15, 25},
    };
    Modul root("Root", nullptr);
    Modul* pump = root.appendChild(std::make_unique<Modul>("Pump", &root));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout->name);
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(*c.layout);
        writer->setModulPath("Root_M");
        writer->setBinDataIndex(0);
        const std::unique_ptr<VisFolder> folder = folderOfTwoCards(pump);
        // One call on the folder writes the whole chain. The folder end goes first and gets the
        // name Root_M_0 but writes no record, so the reference is still 0 when the plain card
        // follows; that is why this card names NULL as its neighbour and not Root_M_0.
        folder->emitC(writer.get());
        EXPECT_EQ(writtenAfterTwoBlocks(*writer), c.bytes);
        ASSERT_NE(writer->docBinData(), nullptr);
        // The first 8 bytes belong to the two earlier blocks and are skipped. The rest must match
        // the controller data byte for byte.
        EXPECT_EQ(hex(writer->docBinData()->bytes().substr(8)), c.bytes);
        // Folders and cards are writable data: no QL_CONST, no QL_MROM before the name.
        EXPECT_EQ(writer->visCode(),
                  "QL_CONST CVisFolderEnd QL_MROM Root_M_0 = {{VTYPE_FOLDEREND, (CVisObj QL_MROM*)NULL}};\r\n"
                  "CVisCard Root_M_1 = {{VTYPE_CARD, NULL},KSML_BIN_DATA(DVisCard, " +
                      std::to_string(c.plainBlock) +
                      "),\t(struct S_Modul QL_MROM *)&, 2};\r\n"
                      "CVisCard Root_M_2 = {{VTYPE_CARD, (CVisObj QL_MROM*)&Root_M_1}, KSML_BIN_DATA(DVisCard, " +
                      std::to_string(c.actionsBlock) + "), (struct S_Modul QL_MROM *)&" + pump->getCName() +
                      ", 1};\r\n"
                      "CVisFolder Root_M_3 = {{VTYPE_FOLDER, (CVisObj QL_MROM*)&Root_M_2},KSML_BIN_DATA(DVisFolder, " +
                      std::to_string(c.folderBlock) + ")};\r\n");
        // The folder is written last, so its name is the one left for whatever refers to this
        // chain.
        EXPECT_EQ(writer->lastVisObjName, "&Root_M_3");
    }
}

TEST_F(Folders, EachCardTakesThePositionOfItsOwnFolder) {
    // Two folders in one chain, and a folder of a surface written before: every card is moved by
    // the folder it stands in.
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    writer->setModulPath("Root_M");
    VisFolder earlier;
    // A position no other folder here uses: if it leaked into the next chain, the first card would
    // show 901 instead of 11.
    earlier.setAttr("PosX", "900");
    earlier.emitC(writer.get());

    // first (10, -1) -> card -> end -> second (20, -1) -> card -> end
    const auto folderAt = [](const char* x) {
        auto folder = std::make_unique<VisFolder>();
        folder->setAttr("PosX", x);
        folder->setAttr("PosY", "-1");
        return folder;
    };
    // Hangs the rest of the chain behind the folder end, so a second folder can follow the first.
    // A null rest closes the chain.
    const auto cardWithEnd = [](std::unique_ptr<VisObj> rest) {
        auto card = std::make_unique<VisCard>();
        card->setAttr("OffX", "1");
        card->setAttr("OffY", "2");
        auto end = std::make_unique<VisFolderEnd>();
        end->setNext(std::move(rest));
        card->setNext(std::move(end));
        return card;
    };
    auto second = folderAt("20");
    auto secondCard = cardWithEnd(nullptr);
    // Kept before the move, because the card's data offset is only known after writing and has to
    // be read from the card itself. The chain held by first keeps it alive.
    const VisCard* inSecond = secondCard.get();
    second->setNext(std::move(secondCard));
    auto first = folderAt("10");
    auto firstCard = cardWithEnd(std::move(second));
    const VisCard* inFirst = firstCard.get();
    first->setNext(std::move(firstCard));

    emitObjects(*writer, *first);
    const std::string& bytes = writer->ctrBinData().bytes();
    // The card's offset counts 2-byte units, hence the factor 2; the second argument is in bytes
    // within the record. Both bytes go through uint8_t so that a value of 0x80 or more is not
    // sign-extended into the other half, and the final cast restores the sign of the field.
    const auto fieldOf = [&bytes](const VisCard* card, int offset) {
        const auto at = static_cast<std::size_t>(card->getBinDataOffset() * 2 + offset);
        return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    // Byte 2 follows the 2-byte reference and holds X, byte 4 holds Y. The first card gives 1 + 10
    // = 11 and 2 - 1 = 1, the second 1 + 20 = 21 and again 1.
    EXPECT_EQ(fieldOf(inFirst, 2), 11);
    EXPECT_EQ(fieldOf(inFirst, 4), 1);
    EXPECT_EQ(fieldOf(inSecond, 2), 21);
    EXPECT_EQ(fieldOf(inSecond, 4), 1);
    // Once the chain is written, no folder's position remains in the writer.
    EXPECT_EQ(writer->folderPosition.x, 0);
    EXPECT_EQ(writer->folderPosition.y, 0);
}

TEST_F(Folders, ACardNamesTheObjectBeforeItWheneverItsReferenceIsNotZero) {
    struct Case {
        const Layout* layout;
        int32_t reference;
        bool named;
    };
    // 0x10000 has a zero lower half, so it would pass for "no reference" if only 16 bits were
    // tested. It appears only with the long layout, whose references have 4 bytes.
    const Case cases[] = {
        {&shortLittle, 0, false}, {&shortLittle, 6, true},   {&longBig, 0, false},
        {&longBig, 6, true},      {&longBig, 0x10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout->name) + " " + std::to_string(c.reference));
        const CaseRun caseRun(lineSink);
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(*c.layout);
        writer->setModulPath("Root_M");
        writer->lastVisObjName = "&Root_M_9";
        // Name and reference are set independently, which shows that the reference alone decides:
        // with 0 the card writes NULL although a name is there.
        writer->setNextDataRef(c.reference);
        VisCard card;
        card.emitC(writer.get());
        const std::string line = writer->visCode();
        // rfind with position 0 can match only at the start of the line, so this is a prefix test;
        // the data block and module that follow are left out.
        EXPECT_EQ(line.rfind(c.named ? "CVisCard Root_M_0 = {{VTYPE_CARD, (CVisObj QL_MROM*)&Root_M_9}, "
                                     : "CVisCard Root_M_0 = {{VTYPE_CARD, NULL},",
                             0),
                  0U)
            << line;
    }
}

TEST_F(Folders, ACardInsideANestedDataLevelWritesItsRecordWithoutACLine) {
    const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
    writer->setModulPath("Root_M");
    // Opens a nested level for the card; the pop below has to match it.
    writer->pushDataRef();
    VisCard card;
    card.emitC(writer.get());
    writer->popDataRef();
    // The record is written in full: 16 bytes for a card in the short layout, after the 8 already
    // there. Only the C line is left out, and with it the name, so lastVisObjName keeps its
    // initial "NULL" and nothing can refer to an object that was never defined.
    EXPECT_EQ(writer->ctrBinData().bytes().size(), 8U + 16U);
    EXPECT_EQ(writer->visCode(), "");
    EXPECT_EQ(writer->lastVisObjName, "NULL");
}

TEST_F(Folders, BracketEndsNameTheObjectBeforeThemOnlyWithAReference) {
    struct Case {
        // A factory instead of an object, so each case writes a new one; std::function lets the
        // two lambdas with their different return types share one field.
        std::function<std::unique_ptr<VisObj>()> make;
        int32_t reference;
        const char* line;
    };
    const auto folderEnd = [] { return std::make_unique<VisFolderEnd>(); };
    const auto menuEnd = [] { return std::make_unique<VisMenuEnd>(); };
    const Case cases[] = {
        {folderEnd, 0, "QL_CONST CVisFolderEnd QL_MROM Root_M_0 = {{VTYPE_FOLDEREND, (CVisObj QL_MROM*)NULL}};\r\n"},
        {folderEnd, 4,
         "QL_CONST CVisFolderEnd QL_MROM Root_M_0 = {{VTYPE_FOLDEREND, (CVisObj QL_MROM*)&Root_M_7}};\r\n"},
        {menuEnd, 0, "QL_CONST CVisMenuEnd QL_MROM Root_M_0 = {{VTYPE_MENUEND, (CVisObj QL_MROM*)NULL}};\r\n"},
        {menuEnd, 4, "QL_CONST CVisMenuEnd QL_MROM Root_M_0 = {{VTYPE_MENUEND, (CVisObj QL_MROM*)&Root_M_7}};\r\n"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CodeWriter> writer = writerAfterTwoBlocks(shortLittle);
        writer->setModulPath("Root_M");
        writer->lastVisObjName = "&Root_M_7";
        writer->setNextDataRef(c.reference);
        c.make()->emitC(writer.get());
        EXPECT_EQ(writer->visCode(), c.line);
        // An end still becomes the object that its predecessor in the chain refers to, so it must
        // replace the name set above even though it writes no data.
        EXPECT_EQ(writer->lastVisObjName, "&Root_M_0");
        // No record of their own.
        EXPECT_EQ(writer->ctrBinData().bytes().size(), 8U);
    }
}

} // namespace
