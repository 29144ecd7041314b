/*
 * XML text is turned into a tree of elements that stands on its own, and the tests check what that
 * tree keeps and how long it lives. A copy comes either straight from text through
 * parseDiagramXml() or from a parsed node through copyDiagramElement(). Failed parsing yields an
 * error with file and line instead of a root. Deep nesting is tested in three ways: freeing,
 * refusing and cutting.
 */
#include "lumeno/import/DiagramXml.h"
#include "platform/InputLimits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(DiagramXml, TheCopyKeepsTagsAttributesTheFirstCDataAndElementChildrenInOrder) {
    const DiagramXmlText parsed = parseDiagramXml(R"(<?xml version="1.0"?>
<STATEMACHINE Name="M" Desc="d&amp;e">
  text that is not kept
  <!-- a comment -->
  <STATE Name="A"><![CDATA[first]]><![CDATA[second]]></STATE>
  <STATE Name="B">plain text</STATE>
  <TRANSITION NewState="A" Desc=""/>
</STATEMACHINE>)",
                                                  "machine.xml");
    ASSERT_FALSE(parsed.error);
    const DomElement& machine = *parsed.root;
    EXPECT_EQ(machine.name(), u"STATEMACHINE");
    EXPECT_EQ(machine.attribute(u"Desc"), std::optional<std::u16string_view>(u"d&e"));
    EXPECT_EQ(machine.attribute(u"Missing"), std::nullopt);
    EXPECT_EQ(machine.attribute(u"name"), std::nullopt); // names compare exactly
    // The loose text and the XML comment are not children; the two STATE elements and the
    // TRANSITION are.
    ASSERT_EQ(machine.childCount(), 3u);
    EXPECT_EQ(machine.child(0).attribute(u"Name"), std::optional<std::u16string_view>(u"A"));
    EXPECT_EQ(machine.child(0).cdataText(), u"first");
    EXPECT_EQ(machine.child(1).cdataText(), u""); // plain text is no CDATA
    EXPECT_EQ(machine.child(2).name(), u"TRANSITION");
    // An attribute that is present but empty gives an empty value, which differs from the nullopt
    // of a missing one.
    EXPECT_EQ(machine.child(2).attribute(u"Desc"), std::optional<std::u16string_view>(u""));
    EXPECT_TRUE(sameElement(&machine.child(0), &machine.child(0)));
    EXPECT_FALSE(sameElement(&machine.child(0), &machine.child(1)));
    // Two absent elements do not count as the same element, so a caller cannot take null for a
    // match.
    EXPECT_FALSE(sameElement(nullptr, nullptr));
}

TEST(DiagramXml, TheCopyOutlivesTheDocumentAndADeepOneIsFreedWithoutRecursion) {
    std::unique_ptr<DiagramXmlElement> copy;
    {
        XmlParser parser;
        const XmlParser::Result parsed = parser.parse("<ACTIVITY><ACTION Name=\"Go\"/></ACTIVITY>", "a.xml");
        copy = copyDiagramElement(parsed.root);
        // Gives the parsed nodes up before the copy is looked at, so the copy must hold its own
        // text.
        parser.releaseDocuments();
    }
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->child(0).attribute(u"Name"), std::optional<std::u16string_view>(u"Go"));
    // An empty node gives no copy rather than an empty element.
    EXPECT_EQ(copyDiagramElement(XmlNode()), nullptr);

    // No document gives a copy that deep (the parser refuses it), but a copy made otherwise is
    // freed all the same.
    constexpr int depth = 200000;
    auto deep = std::make_unique<DiagramXmlElement>();
    // A plain pointer to the deepest element; each parent owns the next one through its children.
    DiagramXmlElement* last = deep.get();
    for (int i = 1; i < depth; ++i) {
        last->children.push_back(std::make_unique<DiagramXmlElement>());
        last = last->children.back().get();
    }
    // If each element's destructor called that of its child, this would need 200000 nested calls
    // and could exhaust the stack.
    deep.reset();
}

TEST(DiagramXml, ADocumentNestedBeyondTheLimitIsRefusedAndACopyIsCutAtALevel) {
    const auto nested = [](std::size_t levels) {
        std::string text;
        for (std::size_t i = 0; i < levels; ++i) {
            text += "<UNITSTATE>";
        }
        for (std::size_t i = 0; i < levels; ++i) {
            text += "</UNITSTATE>";
        }
        return text;
    };
    // The limit itself is still accepted, as the second parse shows; one level more gives an error
    // and no root.
    const DiagramXmlText refused = parseDiagramXml(nested(platform::maxXmlNesting + 1), "deep.xml");
    ASSERT_TRUE(refused.error);
    EXPECT_FALSE(refused.root);
    EXPECT_EQ(refused.error->file, "deep.xml");

    DiagramXmlText parsed = parseDiagramXml(nested(platform::maxXmlNesting), "deep.xml");
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    // Counts the root as level 1 and goes down as long as there is exactly one child, which fits
    // the text built above.
    const auto depthOf = [](const DomElement& root) {
        std::size_t depth = 1;
        for (const DomElement* at = &root; at->childCount() == 1; at = &at->child(0)) {
            ++depth;
        }
        return depth;
    };
    EXPECT_EQ(depthOf(*parsed.root), platform::maxXmlNesting);
    // The root and three levels below it.
    dropDeeperThan(*parsed.root, 3);
    // The argument counts levels below the root, so 3 leaves a depth of 4.
    EXPECT_EQ(depthOf(*parsed.root), 4U);
}

TEST(DiagramXml, BrokenTextIsReportedWithItsPlace) {
    const DiagramXmlText parsed = parseDiagramXml("<STATEMACHINE>\n<STATE></STATEMACHINE>", "broken.xml");
    EXPECT_FALSE(parsed.root);
    ASSERT_TRUE(parsed.error);
    EXPECT_EQ(parsed.error->file, "broken.xml");
    // Lines count from 1: the unclosed STATE and the end tag that does not match it are both on
    // the second.
    EXPECT_EQ(parsed.error->line, 2u);
}

} // namespace
