/*
 * Turns a DOM tree into the finished bytes of an XML file. A Writer walks the tree recursively:
 * node() chooses by node type, element() and children() descend, and the output gathers in one
 * result that take() moves out at the end. Names, values and section contents pass through text(),
 * which joins surrogate pairs, then character(), which drops or escapes according to the place,
 * then encoded(), which makes the bytes. The count of closing brackets in the open CDATA section
 * is the one piece of state carried from character to character.
 */
#include "lumeno/export/XmlSerialiser.h"

#include "lumeno/run/ModelTexts.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace xc = XERCES_CPP_NAMESPACE;

// A string view must not be built from a null pointer, so null becomes the empty view. The result
// points into the DOM's own storage and holds only while the node is unchanged.
std::u16string_view viewOf(const XMLCh* text) {
    return text ? std::u16string_view(text) : std::u16string_view();
}

// The place decides what happens to a character that cannot stand as it is: attribute values take
// references, CDATA is split, and names and comments have no escape at all.
enum class Place { name, attribute, cdata, comment };

class Writer {
public:
    explicit Writer(XmlEncoding encoding) : encoding_(encoding) {}

    void node(const xc::DOMNode& node, int level);
    SerialisedXml take() { return std::move(result_); }

private:
    void element(const xc::DOMElement& element, int level);
    void children(const xc::DOMNode& node, int level);
    void tabs(int count) { out().append(static_cast<std::size_t>(std::max(count, 0)), '\t'); }
    std::string& out() { return result_.bytes; }
    // The characters of `text` as `place` holds them, appended to `to`.
    void text(std::u16string_view text, Place place, std::string& to);
    void character(char32_t c, Place place, std::string& to);
    void encoded(char32_t c, std::string& to);

    XmlEncoding encoding_;
    SerialisedXml result_;
    // The closing brackets written last inside the open CDATA section.
    int cdataBrackets_ = 0;
};

bool isSurrogateHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isSurrogateLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The level is counted up on entry. The document comes in with -1 and passes 0 on, so the root
// arrives in element() with 1 and is indented by 1 - 1 = 0 tabs, its child elements by one.
void Writer::node(const xc::DOMNode& node, int level) {
    ++level;
    switch (node.getNodeType()) {
    case xc::DOMNode::DOCUMENT_NODE:
        out() += encoding_ == XmlEncoding::Latin1 ? "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                                                  : "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
        children(node, level);
        break;
    case xc::DOMNode::ELEMENT_NODE:
        element(static_cast<const xc::DOMElement&>(node), level);
        break;
    case xc::DOMNode::CDATA_SECTION_NODE:
        out() += "<![CDATA[";
        // Brackets counted in an earlier section must not carry over, or a leading ">" here would
        // be split without need.
        cdataBrackets_ = 0;
        text(viewOf(node.getNodeValue()), Place::cdata, out());
        out() += "]]>";
        break;
    case xc::DOMNode::ENTITY_REFERENCE_NODE:
        tabs(level);
        children(node, level);
        break;
    case xc::DOMNode::COMMENT_NODE:
        // The parameter files carry no comments.
        if (encoding_ == XmlEncoding::Latin1) {
            tabs(level);
            out() += "<!--";
            text(viewOf(node.getNodeValue()), Place::comment, out());
            out() += "-->\r\n";
        }
        break;
    case xc::DOMNode::PROCESSING_INSTRUCTION_NODE:
        if (encoding_ == XmlEncoding::Latin1) {
            const auto& instruction = static_cast<const xc::DOMProcessingInstruction&>(node);
            tabs(level);
            out() += "\r\n<?";
            text(viewOf(instruction.getTarget()), Place::name, out());
            out() += ' ';
            text(viewOf(instruction.getData()), Place::comment, out());
            out() += "?>\r\n";
        }
        break;
    default:
        // Text nodes are whitespace the writers never mean to keep.
        break;
    }
}

void Writer::children(const xc::DOMNode& node, int level) {
    for (const xc::DOMNode* child = node.getFirstChild(); child; child = child->getNextSibling()) {
        this->node(*child, level);
    }
}

void Writer::element(const xc::DOMElement& element, int level) {
    // The break is written before the tag, not after it. As the declaration ends with its own CR
    // LF, a root following it directly stands below an empty line.
    out() += "\r\n";
    tabs(level - 1);
    std::string name;
    text(viewOf(element.getTagName()), Place::name, name);
    out() += '<';
    out() += name;
    // The library keeps its attribute map in an order of its own; readers and comparisons of
    // these files expect the names' order.
    std::vector<std::pair<std::u16string_view, std::u16string_view>> attributes;
    if (const xc::DOMNamedNodeMap* map = element.getAttributes()) {
        for (XMLSize_t i = 0; i < map->getLength(); ++i) {
            const xc::DOMNode* attribute = map->item(i);
            attributes.emplace_back(viewOf(attribute->getNodeName()), viewOf(attribute->getNodeValue()));
        }
    }
    // Pairs compare by their first member, so the order is that of the names; the views stay valid
    // because the tree is not touched while writing.
    std::sort(attributes.begin(), attributes.end());
    for (const auto& [attributeName, value] : attributes) {
        std::string written;
        text(value, Place::attribute, written);
        // Tested after escaping: a value made up of dropped control characters alone disappears
        // like an empty one, though its characters are still counted.
        if (written.empty()) {
            continue;
        }
        out() += ' ';
        text(attributeName, Place::name, out());
        out() += "=\"";
        out() += written;
        out() += '"';
    }
    // Text nodes count as children here although they are not written, so an element holding
    // nothing but whitespace gets separate opening and closing tags.
    if (!element.hasChildNodes()) {
        out() += "/>";
        return;
    }
    out() += '>';
    children(element, level);
    out() += "\r\n";
    tabs(level - 1);
    out() += "</";
    out() += name;
    out() += '>';
}

void Writer::text(std::u16string_view text, Place place, std::string& to) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        char32_t c = unit;
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the second half is
        // then skipped. A high half at the end of the text has no partner and falls to the next
        // branch.
        if (isSurrogateHigh(unit) && i + 1 < text.size() && isSurrogateLow(text[i + 1])) {
            c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isSurrogateHigh(unit) || isSurrogateLow(unit)) {
            // Half a pair stands for no character at all.
            c = 0xFFFD;
        }
        character(c, place, to);
    }
}

void Writer::character(char32_t c, Place place, std::string& to) {
    const bool lineControl = c == u'\t' || c == u'\n' || c == u'\r';
    // The noncharacters FFFE and FFFF are dropped and counted as well. Returning before the
    // bracket count is touched matters: in "]]", control character, ">" the output would still
    // join to "]]>", and the count of 2 still splits it.
    if ((c < 0x20 && !lineControl) || c == 0xFFFE || c == 0xFFFF) {
        ++result_.droppedControls;
        return;
    }
    if (place == Place::attribute) {
        switch (c) {
        case u'\t':
        case u'\n':
        case u'\r':
            // A reader would turn them into blanks in a value.
            to += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
            return;
        case u'"':
            to += "&quot;";
            return;
        case u'&':
            to += "&amp;";
            return;
        case u'<':
            to += "&lt;";
            return;
        case u'>':
            to += "&gt;";
            return;
        default:
            break;
        }
    }
    if (place == Place::cdata) {
        // "]]>" comes out as "]]]]><![CDATA[>", which a reader joins again to the three
        // characters.
        if (c == u'>' && cdataBrackets_ >= 2) {
            // "]]>" would end the section: the brackets stay in this one, the ">" opens the next.
            to += "]]><![CDATA[";
        }
        cdataBrackets_ = c == u']' ? cdataBrackets_ + 1 : 0;
    }
    if (encoding_ == XmlEncoding::Latin1 && c > 0xFF) {
        // U+20AC becomes "&#8364;" in a Latin-1 file.
        const std::string reference = "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
        if (place == Place::attribute) {
            to += reference;
        } else if (place == Place::cdata) {
            // A reference means nothing inside CDATA: the section is closed around it.
            to += "]]>" + reference + "<![CDATA[";
            cdataBrackets_ = 0;
        } else {
            // Neither a name nor a comment can hold a character reference, so a question mark
            // takes the character's place.
            to += '?';
        }
        return;
    }
    encoded(c, to);
}

void Writer::encoded(char32_t c, std::string& to) {
    // One byte is enough, since character() has already diverted what lies above 0xFF.
    if (encoding_ == XmlEncoding::Latin1) {
        to += static_cast<char>(c);
        return;
    }
    if (c < 0x10000) {
        appendTargetUtf8(static_cast<char16_t>(c), to);
        return;
    }
    // The four-byte form for characters beyond one UTF-16 unit: 0x1F600 becomes F0 9F 98 80.
    to += static_cast<char>(0xF0U | (c >> 18));
    to += static_cast<char>(0x80U | ((c >> 12) & 0x3FU));
    to += static_cast<char>(0x80U | ((c >> 6) & 0x3FU));
    to += static_cast<char>(0x80U | (c & 0x3FU));
}

} // namespace

SerialisedXml serialiseXml(const xc::DOMNode& document, XmlEncoding encoding) {
    Writer writer(encoding);
    writer.node(document, -1);
    return writer.take();
}
