#pragma once

// The elements of a state machine or an activity as the diagram library reads them: a copy of a
// subtree of the import's document, which the model keeps after the document is given back.

#include "interfaces/DomElement.h"
#include "lumeno/import/XmlDocument.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class DiagramXmlElement final : public DomElement {
public:
    DiagramXmlElement() = default;
    // Frees the subtree without recursing, so a deeply nested copy cannot exhaust the stack.
    ~DiagramXmlElement() override;
    DiagramXmlElement(const DiagramXmlElement&) = delete;
    DiagramXmlElement& operator=(const DiagramXmlElement&) = delete;

    std::u16string_view name() const override { return tag; }
    std::size_t childCount() const override { return children.size(); }
    const DomElement& child(std::size_t index) const override { return *children.at(index); }
    std::optional<std::u16string_view> attribute(std::u16string_view name) const override;
    std::u16string_view cdataText() const override { return cdata; }

    std::u16string tag;
    // In the order the document gives them.
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
    std::u16string cdata;
    std::vector<std::unique_ptr<DiagramXmlElement>> children;
};

// A copy of `element` and everything below it that the diagram library reads; null for the null
// node and for a node that is not an element.
std::unique_ptr<DiagramXmlElement> copyDiagramElement(XmlNode element);

// Drops what lies more than `levels` below `root` (its children are one level below it), as the
// readers drop what they refuse to read: nothing that draws the copy goes deeper than they did.
void dropDeeperThan(DiagramXmlElement& root, int levels);

// A state machine or an activity given as XML text (tests and tools): the copy of its document
// element, or the parser's first fatal error naming the place.
struct DiagramXmlText {
    std::unique_ptr<DiagramXmlElement> root;
    std::optional<XmlParseError> error;
};
DiagramXmlText parseDiagramXml(std::string_view text, std::string_view systemId);

// The document node that holds `root` as its only child, as the object viewer takes each model
// document.
std::unique_ptr<DiagramXmlElement> diagramDocumentOf(std::unique_ptr<DiagramXmlElement> root);
