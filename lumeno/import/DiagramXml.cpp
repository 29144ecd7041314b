/*
 * Copies XML elements into a tree that owns its tags, attributes and CDATA text, so the copy does
 * not depend on the parsed document. Text goes through parseDiagramXml, which hands the parsed
 * root to copyDiagramElement; diagramDocumentOf can then wrap the result. Walks down the tree keep
 * their own work lists instead of recursing.
 */
#include "lumeno/import/DiagramXml.h"

#include <utility>

DiagramXmlElement::~DiagramXmlElement() {
    std::vector<std::unique_ptr<DiagramXmlElement>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<DiagramXmlElement> last = std::move(pending.back());
        pending.pop_back();
        for (auto& child : last->children) {
            pending.push_back(std::move(child));
        }
        // Only null pointers are left after the moves; without clearing, the destructor of `last`
        // would take them over and dereference them.
        last->children.clear();
    }
}

std::optional<std::u16string_view> DiagramXmlElement::attribute(std::u16string_view wanted) const {
    for (const auto& [key, value] : attributes) {
        if (key == wanted) {
            // The view points into this element's own string and holds only while that attribute
            // stays unchanged.
            return std::u16string_view(value);
        }
    }
    return std::nullopt;
}

namespace {

void copyOwnParts(XmlNode from, DiagramXmlElement& to) {
    to.tag = from.name();
    for (const XmlAttributeView& attribute : from.attributeViews()) {
        to.attributes.emplace_back(attribute.name, attribute.value);
    }
}

} // namespace

std::unique_ptr<DiagramXmlElement> copyDiagramElement(XmlNode element) {
    if (!element.isElement()) {
        return nullptr;
    }
    auto root = std::make_unique<DiagramXmlElement>();
    copyOwnParts(element, *root);
    // Walked with a list of its own rather than by recursion: the depth is the document's.
    std::vector<std::pair<XmlNode, DiagramXmlElement*>> pending{{element, root.get()}};
    while (!pending.empty()) {
        // Copied by value, since pop_back destroys the entry and the additions below may move the
        // list's storage.
        const auto [from, to] = pending.back();
        pending.pop_back();
        bool cdataSeen = false;
        for (const XmlNode& child : from.children()) {
            if (child.isElement()) {
                auto copy = std::make_unique<DiagramXmlElement>();
                copyOwnParts(child, *copy);
                // The raw pointer survives the move on the next line, which passes on ownership
                // but leaves the element where it is.
                pending.emplace_back(child, copy.get());
                to->children.push_back(std::move(copy));
            } else if (!cdataSeen && child.name() == u"#cdata-section") {
                // An empty first section counts too, which is why a flag is tested and not the
                // text.
                to->cdata = child.text();
                cdataSeen = true;
            }
        }
    }
    return root;
}

void dropDeeperThan(DiagramXmlElement& root, int levels) {
    std::vector<std::pair<DiagramXmlElement*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [element, level] = pending.back();
        pending.pop_back();
        // With levels = 1 the root (0) keeps its children (1), which lose theirs; with 0 the root
        // stands alone.
        if (level >= levels) {
            element->children.clear();
            continue;
        }
        for (auto& child : element->children) {
            pending.emplace_back(child.get(), level + 1);
        }
    }
}

DiagramXmlText parseDiagramXml(std::string_view text, std::string_view systemId) {
    XmlParser parser;
    XmlParser::Result parsed = parser.parse(text, systemId);
    DiagramXmlText result;
    if (parsed.fatalError) {
        result.error = std::move(parsed.fatalError);
        return result;
    }
    result.root = copyDiagramElement(parsed.root);
    if (!result.root) {
        result.error = XmlParseError{std::string(systemId), 0, 0, "no document element", true};
    }
    return result;
}

std::unique_ptr<DiagramXmlElement> diagramDocumentOf(std::unique_ptr<DiagramXmlElement> root) {
    auto document = std::make_unique<DiagramXmlElement>();
    document->tag = u"#document";
    if (root) {
        document->children.push_back(std::move(root));
    }
    return document;
}
