#include "lumeno/import/XmlDocument.h"

#include "platform/Codec.h"
#include "platform/InputLimits.h"
#include "platform/Numbers.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLElementDecl.hpp>
#include <xercesc/framework/XMLEntityDecl.hpp>
#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace xc = XERCES_CPP_NAMESPACE;

namespace {

static_assert(sizeof(XMLCh) == sizeof(char16_t), "the library's strings are kept as UTF-16");

std::u16string_view viewOf(const XMLCh* text) {
    if (!text) {
        return {};
    }
    return std::u16string_view(reinterpret_cast<const char16_t*>(text));
}

std::u16string toU16(const XMLCh* text) {
    return std::u16string(viewOf(text));
}

std::u16string widen(std::string_view ascii) {
    return platform::windows1252ToUtf16(ascii);
}

// The library's platform is initialised once for all parsers and ended with the last of them.
std::mutex platformMutex;
int platformUsers = 0;

void acquirePlatform() {
    std::lock_guard lock(platformMutex);
    if (platformUsers++ == 0) {
        xc::XMLPlatformUtils::Initialize();
    }
}

void releasePlatform() {
    std::lock_guard lock(platformMutex);
    if (--platformUsers == 0) {
        xc::XMLPlatformUtils::Terminate();
    }
}

// Every external entity and DTD reads as empty, so a document can never make the reader open
// another file or go out on the network.
class RefusingEntityResolver : public xc::XMLEntityResolver {
public:
    xc::InputSource* resolveEntity(xc::XMLResourceIdentifier* resource) override {
        static const XMLByte nothing[1] = {0};
        return new xc::MemBufInputSource(nothing, 0, resource ? resource->getSystemId() : u"");
    }
};

// The library bounds how many entity references a document may expand, not how much text they
// give: one long entity used a few thousand times takes gigabytes. Every expansion gives at most
// the replacement text of one entity, so bounding that text bounds the sum. Parameter entities are
// refused outright: the library does not count their expansions at all.
constexpr XMLSize_t entityExpansionLimit = platform::maxEntityExpansions;
constexpr XMLSize_t entityTextLimit = platform::maxEntityTextChars;

// Raised from the parser's callbacks, which have no other way to stop the parse, and caught
// around it.
struct RefusedInput {
    XmlParseError error;
};

// What one reference to an entity costs once every entity inside it is expanded too.
struct EntityCost {
    uint64_t expansions = 0;
    uint64_t characters = 0;
};

enum class XmlNodeKind : uint8_t { element, text, cdata, comment, processingInstruction, entityReference };

} // namespace

// Every field is a view or a pointer into the document's blocks, so that a node needs no
// destruction of its own: the blocks go as a whole.
struct XmlTreeNode {
    XmlNodeKind kind = XmlNodeKind::element;
    uint32_t attributeCount = 0;
    std::u16string_view name;
    // The content of a text, CDATA section or comment.
    std::u16string_view value;
    // Sorted by name.
    const XmlAttributeView* attributes = nullptr;
    XmlTreeNode* parent = nullptr;
    XmlTreeNode* firstChild = nullptr;
    XmlTreeNode* lastChild = nullptr;
    XmlTreeNode* previous = nullptr;
    XmlTreeNode* next = nullptr;
};

namespace {

static_assert(std::is_trivially_destructible_v<XmlTreeNode>);
static_assert(std::is_trivially_destructible_v<XmlAttributeView>);

// Memory for one document's nodes and texts, handed out from large blocks and freed with them.
class TreeArena {
public:
    template <class T> T* make() { return new (allocate(sizeof(T), alignof(T))) T(); }

    template <class T> T* makeArray(std::size_t count) {
        T* array = static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
        for (std::size_t i = 0; i < count; ++i) {
            new (array + i) T();
        }
        return array;
    }

    std::u16string_view copy(std::u16string_view text) {
        if (text.empty()) {
            return u"";
        }
        auto* at = static_cast<char16_t*>(allocate(text.size() * sizeof(char16_t), alignof(char16_t)));
        std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
        return {at, text.size()};
    }

    // `text` followed by `more`: in place when `text` is the last thing handed out and its block
    // has room, which is how the scanner's pieces of one long text arrive; otherwise copied to
    // where both fit, with room to grow, so that a long text is not copied once per piece.
    std::u16string_view extend(std::u16string_view text, std::u16string_view more) {
        const std::size_t moreBytes = more.size() * sizeof(char16_t);
        if (!text.empty() && reinterpret_cast<const std::byte*>(text.data() + text.size()) == block_ + used_ &&
            used_ + moreBytes <= blockSize_) {
            std::memcpy(block_ + used_, more.data(), moreBytes);
            used_ += moreBytes;
            return {text.data(), text.size() + more.size()};
        }
        const std::size_t bytes = (text.size() + more.size()) * sizeof(char16_t);
        if (used_ + bytes > blockSize_) {
            newBlock(2 * bytes);
        }
        auto* at = reinterpret_cast<char16_t*>(block_ + used_);
        std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
        std::memcpy(at + text.size(), more.data(), moreBytes);
        used_ += bytes;
        return {at, text.size() + more.size()};
    }

private:
    static constexpr std::size_t blockBytes = std::size_t{1} << 20;

    void* allocate(std::size_t bytes, std::size_t alignment) {
        std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
        if (!block_ || at + bytes > blockSize_) {
            newBlock(bytes);
            at = 0;
        }
        used_ = at + bytes;
        return block_ + at;
    }

    // New's blocks are aligned for every node and text kept here.
    void newBlock(std::size_t atLeast) {
        blockSize_ = std::max(blockBytes, atLeast);
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize_));
        block_ = blocks_.back().get();
        used_ = 0;
    }

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* block_ = nullptr;
    std::size_t blockSize_ = 0;
    std::size_t used_ = 0;
};

// One parsed document: its blocks, and each element and attribute name once.
struct TreeDocument {
    std::u16string_view keepName(std::u16string_view name) {
        const auto found = names.find(name);
        if (found != names.end()) {
            return *found;
        }
        const std::u16string_view kept = arena.copy(name);
        names.insert(kept);
        return kept;
    }

    TreeArena arena;
    std::unordered_set<std::u16string_view> names;
    XmlTreeNode* root = nullptr;
};

// Builds a document of the scanner's events as the library's DOM parser would build its own, node
// for node, and refuses what would take more than the limits allow before it is built.
class BoundedTreeParser : public xc::SAXParser {
public:
    BoundedTreeParser() {
        // The scanner reports a document's content and its declarations only to a parser that has
        // handlers for them; the overrides below take every event, so the handler hears nothing.
        setDocumentHandler(&unheard_);
        setDTDHandler(&unheard_);
    }

    // Called before each document, which the events build.
    void begin(TreeDocument& document) {
        document_ = &document;
        parent_ = nullptr;
        current_ = nullptr;
        skippedReferences_ = 0;
        levels_ = 0;
        entityCosts_.clear();
        textRun_ = 0;
    }

    // Entities are declared before they can be used, so a refusal comes before any expansion. The
    // library would stop a nest of entities only after expanding as many as it allows, which takes
    // seconds under a memory checker; the cost of the nest is known here already.
    void entityDecl(const xc::DTDEntityDecl& decl, bool isPEDecl, bool isIgnored) override {
        const std::string name = platform::utf16ToWindows1252(toU16(decl.getName()));
        if (isPEDecl) {
            refuse("parameter entity \"" + name + "\" refused: documents are read without parameter entities");
        }
        if (!decl.isExternal()) {
            if (decl.getValueLen() > entityTextLimit) {
                refuse("entity \"" + name + "\" refused: its " + std::to_string(decl.getValueLen()) +
                       " characters, expanded up to " + std::to_string(entityExpansionLimit) +
                       " times, could give more than the " + std::to_string(platform::maxXmlAttributeChars) +
                       " characters that an attribute or a text may hold");
            }
            const EntityCost cost =
                costOf(std::u16string_view(reinterpret_cast<const char16_t*>(decl.getValue()), decl.getValueLen()));
            if (cost.expansions > entityExpansionLimit) {
                refuse("entity \"" + name + "\" refused: one reference to it takes " + std::to_string(cost.expansions) +
                       " entity expansions, more than the " + std::to_string(entityExpansionLimit) +
                       " that a document may make");
            }
            entityCosts_.emplace(toU16(decl.getName()), cost);
        }
        SAXParser::entityDecl(decl, isPEDecl, isIgnored);
    }

    void startElement(const xc::XMLElementDecl& elemDecl, unsigned int urlId, const XMLCh* elemPrefix,
                      const xc::RefVectorOf<xc::XMLAttr>& attrList, XMLSize_t attrCount, bool isEmpty,
                      bool isRoot) override {
        textRun_ = 0;
        for (XMLSize_t i = 0; i < attrCount; ++i) {
            const xc::XMLAttr* attr = attrList.elementAt(i);
            const XMLSize_t length = xc::XMLString::stringLen(attr->getValue());
            if (length > platform::maxXmlAttributeChars) {
                refuse("attribute \"" + platform::utf16ToWindows1252(toU16(attr->getName())) + "\" of <" +
                       platform::utf16ToWindows1252(toU16(elemDecl.getFullName())) + "> holds " +
                       std::to_string(length) + " characters, more than the limit of " +
                       std::to_string(platform::maxXmlAttributeChars));
            }
        }
        // Refused before it is built: whatever reads the tree may go down it level by level.
        if (levels_ >= platform::maxXmlNesting) {
            refuse("<" + platform::utf16ToWindows1252(toU16(elemDecl.getFullName())) + "> lies deeper than " +
                   std::to_string(platform::maxXmlNesting) + " levels of nested elements, the limit of a document");
        }
        ++levels_;
        XmlTreeNode* element = document_->arena.make<XmlTreeNode>();
        element->kind = XmlNodeKind::element;
        element->name = document_->keepName(viewOf(elemDecl.getFullName()));
        if (attrCount > 0) {
            auto* attributes = document_->arena.makeArray<XmlAttributeView>(attrCount);
            for (XMLSize_t i = 0; i < attrCount; ++i) {
                const xc::XMLAttr* attr = attrList.elementAt(i);
                attributes[i].name = document_->keepName(viewOf(attr->getName()));
                attributes[i].value = document_->arena.copy(viewOf(attr->getValue()));
            }
            // Views of char16_t compare their values, which is the code-unit order.
            std::sort(attributes, attributes + attrCount,
                      [](const XmlAttributeView& a, const XmlAttributeView& b) { return a.name < b.name; });
            element->attributes = attributes;
            element->attributeCount = static_cast<uint32_t>(attrCount);
        }
        if (isRoot && !document_->root) {
            document_->root = element;
            parent_ = element;
        } else if (parent_) {
            append(element);
            parent_ = element;
        }
        current_ = element;
        // The scanner reports no end of an empty element.
        if (isEmpty) {
            endElement(elemDecl, urlId, isRoot, elemPrefix);
        }
    }

    void endElement(const xc::XMLElementDecl&, unsigned int, bool, const XMLCh*) override {
        textRun_ = 0;
        --levels_;
        current_ = parent_;
        parent_ = parent_ ? parent_->parent : nullptr;
    }

    // The library hands a long text over in pieces, which the document joins into one node, as it
    // joins every text that nothing else stands between.
    void docCharacters(const XMLCh* chars, XMLSize_t length, bool cdataSection) override {
        textRun_ += length;
        checkText(textRun_);
        if (!parent_) {
            return;
        }
        const std::u16string_view text(reinterpret_cast<const char16_t*>(chars), length);
        if (!cdataSection && current_ && current_->kind == XmlNodeKind::text && current_->parent == parent_) {
            current_->value = document_->arena.extend(current_->value, text);
            return;
        }
        addLeaf(cdataSection ? XmlNodeKind::cdata : XmlNodeKind::text, cdataSection ? u"#cdata-section" : u"#text",
                document_->arena.copy(text));
    }

    void ignorableWhitespace(const XMLCh* chars, XMLSize_t length, bool cdataSection) override {
        docCharacters(chars, length, cdataSection);
    }

    void docComment(const XMLCh* comment) override {
        textRun_ = 0;
        checkText(xc::XMLString::stringLen(comment));
        if (parent_) {
            addLeaf(XmlNodeKind::comment, u"#comment", document_->arena.copy(viewOf(comment)));
        }
    }

    // Only its place and target are kept: no reader asks for an instruction's data.
    void docPI(const XMLCh* target, const XMLCh*) override {
        textRun_ = 0;
        if (parent_) {
            addLeaf(XmlNodeKind::processingInstruction, document_->keepName(viewOf(target)), {});
        }
    }

    // What an entity expands into stands under a node named by the entity. Outside the document
    // element nothing is kept, so a reference there, and every one inside it, is only counted.
    void startEntityReference(const xc::XMLEntityDecl& entity) override {
        textRun_ = 0;
        if (!parent_) {
            ++skippedReferences_;
            return;
        }
        XmlTreeNode* reference = document_->arena.make<XmlTreeNode>();
        reference->kind = XmlNodeKind::entityReference;
        reference->name = document_->keepName(viewOf(entity.getName()));
        append(reference);
        parent_ = reference;
        current_ = reference;
    }

    void endEntityReference(const xc::XMLEntityDecl&) override {
        textRun_ = 0;
        if (skippedReferences_ > 0) {
            --skippedReferences_;
        } else if (parent_) {
            current_ = parent_;
            parent_ = parent_->parent;
        }
    }

private:
    void append(XmlTreeNode* node) {
        node->parent = parent_;
        node->previous = parent_->lastChild;
        if (parent_->lastChild) {
            parent_->lastChild->next = node;
        } else {
            parent_->firstChild = node;
        }
        parent_->lastChild = node;
    }

    void addLeaf(XmlNodeKind kind, std::u16string_view name, std::u16string_view value) {
        XmlTreeNode* leaf = document_->arena.make<XmlTreeNode>();
        leaf->kind = kind;
        leaf->name = name;
        leaf->value = value;
        append(leaf);
        current_ = leaf;
    }

    // The cost of a replacement text: its own characters, and every reference to an entity
    // declared before, with what that one costs in turn.
    EntityCost costOf(std::u16string_view text) const {
        EntityCost cost{1, 0};
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t amp = text.find(u'&', at);
            const std::size_t semicolon = amp == std::u16string_view::npos ? amp : text.find(u';', amp);
            if (semicolon == std::u16string_view::npos) {
                cost.characters += text.size() - at;
                break;
            }
            cost.characters += amp - at;
            const auto found = entityCosts_.find(std::u16string(text.substr(amp + 1, semicolon - amp - 1)));
            if (found != entityCosts_.end()) {
                cost.expansions += found->second.expansions;
                cost.characters += found->second.characters;
            } else {
                cost.characters += semicolon + 1 - amp;
            }
            at = semicolon + 1;
        }
        return cost;
    }

    void checkText(std::size_t length) {
        if (length > platform::maxXmlTextChars) {
            refuse("a text of more than " + std::to_string(platform::maxXmlTextChars) +
                   " characters, the limit of one text");
        }
    }

    [[noreturn]] void refuse(std::string message) {
        XmlParseError error;
        if (const xc::Locator* place = getScanner().getLocator()) {
            error.file = platform::utf16ToWindows1252(toU16(place->getSystemId()));
            error.line = place->getLineNumber();
            error.column = place->getColumnNumber();
        }
        error.message = std::move(message);
        error.fatal = true;
        throw RefusedInput{std::move(error)};
    }

    xc::HandlerBase unheard_;
    TreeDocument* document_ = nullptr;
    // Where the next node goes (null outside the document element) and the node last made in it.
    XmlTreeNode* parent_ = nullptr;
    XmlTreeNode* current_ = nullptr;
    int skippedReferences_ = 0;
    // The elements open around the scanner's place.
    std::size_t levels_ = 0;
    std::unordered_map<std::u16string, EntityCost> entityCosts_;
    std::size_t textRun_ = 0;
};

// Where the first byte above 127 stands; the size when there is none. A model file is mostly
// ASCII, which is valid UTF-8 whatever follows, so it is passed over eight bytes at a time.
std::size_t firstNonAscii(std::string_view text) {
    constexpr uint64_t highBits = 0x8080808080808080ULL;
    std::size_t at = 0;
    for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if ((word & highBits) != 0) {
            break;
        }
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) {
        ++at;
    }
    return at;
}

// The library decodes UTF-8 a block ahead of the scanner and reports a broken sequence where the
// scanner stands, showing the byte as a character; the text itself tells the place and the byte.
// Nothing when the text is UTF-8 throughout.
std::optional<XmlParseError> invalidUtf8Error(std::string_view text, std::string_view systemId) {
    // Each ASCII byte is a sequence of its own: the decoding may start at the first other byte.
    const std::size_t firstOther = firstNonAscii(text);
    std::optional<std::size_t> bad = platform::firstInvalidUtf8(text.substr(firstOther));
    if (bad) {
        *bad += firstOther;
    }
    if (!bad) {
        return std::nullopt;
    }
    uint64_t line = 1;
    std::size_t lineStart = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (std::size_t i = lineStart; i < *bad; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) {
            ++line;
            lineStart = i + 1;
        }
    }
    // Columns count characters, as the library's do: a continuation byte is no character.
    uint64_t column = 1;
    for (std::size_t i = lineStart; i < *bad; ++i) {
        column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
    }
    const auto byte = static_cast<unsigned char>(text[*bad]);
    return XmlParseError{std::string(systemId), line, column, platform::formatC("invalid UTF-8 byte 0x%02X", byte),
                         true};
}

// Whether the library decodes the text as UTF-8: by its mark, or by a declaration that names UTF-8
// or no encoding at all.
bool readAsUtf8(std::string_view text, const std::optional<XmlTextForm>& form) {
    if (form) {
        return form->encoding == "UTF-8";
    }
    if (!text.starts_with("<?xml")) {
        return true;
    }
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) {
        return true;
    }
    const std::size_t quote = declaration.find_first_of("\"'", key);
    if (quote == std::string_view::npos) {
        return true;
    }
    std::string name(declaration.substr(quote + 1, declaration.find(declaration[quote], quote + 1) - quote - 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name == "UTF-8" || name == "UTF8";
}

// Keeps what the parser reports. The errors it recovers from go to standard error as they come,
// each on a line of its own, as nobody else reports them; the fatal one is the caller's to
// report, once, with the reason why nothing was built.
class TreeErrorReporter : public xc::ErrorHandler {
public:
    void warning(const xc::SAXParseException&) override {}
    void error(const xc::SAXParseException& e) override { record(e, false); }
    void fatalError(const xc::SAXParseException& e) override { record(e, true); }
    void resetErrors() override {}

    std::optional<XmlParseError> fatal;
    std::vector<XmlParseError> errors;

private:
    void record(const xc::SAXParseException& e, bool isFatal) {
        XmlParseError error;
        error.file = platform::utf16ToWindows1252(toU16(e.getSystemId()));
        error.line = e.getLineNumber();
        error.column = e.getColumnNumber();
        error.message = platform::utf16ToWindows1252(toU16(e.getMessage()));
        error.fatal = isFatal;
        if (isFatal) {
            if (!fatal) {
                fatal = error;
            }
        } else {
            std::fputs((error.describe() + "\n").c_str(), stderr);
            errors.push_back(error);
        }
    }
};

} // namespace

// --- XmlTextForm ------------------------------------------------------------------------------

namespace {

struct UnicodeForm {
    std::string_view mark;
    const char* encoding;
    std::size_t unitSize;
    bool bigEndian;
};

// UTF-32LE before UTF-16LE, whose mark begins its own.
constexpr UnicodeForm unicodeForms[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32LE", 4, false},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32BE", 4, true},
    {"\xEF\xBB\xBF", "UTF-8", 1, false},
    {"\xFF\xFE", "UTF-16LE", 2, false},
    {"\xFE\xFF", "UTF-16BE", 2, true},
};

// The code units of `bytes` in the form, one after another; nothing once the bytes run out.
class CodeUnits {
public:
    CodeUnits(std::string_view bytes, const UnicodeForm& form) : bytes_(bytes), form_(form) {}

    std::optional<uint32_t> next() {
        if (bytes_.size() < form_.unitSize) {
            return std::nullopt;
        }
        uint32_t unit = 0;
        for (std::size_t i = 0; i < form_.unitSize; ++i) {
            const std::size_t at = form_.bigEndian ? i : form_.unitSize - 1 - i;
            unit = unit << 8 | static_cast<unsigned char>(bytes_[at]);
        }
        bytes_.remove_prefix(form_.unitSize);
        return unit;
    }

private:
    std::string_view bytes_;
    const UnicodeForm& form_;
};

bool startsWithMarkup(CodeUnits units) {
    for (std::optional<uint32_t> unit = units.next(); unit; unit = units.next()) {
        if (*unit != ' ' && *unit != '\t' && *unit != '\r' && *unit != '\n') {
            return *unit == '<';
        }
    }
    return false;
}

} // namespace

std::optional<XmlTextForm> xmlTextForm(std::string_view bytes) {
    for (const UnicodeForm& form : unicodeForms) {
        if (bytes.starts_with(form.mark) && startsWithMarkup(CodeUnits(bytes.substr(form.mark.size()), form))) {
            return XmlTextForm{form.encoding, true};
        }
    }
    // Without a mark, a '<' and a character of ASCII after it tell the wide forms: no text of
    // bytes starts with a zero byte in either place.
    for (const UnicodeForm& form : unicodeForms) {
        if (form.unitSize == 1) {
            continue;
        }
        CodeUnits units(bytes, form);
        const std::optional<uint32_t> first = units.next();
        const std::optional<uint32_t> second = units.next();
        if (first == uint32_t('<') && second && *second != 0 && *second < 0x80) {
            return XmlTextForm{form.encoding, false};
        }
    }
    return std::nullopt;
}

// --- XmlAttribute --------------------------------------------------------------------------

std::string XmlAttribute::nameNarrow() const {
    return platform::utf16ToWindows1252(name);
}

std::string XmlAttribute::valueNarrow() const {
    return platform::utf16ToWindows1252(value);
}

std::string XmlAttributeView::nameNarrow() const {
    return platform::utf16ToWindows1252(name);
}

std::string XmlAttributeView::valueNarrow() const {
    return platform::utf16ToWindows1252(value);
}

// --- XmlNode ---------------------------------------------------------------------------------

namespace {

// Whether a name in UTF-16 is `wanted`, a name in Windows-1252, without making either over.
bool sameName(std::u16string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) {
        // A byte above 127 may stand for a character outside Latin-1, but for one code unit still.
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(wanted[i]);
        if (byte >= 0x80) {
            return name == widen(wanted);
        }
        if (name[i] != byte) {
            return false;
        }
    }
    return true;
}

} // namespace

bool XmlNode::isElement() const {
    return node_ && node_->kind == XmlNodeKind::element;
}

bool XmlNode::isText() const {
    return node_ && node_->kind == XmlNodeKind::text;
}

std::u16string XmlNode::name() const {
    return node_ ? std::u16string(node_->name) : std::u16string();
}

std::string XmlNode::nameNarrow() const {
    return node_ ? platform::utf16ToWindows1252(node_->name) : std::string();
}

std::vector<XmlNode> XmlNode::children() const {
    std::vector<XmlNode> result;
    if (!node_) {
        return result;
    }
    for (const XmlTreeNode* child = node_->firstChild; child; child = child->next) {
        result.emplace_back(child);
    }
    return result;
}

XmlNode XmlNode::previousSibling() const {
    return node_ ? XmlNode(node_->previous) : XmlNode();
}

XmlNode XmlNode::childByName(std::string_view wanted, int index) const {
    if (!node_) {
        return {};
    }
    int remaining = std::max(index, 0);
    for (const XmlTreeNode* child = node_->firstChild; child; child = child->next) {
        if (sameName(child->name, wanted) && remaining-- == 0) {
            return XmlNode(child);
        }
    }
    return {};
}

std::vector<XmlAttribute> XmlNode::attributes() const {
    std::vector<XmlAttribute> result;
    for (const XmlAttributeView& attribute : attributeViews()) {
        result.push_back({std::u16string(attribute.name), std::u16string(attribute.value)});
    }
    return result;
}

std::vector<XmlAttributeView> XmlNode::attributeViews() const {
    if (!isElement()) {
        return {};
    }
    return {node_->attributes, node_->attributes + node_->attributeCount};
}

std::optional<std::u16string_view> XmlNode::attributeView(std::string_view name) const {
    if (!isElement()) {
        return std::nullopt;
    }
    for (uint32_t i = 0; i < node_->attributeCount; ++i) {
        if (sameName(node_->attributes[i].name, name)) {
            return node_->attributes[i].value;
        }
    }
    return std::nullopt;
}

std::optional<std::u16string> XmlNode::attribute(std::string_view name) const {
    const std::optional<std::u16string_view> value = attributeView(name);
    if (!value) {
        return std::nullopt;
    }
    return std::u16string(*value);
}

std::string XmlNode::attributeNarrow(std::string_view name) const {
    return platform::utf16ToWindows1252(attributeView(name).value_or(u""));
}

std::u16string XmlNode::text() const {
    if (!node_) {
        return {};
    }
    switch (node_->kind) {
    case XmlNodeKind::text:
    case XmlNodeKind::cdata:
    case XmlNodeKind::comment:
        return std::u16string(node_->value);
    default:
        return {};
    }
}

std::string XmlNode::textNarrow() const {
    return platform::utf16ToWindows1252(text());
}

// --- XmlParseError ---------------------------------------------------------------------------

std::string XmlParseError::describe() const {
    return std::string(fatal ? "Fatal Error" : "Error") + " at file \"" + file + "\", line " + std::to_string(line) +
           ", column " + std::to_string(column) + "\n   Message: " + message;
}

// --- XmlParser -------------------------------------------------------------------------------

struct XmlParser::Impl {
    Impl() {
        acquirePlatform();
        parser = std::make_unique<BoundedTreeParser>();
        parser->setValidationScheme(xc::SAXParser::Val_Never);
        parser->setDoNamespaces(false);
        parser->setDoSchema(false);
        parser->setLoadExternalDTD(false);
        parser->setDisableDefaultEntityResolution(true);
        parser->setXMLEntityResolver(&resolver);
        security.setEntityExpansionLimit(entityExpansionLimit);
        parser->setSecurityManager(&security);
    }
    ~Impl() {
        // Everything of the library must go before its platform ends.
        releaseDocuments();
        parser.reset();
        releasePlatform();
    }

    void releaseDocuments() { documents.clear(); }

    RefusingEntityResolver resolver;
    xc::SecurityManager security;
    std::unique_ptr<BoundedTreeParser> parser;
    std::vector<std::unique_ptr<TreeDocument>> documents;
};

XmlParser::XmlParser() : impl_(std::make_unique<Impl>()) {}

XmlParser::~XmlParser() = default;

void XmlParser::releaseDocuments() {
    impl_->releaseDocuments();
}

XmlParser::Result XmlParser::parse(std::string_view text, std::string_view systemId) {
    Result result;
    TreeErrorReporter reporter;
    auto document = std::make_unique<TreeDocument>();
    impl_->parser->setErrorHandler(&reporter);
    const std::u16string id = platform::windows1252ToUtf16(systemId);
    try {
        xc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), id.c_str());
        // A model file may be large: the library reads the caller's text where it is.
        source.setCopyBufToStream(false);
        const std::optional<XmlTextForm> form = xmlTextForm(text);
        if (form && form->marked && !form->encoding.starts_with("UTF-32")) {
            // Editors that save a file as Unicode keep its declaration as it was: the mark counts.
            const std::u16string encoding = widen(form->encoding);
            source.setEncoding(encoding.c_str());
        }
        // Checked before the parse: the library would meet the byte a block ahead of its place.
        if (readAsUtf8(text, form)) {
            reporter.fatal = invalidUtf8Error(text, systemId);
        }
        if (!reporter.fatal) {
            impl_->parser->begin(*document);
            impl_->parser->parse(source);
        }
    } catch (const xc::XMLException& e) {
        // The scanner reports such an exception through the error handler, with its place in the
        // document, before it passes it on; the exception itself knows only the library's own
        // source line, which says nothing about the document.
        if (!reporter.fatal) {
            reporter.fatal =
                XmlParseError{std::string(systemId), 0, 0, platform::utf16ToWindows1252(toU16(e.getMessage())), true};
        }
    } catch (const RefusedInput& refused) {
        if (!reporter.fatal) {
            reporter.fatal = refused.error;
        }
    }
    impl_->parser->setErrorHandler(nullptr);

    result.fatalError = reporter.fatal;
    result.errors = std::move(reporter.errors);
    if (!result.fatalError && document->root) {
        result.root = XmlNode(document->root);
        impl_->documents.push_back(std::move(document));
    }
    return result;
}
