/*
 * Checks the XML reading behind XmlParser and XmlNode: what the tree holds, which documents are
 * refused and where an error is said to lie. The tests parse texts from memory and look at the
 * result, which gives a root for an accepted document and a fatal error with file, line, column
 * and message for a refused one. The middle part pins the limits on entity expansion, on the
 * length of values and on nesting, largely by cases at a limit and just past it. The last part
 * parses the same texts with the DOM parser of Xerces and compares both trees node by node.
 */
#include "lumeno/import/XmlDocument.h"
#include "platform/InputLimits.h"
#include "support/TempFolder.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Covers direct children only, in the order of the document, so that a whole level can be compared
// in one step.
std::vector<std::string> childNames(const XmlNode& node) {
    std::vector<std::string> names;
    for (const XmlNode& child : node.children()) {
        names.push_back(child.nameNarrow());
    }
    return names;
}

TEST(XmlDocument, ChildrenInDocumentOrderWithTheDomNamesOfTextNodes) {
    XmlParser parser;
    const auto result = parser.parse("<R><A/>x<!--c--><![CDATA[code]]><B/></R>", "t.xml");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.root.nameNarrow(), "R");
    // Text, comment and CDATA section stay nodes of their own and are not merged, although they
    // follow one another directly.
    EXPECT_EQ(childNames(result.root), (std::vector<std::string>{"A", "#text", "#comment", "#cdata-section", "B"}));
    const auto children = result.root.children();
    EXPECT_TRUE(children[1].isText());
    EXPECT_EQ(children[2].textNarrow(), "c");
    EXPECT_EQ(children[3].textNarrow(), "code");
}

TEST(XmlDocument, AttributesComeSortedByUtf16CodeUnits) {
    XmlParser parser;
    // U+1D49C is a surrogate pair (D835 DC9C) and sorts before U+FF21 in code units, though not in
    // code points; "a" sorts after every capital.
    const auto result = parser.parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<E Name=\"1\" \xEF\xBC\xA1=\"2\" a=\"3\" \xF0\x9D\x92\x9C=\"4\" ID=\"5\" "
                                     "Default=\"6\" DID=\"7\" ArraySize=\"8\"/>",
                                     "t.xml");
    ASSERT_TRUE(result.root);
    std::vector<std::u16string> names;
    for (const XmlAttribute& a : result.root.attributes()) {
        names.push_back(a.name);
    }
    // DID comes before Default because the capital I (0x49) lies below the small e (0x65).
    EXPECT_EQ(names, (std::vector<std::u16string>{u"ArraySize", u"DID", u"Default", u"ID", u"Name", u"a", u"\U0001D49C",
                                                  u"\uFF21"}));
}

// The views read the document where it keeps each value, also one that entities were expanded into,
// and give what the copies give, in the same order.
TEST(XmlDocument, AttributeViewsHoldWhatTheCopiesHold) {
    XmlParser parser;
    const auto result = parser.parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<!DOCTYPE E [<!ENTITY w \"Welt\">]>"
                                     "<E TITLE=\"Hallo &w;, &#228;&#x20AC;\" B=\"\" A=\"" +
                                         std::string(5000, 'x') + "\"/>",
                                     "t.xml");
    ASSERT_TRUE(result.root);
    const std::vector<XmlAttribute> copies = result.root.attributes();
    const std::vector<XmlAttributeView> views = result.root.attributeViews();
    // Both sizes have to be right before the loop and the accesses by index below.
    ASSERT_EQ(views.size(), 3u);
    ASSERT_EQ(copies.size(), views.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i].name, copies[i].name);
        EXPECT_EQ(views[i].value, copies[i].value);
        EXPECT_EQ(views[i].nameNarrow(), copies[i].nameNarrow());
        EXPECT_EQ(views[i].valueNarrow(), copies[i].valueNarrow());
    }
    // Sorted by name the attributes are A, B and TITLE, so index 2 is the value with the entity
    // and the two character references. Decimal 228 and hexadecimal 20AC are the umlaut and the
    // euro sign, which Windows-1252 holds as E4 and 80.
    EXPECT_EQ(views[2].value, u"Hallo Welt, \u00E4\u20AC");
    EXPECT_EQ(views[2].valueNarrow(), "Hallo Welt, \xE4\x80");
    EXPECT_EQ(views[0].value.size(), 5000u);
    // A null node may be asked too and simply has no attributes.
    EXPECT_TRUE(XmlNode().attributeViews().empty());
    // One attribute asked for by name reads the same place.
    EXPECT_EQ(result.root.attribute("TITLE"), std::u16string(u"Hallo Welt, \u00E4\u20AC"));
    // An attribute that is present but empty gives an empty string, while the absent C below gives
    // no value.
    EXPECT_EQ(result.root.attribute("B"), std::u16string());
    EXPECT_EQ(result.root.attributeNarrow("TITLE"), "Hallo Welt, \xE4\x80");
    EXPECT_EQ(result.root.attribute("C"), std::nullopt);
}

TEST(XmlDocument, TextsInUtf16AndWindows1252) {
    XmlParser parser;
    const auto result = parser.parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                     "<E T=\"\xC3\xA4\xE2\x82\xAC\xE4\xB8\xAD\">\xC3\x9F</E>",
                                     "t.xml");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.root.attribute("T"), std::u16string(u"ä€中"));
    // The Chinese character does not exist in Windows-1252 and becomes a question mark; the other
    // two have a byte of their own.
    EXPECT_EQ(result.root.attributeNarrow("T"), "\xE4\x80?");
    // The narrow form gives an empty text for a missing attribute, so only attribute() can tell it
    // from an empty one.
    EXPECT_EQ(result.root.attributeNarrow("missing"), "");
    EXPECT_FALSE(result.root.attribute("missing").has_value());
    EXPECT_EQ(result.root.children().at(0).text(), u"ß");
    // A text node may be asked for an attribute as well and gives an empty text.
    EXPECT_EQ(result.root.children().at(0).attributeNarrow("T"), "");
}

// The comment and the processing instruction before the element must not be taken for the root,
// although they are children of the document as well.
TEST(XmlDocument, TheRootIsTheDocumentElementWhateverStandsBeforeIt) {
    XmlParser parser;
    const auto result =
        parser.parse("<?xml version=\"1.0\"?>\n<!-- written by hand -->\n<?tool x?>\n<MODEL/>", "t.xml");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.root.nameNarrow(), "MODEL");
}

TEST(XmlDocument, ChildByNameCountsOnlyChildrenOfThatName) {
    XmlParser parser;
    const auto result = parser.parse("<R><A n=\"0\"/><B/><A n=\"1\"/></R>", "t.xml");
    struct Case {
        const char* name;
        int index;
        const char* expectedN; // null: no such child
    };
    // The index counts from 0 among the children of that name, so A with 1 passes over B. A
    // negative index gives the first such child; an index past the last one or an unknown name
    // gives a null node.
    const Case cases[] = {{"A", 0, "0"}, {"A", 1, "1"}, {"A", -3, "0"}, {"A", 2, nullptr}, {"C", 0, nullptr}};
    for (const Case& c : cases) {
        const XmlNode child = result.root.childByName(c.name, c.index);
        if (c.expectedN) {
            EXPECT_EQ(child.attributeNarrow("n"), c.expectedN) << c.name << c.index;
        } else {
            EXPECT_TRUE(child.isNull()) << c.name << c.index;
        }
    }
}

TEST(XmlDocument, ABrokenDocumentGivesItsPlaceAndNoRoot) {
    XmlParser parser;
    const auto result = parser.parse("<R>\n  <A>\n  </B>\n</R>", "modul.xml");
    EXPECT_TRUE(result.root.isNull());
    ASSERT_TRUE(result.fatalError.has_value());
    EXPECT_EQ(result.fatalError->file, "modul.xml");
    EXPECT_EQ(result.fatalError->line, 3u);
    EXPECT_GT(result.fatalError->column, 0u);
    EXPECT_FALSE(result.fatalError->message.empty());
    // Only the text up to the column is compared, since the test demands no more of the column
    // than that it is above 0.
    EXPECT_EQ(result.fatalError->describe().rfind("Fatal Error at file \"modul.xml\", line 3, column ", 0), 0u);
}

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverRead) {
    TempFolder dir;
    // Both files really exist and are named by their full path, so a parser that followed the
    // references would bring these words into the tree.
    dir.write("secret.txt", "SECRET");
    dir.write("ext.dtd", "<!ENTITY y \"FROMDTD\">");
    const std::string secret = (dir / "secret.txt").string();
    const std::string dtd = (dir / "ext.dtd").string();
    XmlParser parser;
    const auto withEntity = parser.parse("<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY x SYSTEM \"file://" + secret +
                                             "\">]><R a=\"1\">&x;</R>",
                                         "t.xml");
    // The document itself is accepted; the unread entity merely contributes no text.
    ASSERT_TRUE(withEntity.root);
    for (const XmlNode& child : withEntity.root.children()) {
        EXPECT_EQ(child.text().find(u"SECRET"), std::u16string::npos);
    }
    const auto withDtd =
        parser.parse("<?xml version=\"1.0\"?><!DOCTYPE R SYSTEM \"file://" + dtd + "\"><R>&y;</R>", "t.xml");
    // Whether a document is refused when the declaration of y was not read is left open. If it is
    // accepted, the text of the DTD must not appear in it.
    if (withDtd.root) {
        for (const XmlNode& child : withDtd.root.children()) {
            EXPECT_EQ(child.text().find(u"FROMDTD"), std::u16string::npos);
        }
    }
}

TEST(XmlDocument, EntityExpansionIsBounded) {
    std::string entities = "<!ENTITY a0 \"lol\">";
    // Each entity names the one before it ten times, so a single reference to a9 would yield 10 to
    // the power of 9 copies of the three letters. The parser has to refuse this instead of
    // expanding it.
    for (int i = 1; i < 10; ++i) {
        entities += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) {
            entities += "&a" + std::to_string(i - 1) + ";";
        }
        entities += "\">";
    }
    XmlParser parser;
    const auto result = parser.parse("<?xml version=\"1.0\"?><!DOCTYPE R [" + entities + "]><R T=\"&a9;\"/>", "t.xml");
    EXPECT_TRUE(result.root.isNull());
    ASSERT_TRUE(result.fatalError.has_value());
    EXPECT_NE(result.fatalError->message.find("entity expansions"), std::string::npos);
}

// The length of the texts below the node, those inside entity references included.
std::size_t textLength(const XmlNode& node) {
    // Goes down the tree because expanded text may lie in nodes below an entity reference, where
    // the children of the root alone would not show it.
    std::size_t length = node.text().size();
    for (const XmlNode& child : node.children()) {
        length += textLength(child);
    }
    return length;
}

std::string repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

TEST(XmlDocument, EntityExpansionIsBoundedInSizeToo) {
    const auto document = [](const std::string& declarations, const std::string& root) {
        return "<?xml version=\"1.0\"?><!DOCTYPE R [" + declarations + "]>" + root;
    };
    const auto entity = [](const std::string& name, std::size_t length) {
        return "<!ENTITY " + name + " \"" + std::string(length, 'x') + "\">";
    };
    // Parameter entities nested three deep declare a thousand entities from a few lines.
    std::string parameterEntities = "<!ENTITY % p0 \"<!ENTITY a 'lol'>\">";
    // p0 declares one entity, and each of p1 to p3 names its predecessor ten times, so p3 stands
    // for 10 * 10 * 10 declarations. The percent sign is written as character reference 37,
    // because the internal subset allows no parameter entity reference inside a declaration.
    for (int i = 1; i < 4; ++i) {
        parameterEntities +=
            "<!ENTITY % p" + std::to_string(i) + " \"" + repeated("&#37;p" + std::to_string(i - 1) + ";", 10) + "\">";
    }
    struct Case {
        const char* name;
        std::string text;
        const char* refused; // what the message names; null: parsed
        // Expected sizes of attribute T and of all text below the root; used only when the
        // document is parsed.
        std::size_t attributeLength = 0;
        std::size_t contentLength = 0;
    };
    // A replacement text may hold 1000 characters, and 1001 are refused. 500 uses in the attribute
    // and 500 in the content are still accepted, each place giving 500 * 1000 characters. In the
    // nest, c names b 25 times and b names a 40 times, so one reference takes 1 + 25 + 25 * 40 =
    // 1026 expansions; it is refused although the root never uses it. The 20000 predefined
    // references do not count as expansions: with the 11 letters of co they give 20011 characters.
    const Case cases[] = {
        {"a long entity used 5000 times in an attribute",
         document(entity("big", 100000), "<R T=\"" + repeated("&big;", 5000) + "\"/>"), "\"big\""},
        {"a long entity used 5000 times in content",
         document(entity("big", 100000), "<R>" + repeated("&big;", 5000) + "</R>"), "\"big\""},
        {"one character over the longest replacement text", document(entity("e", 1001), "<R T=\"&e;\"/>"), "\"e\""},
        {"parameter entities", document(parameterEntities + "%p3;", "<R T=\"&a;\"/>"), "parameter entit"},
        {"the longest replacement text, as often as expansions go",
         document(entity("e", 1000), "<R T=\"" + repeated("&e;", 500) + "\">" + repeated("&e;", 500) + "</R>"), nullptr,
         500000, 500000},
        {"a nest of entities whose one reference would take more expansions than allowed",
         document(entity("a", 10) + "<!ENTITY b \"" + repeated("&a;", 40) + "\"><!ENTITY c \"" + repeated("&b;", 25) +
                      "\">",
                  "<R/>"),
         "\"c\" refused: one reference to it takes 1026 entity expansions"},
        {"short entities and many predefined ones",
         document("<!ENTITY co \"Pumpen GmbH\">", "<R T=\"&co;" + repeated("&amp;", 20000) + "\">&co;&lt;</R>"),
         nullptr, 20011, 12},
    };
    for (const Case& c : cases) {
        // A parser of its own for each case keeps one refusal from influencing the next.
        XmlParser parser;
        const auto result = parser.parse(c.text, "t.xml");
        if (c.refused) {
            EXPECT_TRUE(result.root.isNull()) << c.name;
            ASSERT_TRUE(result.fatalError.has_value()) << c.name;
            EXPECT_NE(result.fatalError->message.find(c.refused), std::string::npos)
                << c.name << ": " << result.fatalError->message;
            EXPECT_EQ(result.fatalError->file, "t.xml") << c.name;
            EXPECT_EQ(result.fatalError->line, 1u) << c.name;
        } else {
            // value_or() supplies an empty error, so that the failure text can be built even when
            // there is neither a root nor an error.
            ASSERT_TRUE(result.root) << c.name << ": " << result.fatalError.value_or(XmlParseError{}).message;
            EXPECT_EQ(result.root.attribute("T").value_or(u"").size(), c.attributeLength) << c.name;
            EXPECT_EQ(textLength(result.root), c.contentLength) << c.name;
        }
    }
    // A refusal leaves the parser fit for the next document.
    XmlParser parser;
    // The same parser first refuses the long entity and then has to accept a plain document.
    EXPECT_TRUE(parser.parse(cases[0].text, "t.xml").root.isNull());
    EXPECT_TRUE(parser.parse("<A/>", "a.xml").root);
}

TEST(XmlDocument, AttributesAndTextsAboveTheirLimitAreRefused) {
    const std::string limit = std::to_string(platform::maxXmlAttributeChars);
    // Exactly as many characters as allowed; the refused cases are built from it by adding one.
    const std::string longest(platform::maxXmlAttributeChars, 'x');
    struct Case {
        const char* name;
        std::string text;
        const char* refused; // what the message holds; null: parsed
        uint64_t line;
    };
    const Case cases[] = {
        {"the longest attribute", "<R>\n<A T=\"" + longest + "\"/></R>", nullptr, 0},
        {"an attribute one character longer", "<R>\n<A T=\"" + longest + "x\"/></R>",
         "attribute \"T\" of <A> holds 1048577 characters, more than the limit of 1048576", 2},
        {"the longest text", "<R>" + longest + "</R>", nullptr, 0},
        {"a text one character longer", "<R>\n\n" + longest.substr(2) + "y</R>", "the limit of one text", 3},
        {"a comment one character longer", "<R><!--" + longest + "x--></R>", "the limit of one text", 1},
    };
    for (const Case& c : cases) {
        XmlParser parser;
        const auto result = parser.parse(c.text, "t.xml");
        if (!c.refused) {
            EXPECT_TRUE(result.root) << c.name << ": " << result.fatalError.value_or(XmlParseError{}).message;
            // An accepted document carries no error, so the checks below apply to the refused
            // cases only.
            continue;
        }
        EXPECT_TRUE(result.root.isNull()) << c.name;
        ASSERT_TRUE(result.fatalError.has_value()) << c.name;
        EXPECT_NE(result.fatalError->message.find(c.refused), std::string::npos)
            << c.name << ": " << result.fatalError->message;
        EXPECT_EQ(result.fatalError->file, "t.xml") << c.name;
        EXPECT_EQ(result.fatalError->line, c.line) << c.name;
    }
}

// `depth` elements inside one another, one per line; the innermost empty and written as <E/> when
// `selfClosing`.
std::string nestedElements(std::size_t depth, bool selfClosing) {
    // Each start tag ends its line, so the element of level n starts on line n, which the check of
    // the error line relies on. A depth of 1 gives the innermost element alone.
    std::string text;
    for (std::size_t level = 1; level < depth; ++level) {
        text += "<E>\n";
    }
    text += selfClosing ? "<E/>" : "<E></E>";
    for (std::size_t level = 1; level < depth; ++level) {
        text += "\n</E>";
    }
    return text;
}

TEST(XmlDocument, ElementsNestedBeyondTheLimitAreRefusedWhereTheyStart) {
    const std::size_t limit = platform::maxXmlNesting;
    struct Case {
        const char* name;
        std::size_t depth;
        bool selfClosing;
        bool refused;
    };
    // Both spellings of the innermost element are tried on either side of the limit, and each
    // counts as one level. The document with 300000 levels has to fail at the same place as the
    // one that is a single level too deep.
    const Case cases[] = {
        {"as deep as the limit", limit, false, false},
        {"as deep as the limit, the innermost empty", limit, true, false},
        {"one level deeper", limit + 1, false, true},
        {"one level deeper, the innermost empty", limit + 1, true, true},
        {"300000 levels", 300000, false, true},
    };
    for (const Case& c : cases) {
        XmlParser parser;
        const auto result = parser.parse(nestedElements(c.depth, c.selfClosing), "deep.xml");
        if (!c.refused) {
            ASSERT_TRUE(result.root) << c.name << ": " << result.fatalError.value_or(XmlParseError{}).message;
            // Every level was built.
            std::size_t depth = 1;
            // Walks down one level at a time, starting from 1 for the root, until an element has
            // no child E.
            for (XmlNode node = result.root; !node.childByName("E").isNull(); node = node.childByName("E")) {
                ++depth;
            }
            EXPECT_EQ(depth, c.depth) << c.name;
            continue;
        }
        EXPECT_TRUE(result.root.isNull()) << c.name;
        ASSERT_TRUE(result.fatalError.has_value()) << c.name;
        EXPECT_EQ(result.fatalError->message, "<E> lies deeper than " + std::to_string(limit) +
                                                  " levels of nested elements, the limit of a document")
            << c.name;
        EXPECT_EQ(result.fatalError->file, "deep.xml") << c.name;
        // The first element past the limit, on its own line.
        EXPECT_EQ(result.fatalError->line, limit + 1) << c.name;
    }
}

// The library reports a broken UTF-8 sequence where its reading stands, far before the byte.
TEST(XmlDocument, AnInvalidUtf8ByteIsReportedWhereItStandsInHex) {
    struct Case {
        const char* name;
        std::string text;
        uint64_t line, column;
        const char* message;
    };
    std::string comments;
    for (int i = 0; i < 116; ++i) {
        comments += "<!-- line -->\r\n";
    }
    // Columns count characters, not bytes: the two-byte umlaut before the bad byte takes one
    // column, so that byte stands in column 18. The literal is split after DF because the
    // following e is a hexadecimal digit too and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"a Latin-1 letter on line 118",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + comments +
             "<R T=\"M\xC3\xBCller Stra\xDF"
             "e\"/>",
         118, 18, "invalid UTF-8 byte 0xDF"},
        {"a lone continuation byte", "<R>\n\n\x80</R>", 3, 1, "invalid UTF-8 byte 0x80"},
    };
    for (const Case& c : cases) {
        XmlParser parser;
        const auto result = parser.parse(c.text, "t.xml");
        ASSERT_TRUE(result.fatalError.has_value()) << c.name;
        EXPECT_EQ(result.fatalError->line, c.line) << c.name;
        EXPECT_EQ(result.fatalError->column, c.column) << c.name;
        EXPECT_EQ(result.fatalError->message, c.message) << c.name;
    }
}

TEST(XmlDocument, EarlierDocumentsStayAliveWhileTheParserLives) {
    XmlParser parser;
    const auto first = parser.parse("<FIRST a=\"1\"/>", "1.xml");
    // The second parse must not release the first document, whose nodes are read afterwards.
    const auto second = parser.parse("<SECOND/>", "2.xml");
    ASSERT_TRUE(first.root && second.root);
    EXPECT_EQ(first.root.nameNarrow(), "FIRST");
    EXPECT_EQ(first.root.attributeNarrow("a"), "1");
}

TEST(XmlDocument, ParsersMayComeAndGo) {
    // The inner parser ends before the outer one is used, so ending one parser must not shut down
    // what another still needs from the library. At the end of a round both are gone, and the next
    // round has to work again.
    for (int i = 0; i < 3; ++i) {
        XmlParser outer;
        {
            XmlParser inner;
            EXPECT_TRUE(inner.parse("<A/>", "a.xml").root);
        }
        EXPECT_TRUE(outer.parse("<B/>", "b.xml").root);
    }
}

// The tree is built from the scanner's events; the XML library's own DOM of the same text is what
// the readers were written against, so both must hold the same nodes, names, texts and attributes.
namespace xc = XERCES_CPP_NAMESPACE;

// XMLCh and char16_t have the same width, so the text can be read through the cast. The DOM gives
// a null pointer for some values, which becomes an empty string here.
std::u16string u16(const XMLCh* text) {
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

// Compares one node of each tree and then goes through the children in step, calling itself for
// each pair. The path of names collected on the way stands in front of each failure and shows
// where the trees part.
void expectSameTree(const xc::DOMNode* dom, const XmlNode& node, const std::string& where) {
    ASSERT_FALSE(node.isNull()) << where;
    const std::string here = where + "/" + node.nameNarrow();
    EXPECT_EQ(node.name(), u16(dom->getNodeName())) << here;
    EXPECT_EQ(node.isElement(), dom->getNodeType() == xc::DOMNode::ELEMENT_NODE) << here;
    EXPECT_EQ(node.isText(), dom->getNodeType() == xc::DOMNode::TEXT_NODE) << here;
    // Only these three kinds have to match the value in the DOM. For the others, processing
    // instructions among them, the tree gives an empty text even where the DOM holds a value.
    switch (dom->getNodeType()) {
    case xc::DOMNode::TEXT_NODE:
    case xc::DOMNode::CDATA_SECTION_NODE:
    case xc::DOMNode::COMMENT_NODE:
        EXPECT_EQ(node.text(), u16(dom->getNodeValue())) << here;
        break;
    default:
        EXPECT_EQ(node.text(), u"") << here;
    }
    std::vector<std::pair<std::u16string, std::u16string>> domAttributes;
    if (const xc::DOMNamedNodeMap* map = dom->getAttributes()) {
        for (XMLSize_t i = 0; i < map->getLength(); ++i) {
            domAttributes.emplace_back(u16(map->item(i)->getNodeName()), u16(map->item(i)->getNodeValue()));
        }
    }
    // The DOM's map has an order of its own, while the tree sorts its attributes by name in code
    // units. Comparing u16string goes by code units as well, so this sort gives the order to
    // expect.
    std::sort(domAttributes.begin(), domAttributes.end());
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
    for (const XmlAttributeView& attribute : node.attributeViews()) {
        attributes.emplace_back(attribute.name, attribute.value);
    }
    EXPECT_EQ(attributes, domAttributes) << here;
    const std::vector<XmlNode> children = node.children();
    std::size_t count = 0;
    for (const xc::DOMNode* child = dom->getFirstChild(); child; child = child->getNextSibling(), ++count) {
        // Has to come before the access by index below. The opposite case, more children in the
        // tree than in the DOM, shows in the comparison after the loop.
        if (count >= children.size()) {
            ADD_FAILURE() << here << ": the tree has fewer children than the library's DOM";
            return;
        }
        // The link back must lead to the neighbour in the list, and from the first child to a null
        // node.
        EXPECT_EQ(children[count].previousSibling(), count == 0 ? XmlNode() : children[count - 1]) << here;
        expectSameTree(child, children[count], here);
    }
    EXPECT_EQ(children.size(), count) << here;
}

// Compares the tree with the library's DOM of `text`; a text that either refuses is left out.
void expectSameAsTheLibrarysDom(const std::string& text, const std::string& name) {
    XmlParser parser;
    const XmlParser::Result result = parser.parse(text, name);
    if (!result.root) {
        return;
    }
    xc::XercesDOMParser dom;
    // These settings keep the DOM parser from validating, splitting names by namespace or reading
    // external files. With other settings the two trees could differ for reasons that do not lie
    // in the tree under test.
    dom.setValidationScheme(xc::XercesDOMParser::Val_Never);
    dom.setDoNamespaces(false);
    dom.setLoadExternalDTD(false);
    dom.setDisableDefaultEntityResolution(true);
    // The source refers to the bytes of the text without copying them, so the text has to live
    // until the parse is done.
    xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), u"t.xml");
    dom.parse(source);
    // The document belongs to the DOM parser and is valid only while that object lives, so the
    // comparison has to end within this function.
    const xc::DOMDocument* document = dom.getDocument();
    ASSERT_TRUE(document && document->getDocumentElement()) << name;
    expectSameTree(document->getDocumentElement(), result.root, name);
}

TEST(XmlDocument, TheTreeHoldsWhatTheLibrarysDomHolds) {
    // The texts are chosen for nodes that are easily split, merged or dropped: neighbouring text
    // and CDATA, an entity that contains markup, and nodes outside the root. In the third, x and y
    // are not written on R at all and come only from the attribute declarations with their default
    // values.
    const char* const texts[] = {
        "<R><![CDATA[a]]>b<?pi data?>c&#65;&lt;d<!--x-->e</R>",
        "<!DOCTYPE R [<!ENTITY w \"W<B/>t\"><!ENTITY v \"V\">]><R>a&w;b&v;<![CDATA[c]]>&v;<A x=\"&v;&v;\"/></R>",
        "<!DOCTYPE R [<!ELEMENT R (A)*><!ELEMENT A EMPTY><!ATTLIST R x CDATA \"d\" y CDATA #FIXED \"f\">]>"
        "<R> <A/> </R>",
        "<R><![CDATA[a]]><![CDATA[b]]><A/><A></A>\r\n  <B c=\"1\" a=\"2\" b=\"3\">t<C/>u</B></R>",
        "<?xml version=\"1.0\"?>\n<!-- before -->\n<R/>\n<!-- after -->\n<?after?>",
        "<R>\xC3\xA4\xE2\x82\xAC <A \xC3\xA4=\"\xE2\x82\xAC\"/></R>",
    };
    for (const char* text : texts) {
        expectSameAsTheLibrarysDom(text, text);
    }
    // A text longer than the scanner's buffer arrives in pieces.
    expectSameAsTheLibrarysDom("<R>" + std::string(300000, 'x') + "<A/>" + std::string(70000, 'y') + "</R>",
                               "long texts");
    // Two steps up from the fixtures folder have to lead to the folder that holds both tests and
    // samples, from which the paths below start.
    const std::filesystem::path sources = std::filesystem::path(FIXTURES_DIR).parent_path().parent_path();
    std::vector<std::filesystem::path> files;
    for (const char* corpus : {"tests/fuzz/corpus/model_import", "tests/fuzz/corpus/param_file"}) {
        for (const auto& entry : std::filesystem::directory_iterator(sources / corpus)) {
            // Taken whatever their extension or content; files that the parser refuses drop out in
            // the comparison helper.
            files.push_back(entry.path());
        }
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources / "samples")) {
        if (entry.path().extension() == ".xml") {
            files.push_back(entry.path());
        }
    }
    // With hardly any files found, the loop below would pass without having compared much.
    ASSERT_GT(files.size(), 30u);
    for (const auto& file : files) {
        // Binary mode keeps the bytes as they are, including the line breaks, so that both parsers
        // get the content of the file unchanged.
        std::ifstream in(file, std::ios::binary);
        expectSameAsTheLibrarysDom(std::string(std::istreambuf_iterator<char>(in), {}), file.string());
    }
}

} // namespace
