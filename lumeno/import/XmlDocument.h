#pragma once

// The one door to the XML library. The readers of the model see nodes with names, children in
// document order, attributes sorted by name and texts in UTF-16 or Windows-1252. The library only
// scans the text; the tree the readers walk is this file pair's own, built from the scanner's
// events into a few large blocks: the library's DOM would take many times the file's size in small
// objects, and its accessors' type checks would cost the import more than the walk itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A node of a parsed document, kept by the parser that built it.
struct XmlTreeNode;

struct XmlAttribute {
    std::u16string name;
    std::u16string value;

    std::string nameNarrow() const;
    std::string valueNarrow() const;
};

// An attribute where the document keeps it, for readers that only read it or keep it in another
// form: a long value is not copied on its way. Valid while the parser that built the document lives.
struct XmlAttributeView {
    std::u16string_view name;
    std::u16string_view value;

    std::string nameNarrow() const;
    std::string valueNarrow() const;
};

// A handle on a node of a parsed document; valid while the parser that built the document lives.
// A default handle is the null node: it has no name, no children and no attributes.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(const XmlTreeNode* node) : node_(node) {}

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool isElement() const;
    // A "#text" node.
    bool isText() const;

    // "#text", "#cdata-section" and "#comment" for the node kinds without a tag; a processing
    // instruction is named by its target, a reference to an entity (which holds what the entity
    // expanded into as its children) by the entity.
    std::u16string name() const;
    std::string nameNarrow() const;

    std::vector<XmlNode> children() const;
    // The sibling before this node under the same parent; the null node for the first.
    XmlNode previousSibling() const;
    // The index-th child (from 0) among those named `name`; a negative index counts as 0. The null
    // node when there are not that many.
    XmlNode childByName(std::string_view name, int index = 0) const;

    // Ascending by name in UTF-16 code-unit order, whatever order the library keeps them in:
    // readers that need one attribute applied before another rely on it.
    std::vector<XmlAttribute> attributes() const;
    // The same, in the same order, without copies.
    std::vector<XmlAttributeView> attributeViews() const;
    std::optional<std::u16string> attribute(std::string_view name) const;
    // Empty when absent, and for anything but an element.
    std::string attributeNarrow(std::string_view name) const;

    // The content of a text, CDATA or comment node.
    std::u16string text() const;
    std::string textNarrow() const;

    friend bool operator==(const XmlNode&, const XmlNode&) = default;

private:
    // Where the document keeps the value.
    std::optional<std::u16string_view> attributeView(std::string_view name) const;

    const XmlTreeNode* node_ = nullptr;
};

struct XmlParseError {
    std::string file; // the system id the text was parsed under
    uint64_t line = 0;
    uint64_t column = 0;
    std::string message;
    bool fatal = false;

    // "Error at file \"<file>\", line <l>, column <c>\n   Message: <m>", with "Fatal " in front for
    // a fatal error.
    std::string describe() const;
};

// How an XML text is encoded, as far as its first bytes show: by a byte-order mark, or by a first
// '<' in UTF-16 or UTF-32 of either byte order, blanks before it allowed. Nothing for a text that
// starts otherwise: its declaration says the rest.
struct XmlTextForm {
    std::string encoding; // "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE" or "UTF-32BE"
    bool marked = false;  // by a byte-order mark
};
std::optional<XmlTextForm> xmlTextForm(std::string_view bytes);

// One parser and the documents it has built, which stay alive as long as the parser or until they
// are released. A document keeps what the library's DOM would keep of the same text: the same
// nodes in the same order, adjacent texts joined into one, comments, CDATA sections and
// processing instructions as nodes of their own. Validation is off; neither external DTDs nor external
// entities are loaded (an external entity reads as empty). Entity expansion is bounded in count and
// in the text it gives, and a document that declares a parameter entity is refused, as is an
// attribute or a text longer, or an element nested deeper, than platform/InputLimits.h allows.
class XmlParser {
public:
    XmlParser();
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    struct Result {
        // The document element; null when nothing usable was built.
        XmlNode root;
        // The first fatal error: the document is not well-formed and must not be used.
        std::optional<XmlParseError> fatalError;
        // Errors the library recovered from, and warnings.
        std::vector<XmlParseError> errors;
    };

    // Parses `text` (bytes of an XML document in the encoding it declares) under `systemId`. A
    // byte-order mark of UTF-8 or UTF-16 decides the encoding, whatever the declaration says. The
    // parser reads the text where it is, without a copy; the caller may free it once this returns.
    Result parse(std::string_view text, std::string_view systemId);

    // Frees every document built so far; each handle on their nodes is invalid after it.
    void releaseDocuments();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
