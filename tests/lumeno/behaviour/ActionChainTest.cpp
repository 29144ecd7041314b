/*
 * Tests how actions linked into a chain run, write their records, copy themselves, take a surface
 * and remember their place in the model. A chain is held by its first action: append adds at the
 * end, and execute, writeTargetData, setSurface and clone called on the first action work through
 * the whole chain. Running goes front to back, but writing goes back to front, so that a record
 * can hold the reference of the successor written before it. An action's place comes from the
 * error handler's context path at the moment its DID is read, so outer contexts must be pushed
 * before that.
 */
#include "lumeno/behaviour/Action.h"
#include "lumeno/behaviour/ActionClasses.h"

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "support/BinDataBlocks.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"
#include "support/VisObjSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using visobjtest::hex;

// An action of a chosen type code whose record is just the frame and two bytes of padding, and
// which notes when it runs.
class FrameAction : public Action {
public:
    // The vector is borrowed and must outlive the action, which adds to it on each run.
    FrameAction(int16_t type, std::vector<int16_t>* ran) : type_(type), ran_(ran) {}
    int16_t getType() const override { return type_; }
    void execute(Modul* modul) override {
        // Noted before the base passes the run on to the next action; the other way round the
        // types would stand back to front in the vector.
        ran_->push_back(type_);
        Action::execute(modul);
    }
    // The base call comes first because it writes the successors, whose reference this record
    // needs as its link. The sizes 6 and 8 are for short and long data references: a link of 2 or
    // 4 bytes, 2 bytes of type code and 2 of padding.
    void writeTargetData(CodeWriter* writer) override {
        Action::writeTargetData(writer);
        writeRecord(writer, beginRecord(writer, 6, 8));
    }

private:
    int16_t type_;
    std::vector<int16_t>* ran_;
};

// Links actions of the given types in the given order and returns the first, which owns the rest;
// an empty list gives a null pointer.
std::unique_ptr<Action> frameChain(const std::vector<int16_t>& types, std::vector<int16_t>* ran) {
    std::unique_ptr<Action> first;
    for (const int16_t type : types) {
        auto action = std::make_unique<FrameAction>(type, ran);
        if (first) {
            first->append(std::move(action));
        } else {
            first = std::move(action);
        }
    }
    return first;
}

class ActionChain : public RunTest {};

TEST_F(ActionChain, RunsInDocumentOrderAndWritesTheLastRecordFirstEachLinkingToItsSuccessor) {
    std::vector<int16_t> ran;
    auto chain = frameChain({ActionSet::typeCode, ActionOpen::typeCode, ActionPut::typeCode}, &ran);
    chain->execute(nullptr);
    EXPECT_EQ(ran, (std::vector<int16_t>{2, 3, 8}));

    // With two blocks already written, no record of the chain gets reference 0, the value that
    // ends a chain.
    auto writer = visobjtest::writerAfterTwoBlocks(visobjtest::shortLittle);
    writer->pushDataRef();
    chain->writeTargetData(writer.get());
    // After writing, the pending reference is that of the record written last, which belongs to
    // the first action.
    const int32_t first = writer->takeDataRef();
    writer->popDataRef();

    const auto& blocks = writer->ctrBinData().blocks();
    ASSERT_EQ(blocks.size(), 5u);
    const int32_t put = blocks[2].index;
    const int32_t open = blocks[3].index;
    const int32_t set = blocks[4].index;
    EXPECT_EQ(first, set);
    // Builds the expected little-endian bytes: link, type code, padding. A link of 4 and type 2
    // give 04 00 02 00 00 00.
    auto frame = [](int32_t link, int type) {
        return hex(std::string{static_cast<char>(link & 0xff), static_cast<char>(link >> 8), static_cast<char>(type), 0,
                               0, 0});
    };
    EXPECT_EQ(recordsOf(writer->ctrBinData(), 2),
              (std::vector<std::string>{frame(0, 8), frame(put, 3), frame(open, 2)}));
    ASSERT_NE(writer->docBinData(), nullptr);
    // The documentation gets the same records as the controller, links included.
    EXPECT_EQ(recordsOf(*writer->docBinData(), 2), recordsOf(writer->ctrBinData(), 2));
}

TEST_F(ActionChain, TheNextReferenceIsThirtyTwoBitsWideWithLongDataReferences) {
    struct Case {
        visobjtest::Layout layout;
        std::vector<std::string> records; // the last action's first; two aligned blocks stand before it
    };
    // References count units of two bytes. The two leading blocks take 8 bytes, so the COPY
    // record, written first, has reference 4, and SET links to 4. COPY has type 21, hexadecimal
    // 15, and link 0.
    const Case cases[] = {
        {visobjtest::shortLittle, {"00 00 15 00 00 00", "04 00 02 00 00 00"}},
        {visobjtest::shortBig, {"00 00 00 15 00 00", "00 04 00 02 00 00"}},
        {visobjtest::longLittle, {"00 00 00 00 15 00 00 00", "04 00 00 00 02 00 00 00"}},
        {visobjtest::longBig, {"00 00 00 00 00 15 00 00", "00 00 00 04 00 02 00 00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        std::vector<int16_t> ran;
        auto chain = frameChain({ActionSet::typeCode, ActionCopy::typeCode}, &ran);
        auto writer = visobjtest::writerAfterTwoBlocks(c.layout);
        writer->pushDataRef();
        chain->writeTargetData(writer.get());
        writer->popDataRef();
        EXPECT_EQ(recordsOf(writer->ctrBinData(), 2), c.records);
    }
}

TEST_F(ActionChain, EveryTagMakesItsClassWithItsTypeCode) {
    const std::pair<const char*, int16_t> tags[] = {
        {"CFUNC", 1},     {"SET", 2},          {"OPEN", 3},    {"CLOSE", 4},     {"RES", 5},
        {"INC", 6},       {"DEC", 7},          {"PUT", 8},     {"PASSWORD", 9},  {"PSWD_CLR", 10},
        {"INV", 11},      {"AEDIT", 12},       {"ASKOK", 13},  {"GOTOPAGE", 14}, {"GOTOSURFACE", 15},
        {"USERFUNC", 17}, {"CALLSURFACE", 18}, {"RETURN", 19}, {"ACN_PROC", 20}, {"COPY", 21},
    };
    for (const auto& [tag, type] : tags) {
        SCOPED_TRACE(tag);
        auto action = makeAction(tag);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getType(), type);
        // A class without its own clone would fall back on the base's, which returns null.
        EXPECT_EQ(action->clone()->getType(), type);
    }
    // Tags must match exactly, including case. PASSWORD_CLEAR is the context word of PSWD_CLR, not
    // a tag.
    EXPECT_EQ(makeAction("COMMENT"), nullptr);
    EXPECT_EQ(makeAction("set"), nullptr);
    EXPECT_EQ(makeAction("PASSWORD_CLEAR"), nullptr);
}

TEST_F(ActionChain, TheDidKeepsTheModelPlaceUnderTheClassesContextWord) {
    struct Case {
        const char* tag;
        const char* word;
    };
    const Case cases[] = {{"SET", "SET"},
                          {"PSWD_CLR", "PASSWORD_CLEAR"},
                          {"GOTOSURFACE", "GOTOSUR"},
                          {"ACN_PROC", "ACN_PROC"},
                          {"AEDIT", "AEDIT"},
                          {"COPY", "COPY"}};
    errHandler().pushContext("AICON");
    errHandler().pushAttribute("DID", "4");
    const std::string outer = errHandler().getContextPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        auto action = makeAction(c.tag);
        // ACN_PROC takes its DID as wide text. The other classes here take the narrow one, and a
        // wide DID sent after it must change nothing.
        if (action->getType() == ActionACN_PROC::typeCode) {
            action->setAttributeW("DID", u"9");
        } else {
            action->setAttribute("DID", "9");
            action->setAttributeW("DID", u"ignored");
        }
        EXPECT_EQ(action->getDid(), "9");
        EXPECT_EQ(action->getContext(), outer + c.word + "/DID 9/");
        // Reading the DID enters the action's own context and leaves it again, so the outer path
        // must be unchanged.
        EXPECT_EQ(errHandler().getContextPath(), outer);
    }
    // Two pops, because the context and its attribute were pushed separately.
    errHandler().popContext();
    errHandler().popContext();
}

TEST_F(ActionChain, OnlyTheControllersSurfaceTakesTheControllerOnlyActions) {
    const char* const tags[] = {"CFUNC",       "SET",      "OPEN",        "CLOSE",  "RES",      "INC",   "DEC",
                                "PUT",         "PASSWORD", "PSWD_CLR",    "INV",    "AEDIT",    "ASKOK", "GOTOPAGE",
                                "GOTOSURFACE", "USERFUNC", "CALLSURFACE", "RETURN", "ACN_PROC", "COPY"};
    // The tags that are refused on kinds other than SURFACE_CTR; the remaining eleven are accepted
    // on each kind tested.
    const std::vector<std::string> offController = {"CFUNC",       "OPEN",        "PASSWORD", "AEDIT",   "GOTOPAGE",
                                                    "GOTOSURFACE", "CALLSURFACE", "RETURN",   "ACN_PROC"};
    const int16_t kinds[] = {Surface::SURFACE_VIS,   Surface::SURFACE_ICON, Surface::SURFACE_CTR,
                             Surface::SURFACE_PRINT, Surface::SIGICON,      Surface::SIGNAL};
    for (const int16_t kind : kinds) {
        Surface surface(kind);
        for (const char* tag : tags) {
            SCOPED_TRACE(std::string(tag) + " on kind " + std::to_string(kind));
            // The log grows across the cases, so only the lines added after this point count for
            // the current one.
            const std::size_t before = errHandler().getSentLines().size();
            auto action = makeAction(tag);
            // Identical lines are sent once: each case gets a place of its own.
            const std::string did = std::string(tag) + std::to_string(kind);
            if (action->getType() == ActionACN_PROC::typeCode) {
                action->setAttributeW("DID", std::u16string(did.begin(), did.end()));
            } else {
                action->setAttribute("DID", did);
            }
            action->setSurface(&surface);
            // A refused surface is stored all the same; the report does not undo the assignment.
            EXPECT_EQ(action->getSurface(), &surface);
            const bool refused = kind != Surface::SURFACE_CTR &&
                                 std::find(offController.begin(), offController.end(), tag) != offController.end();
            const auto sent = sentMessages();
            ASSERT_EQ(sent.size() - before, refused ? 1u : 0u);
            if (refused) {
                // The text names SURFACE_VIS for whichever kind was refused.
                EXPECT_EQ(sent.back(), action->getContext() + "|this action is not supported in SURFACE_VIS!");
            }
        }
    }
    // Codes beyond the table are refused too.
    EXPECT_FALSE(Action::allowedOffController(16));
    // 16 is the gap between GOTOSURFACE with 15 and USERFUNC with 17; 22 follows COPY, the last
    // code.
    EXPECT_FALSE(Action::allowedOffController(22));
}

TEST_F(ActionChain, SurfaceReachesTheWholeChainAndANullSurfaceNothing) {
    auto chain = makeAction("SET");
    chain->append(makeAction("OPEN"));
    chain->append(makeAction("CFUNC"));
    chain->setSurface(nullptr);
    EXPECT_EQ(chain->getNext()->getSurface(), nullptr);
    EXPECT_TRUE(errHandler().getSentLines().empty());

    // OPEN and CFUNC are both refused on this kind, so two reports with identical text arise.
    Surface surface(Surface::SURFACE_VIS);
    chain->setSurface(&surface);
    EXPECT_EQ(chain->getNext()->getNext()->getSurface(), &surface);
    // No DID was read: the reports name no place of their own, so the handler sends the line once.
    EXPECT_EQ(chain->getNext()->getContext(), "");
    const auto sent = sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(sent[0].find('|')), "|this action is not supported in SURFACE_VIS!");
}

TEST_F(ActionChain, AnActionWithoutDidKeepsAnEmptyContext) {
    errHandler().pushContext("AICON");
    auto action = makeAction("PUT");
    // Only a DID gives an action its place; an ID is not a substitute for it.
    action->setAttribute("Wert", "1");
    action->setAttribute("ID", "Temp");
    EXPECT_EQ(action->getDid(), "");
    EXPECT_EQ(action->getContext(), "");
    errHandler().popContext();
}

TEST_F(ActionChain, CloningTheFirstActionCopiesTheChainWhichGoesAsAWhole) {
    Surface surface(Surface::SURFACE_CTR);
    auto chain = makeAction("SET");
    chain->setAttribute("DID", "1");
    auto open = makeAction("OPEN");
    open->setAttribute("DID", "2");
    chain->append(std::move(open));
    auto put = makeAction("PUT");
    put->setAttribute("DID", "3");
    chain->append(std::move(put));
    chain->setSurface(&surface);

    auto copy = chain->clone();
    // Kept by address, so that the copy can be compared position by position and shown to share no
    // action with the original.
    std::vector<const Action*> originals;
    for (const Action* a = chain.get(); a; a = a->getNext()) {
        originals.push_back(a);
    }
    std::size_t n = 0;
    for (const Action* a = copy.get(); a; a = a->getNext(), ++n) {
        ASSERT_LT(n, originals.size());
        EXPECT_NE(a, originals[n]);
        EXPECT_EQ(a->getType(), originals[n]->getType());
        EXPECT_EQ(a->getDid(), originals[n]->getDid());
        EXPECT_EQ(a->getContext(), originals[n]->getContext());
        // The surface is not copied: both chains point to the same one, which must outlive them.
        EXPECT_EQ(a->getSurface(), &surface);
    }
    // Catches a copy that ends too early, which the loop alone would let pass.
    EXPECT_EQ(n, 3u);
    // Destroying the copy must leave the original chain whole, with its DIDs and types readable.
    copy.reset();
    std::vector<std::string> left;
    for (const Action* a = chain.get(); a; a = a->getNext()) {
        left.push_back(a->getDid() + ":" + std::to_string(a->getType()));
    }
    EXPECT_EQ(left, (std::vector<std::string>{"1:2", "2:3", "3:8"}));
}

// The plain base stores the DID but opens no context for it, and it cannot be cloned.
TEST_F(ActionChain, TheBaseKeepsTheDidWithoutAPlace) {
    Action base;
    base.setAttribute("DID", "5");
    EXPECT_EQ(base.getDid(), "5");
    EXPECT_EQ(base.getContext(), "");
    EXPECT_EQ(base.clone(), nullptr);
    EXPECT_EQ(base.getType(), 0);
}

} // namespace
