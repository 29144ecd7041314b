/*
 * Item elements such as AICON or AKEY are parsed here and turned into a linked chain of actions,
 * which the tests then follow through getNext(). The fixture owns the parser, the last parse
 * result and the importer. Its read() joins the three and hands the finished chain to the test.
 * What the reader rejects shows up in two places, the log file for unrecognised tags and the error
 * handler's sent lines for a lacking DID. A spy action stands in for the real ones where the form
 * of the attribute values matters.
 */
#include "lumeno/import/ActionReader.h"

#include "fundel/Fundel.h"
#include "lumeno/behaviour/Action.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/plugin/ErrHandler.h"
#include "support/PlugInRunTest.h"
#include "support/SentMessages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class ActionImport : public RunTest {
protected:
    void SetUp() override {
        dir.write("statmach.txt", "###1 template\r\n");
        importer = std::make_unique<ImportXml>();
    }

    // The chain read from the item element `xml`.
    std::unique_ptr<Action> read(const std::string& xml) {
        // Kept in the fixture rather than in a local, so the root outlives this call. The next
        // read() replaces it, while the chains already returned belong to the caller.
        parsed = parser.parse(xml, "modul.xml");
        if (!parsed.root) {
            ADD_FAILURE() << "not parsed: " << xml;
            return nullptr;
        }
        return readActions(*importer, parsed.root);
    }

    // Binary mode keeps the "\r\n" line ends as they are on disk, which the exact comparisons
    // below rely on.
    std::string log() const {
        std::ifstream in(FDgetLogFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    XmlParser parser;
    XmlParser::Result parsed;
    std::unique_ptr<ImportXml> importer;
};

// Flattens a chain to "type DID" strings. An action without a DID leaves the blank at the end, so
// ASKOK alone reads "13 ".
std::vector<std::string> chainOf(const Action* action) {
    std::vector<std::string> out;
    for (; action; action = action->getNext()) {
        out.push_back(std::to_string(action->getType()) + " " + action->getDid());
    }
    return out;
}

TEST_F(ActionImport, ChildrenBecomeTheChainInDocumentOrder) {
    struct Case {
        const char* xml;
        std::vector<std::string> chain;
        const char* logged; // an unrecognised tag, or nothing
    };
    // COMMENT is passed over silently, while FOO is logged and the actions around it still join
    // the chain. Tags compare with their case, so the lower-case "set" counts as unrecognised. In
    // the long AMENU case each DID is the position in the document, which makes "5 3" the third
    // child, RES, with type 5: the type codes do not follow the order of the tags.
    const Case cases[] = {
        {R"(<AICON DID="1"><PUT DID="2" Wert="5"/><COMMENT>x</COMMENT><GOTOSURFACE DID="3"/></AICON>)",
         {"8 2", "15 3"},
         nullptr},
        {R"(<AICON DID="1"><SET DID="2"/><FOO DID="9"/><RES DID="3"/></AICON>)", {"2 2", "5 3"}, "FOO"},
        {"<AKEY DID=\"1\">\r\n  <INC DID=\"2\"/>\r\n  <DEC DID=\"3\"/>\r\n</AKEY>", {"6 2", "7 3"}, nullptr},
        {R"(<APERM DID="1"><ASKOK/></APERM>)", {"13 "}, nullptr},
        {R"(<AENTER DID="1"><set DID="2"/><CLOSE DID="3"/></AENTER>)", {"4 3"}, "set"},
        {R"(<AEXIT DID="1"/>)", {}, nullptr},
        {R"(<AMENU DID="1"><CFUNC DID="1"/><SET DID="2"/><RES DID="3"/><INV DID="4"/><INC DID="5"/><DEC DID="6"/>)"
         R"(<PUT DID="7"/><PASSWORD DID="8"/><PSWD_CLR DID="9"/><OPEN DID="10"/><GOTOPAGE DID="11"/>)"
         R"(<GOTOSURFACE DID="12"/><CALLSURFACE DID="13"/><RETURN DID="14"/><ASKOK DID="15"/><ACN_PROC DID="16"/>)"
         R"(<USERFUNC DID="17"/><AEDIT DID="18"/><COPY DID="19"/></AMENU>)",
         {"1 1", "2 2", "5 3", "11 4", "6 5", "7 6", "8 7", "9 8", "10 9", "3 10", "14 11", "15 12", "18 13", "19 14",
          "13 15", "20 16", "17 17", "12 18", "21 19"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // The log keeps growing from case to case, so the size before the read marks where this
        // case's own text begins.
        const std::size_t logBefore = log().size();
        auto chain = read(c.xml);
        EXPECT_EQ(chainOf(chain.get()), c.chain);
        const std::string logged = log().substr(logBefore);
        if (c.logged) {
            EXPECT_EQ(logged, std::string("Unbekanntes Xml-Tag: ") + c.logged + "\r\n");
        } else {
            EXPECT_EQ(logged, "");
        }
        // Whatever the reader pushes on the context path must be popped again, after an
        // unrecognised tag too.
        EXPECT_EQ(errHandler().getContextPath(), "???\tSDL/");
    }
    // An unrecognised tag goes to the log alone and sends no line.
    EXPECT_TRUE(errHandler().getSentLines().empty());
}

TEST_F(ActionImport, EachActionKeepsItsPlaceUnderTheItemsDid) {
    // The item's tag is pushed by the caller. The reader itself adds the item's DID and then each
    // action's name and DID.
    errHandler().pushContext("AICON");
    auto chain = read(R"(<AICON DID="7"><SET DID="2"/><PSWD_CLR DID="3"/><GOTOSURFACE DID="4"/><CLOSE/></AICON>)");
    errHandler().popContext();
    std::vector<std::string> contexts;
    for (const Action* a = chain.get(); a; a = a->getNext()) {
        contexts.push_back(a->getContext());
    }
    // The path uses the action's own name, not always the tag: PSWD_CLR appears as PASSWORD_CLEAR
    // and GOTOSURFACE as GOTOSUR. CLOSE has no DID and ends up with an empty context.
    EXPECT_EQ(contexts,
              (std::vector<std::string>{"???\tSDL/AICON/DID 7/SET/DID 2/", "???\tSDL/AICON/DID 7/PASSWORD_CLEAR/DID 3/",
                                        "???\tSDL/AICON/DID 7/GOTOSUR/DID 4/", ""}));
}

// A missing DID and an empty one come to a single line with message 73 over both reads, and
// neither keeps the actions from being read.
TEST_F(ActionImport, AnItemWithoutDidIsReportedOnce) {
    auto first = read(R"(<AICON><SET DID="2"/></AICON>)");
    auto second = read(R"(<AKEY DID=""><RES DID="3"/></AKEY>)");
    EXPECT_EQ(chainOf(first.get()), (std::vector<std::string>{"2 2"}));
    EXPECT_EQ(chainOf(second.get()), (std::vector<std::string>{"5 3"}));
    const auto sent = errHandler().getSentLines();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(holdsMessage(sent, 73, "DID"));
}

// Notes what the reader hands over, and how.
class AttributeSpy : public Action {
public:
    explicit AttributeSpy(int16_t type) : type_(type) {}
    int16_t getType() const override { return type_; }
    void setAttribute(std::string_view name, std::string_view value) override {
        narrow.push_back(std::string(name) + "=" + std::string(value));
    }
    // Widens the name character by character, which is enough for ASCII attribute names.
    void setAttributeW(std::string_view name, std::u16string_view value) override {
        wide.push_back(std::u16string(name.begin(), name.end()) + u"=" + std::u16string(value));
    }
    std::vector<std::string> narrow;
    std::vector<std::u16string> wide;

private:
    int16_t type_;
};

TEST_F(ActionImport, OnlyTheProcedureCallTakesItsAttributesAsWideTexts) {
    // "Ω" lies outside the local code page, "ä" inside it.
    const std::string xml = "<ACN_PROC DID=\"5\" Desc=\"\xCE\xA9 \xC3\xA4\" Proc=\"p\"/>";
    const auto parsedNode = parser.parse(xml, "modul.xml");
    ASSERT_TRUE(parsedNode.root);

    // Type 20 is what ACN_PROC gives in the table above. The same element is read again below into
    // type 8, so the form follows getType() and not the tag.
    AttributeSpy procedure(20);
    readActionAttrs(procedure, parsedNode.root);
    EXPECT_TRUE(procedure.narrow.empty());
    EXPECT_EQ(procedure.wide, (std::vector<std::u16string>{u"DID=5", u"Desc=\u03A9 \u00E4", u"Proc=p"}));

    AttributeSpy put(8);
    readActionAttrs(put, parsedNode.root);
    EXPECT_TRUE(put.wide.empty());
    // In the narrow form the omega has no code and turns into "?", while the a-umlaut becomes the
    // single byte E4.
    EXPECT_EQ(put.narrow, (std::vector<std::string>{"DID=5", "Desc=? \xE4", "Proc=p"}));
}

} // namespace
