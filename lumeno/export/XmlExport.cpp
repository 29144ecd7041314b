/*
 * Owns a Xerces document with the root SDL, offers the calls that fill it, and writes it to a
 * file. The constructor starts the library and creates the document; a failure there leaves the
 * document null instead of throwing a Xerces exception. Tags, attribute names and 8-bit values are
 * read as Windows-1252 and handed to Xerces as terminated UTF-16.
 */
#include "lumeno/export/XmlExport.h"

#include "fundel/Fundel.h"
#include "lumeno/run/RunTimeLog.h"
#include "platform/Codec.h"

#include <xercesc/dom/DOMCDATASection.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

#include <string>

namespace xc = XERCES_CPP_NAMESPACE;

XmlExport::XmlExport() {
    try {
        xc::XMLPlatformUtils::Initialize();
        // Set only once Initialize has succeeded, because Xerces counts these calls and each
        // Terminate must match one that took effect.
        platformTaken_ = true;
        static const XMLCh core[] = u"Core";
        xc::DOMImplementation* implementation = xc::DOMImplementationRegistry::getDOMImplementation(core);
        if (implementation) {
            document_ = implementation->createDocument(nullptr, u"SDL", nullptr);
            ownsDocument_ = true;
        }
    } catch (const xc::XMLException&) {
        // Without the library there is no document; the export reports that it wrote nothing.
        document_ = nullptr;
    } catch (const xc::DOMException&) {
        document_ = nullptr;
    }
}

XmlExport::~XmlExport() {
    // The document has to go before Terminate, which may tear down the memory management it was
    // allocated from.
    if (ownsDocument_ && document_) {
        document_->release();
    }
    if (platformTaken_) {
        xc::XMLPlatformUtils::Terminate();
    }
}

xc::DOMElement* XmlExport::root() const {
    return document_ ? document_->getDocumentElement() : nullptr;
}

// Needs a document. The new element belongs to it at once but is not part of the tree until it is
// appended, so a caller must not delete it.
xc::DOMElement* XmlExport::createElement(std::string_view tag) {
    const std::u16string name = platform::windows1252ToUtf16(tag);
    return document_->createElement(name.c_str());
}

xc::DOMElement* XmlExport::appendElement(xc::DOMElement* parent, std::string_view tag) {
    xc::DOMElement* element = createElement(tag);
    parent->appendChild(element);
    return element;
}

void XmlExport::appendCData(xc::DOMElement* parent, std::u16string_view text) {
    const std::u16string content(text);
    parent->appendChild(document_->createCDATASection(content.c_str()));
}

// Widens the value and passes it to the UTF-16 overload, so both take the same path.
void XmlExport::setAttribute(xc::DOMElement* node, std::string_view name, std::string_view value) {
    setAttribute(node, name, platform::windows1252ToUtf16(value));
}

void XmlExport::setAttribute(xc::DOMElement* node, std::string_view name, std::u16string_view value) {
    const std::u16string attribute = platform::windows1252ToUtf16(name);
    const std::u16string text(value);
    // Setting a name again replaces its earlier value.
    node->setAttribute(attribute.c_str(), text.c_str());
}

int XmlExport::writeFile(const std::filesystem::path& path, XmlEncoding encoding) const {
    const SerialisedXml text = document_ ? serialiseXml(*document_, encoding) : SerialisedXml{};
    // Written whole or not at all: a reader never meets half a document.
    if (!document_ || !FDwriteOutputFileAt(path, text.bytes)) {
        FDaddToLogFile("XML-Export: konnte File ");
        FDaddToLogFile(path.string());
        FDaddToLogFile("nicht \xF6"
                       "ffnen\r\n");
        return -1;
    }
    printLaufzeit("xml-export file ge\xF6"
                  "ffnet");
    // Dropped control characters do not make the export fail: the file is written, the log names
    // their number, and the answer is still 0.
    if (text.droppedControls > 0) {
        FDaddToLogFile("XML-Export: " + std::to_string(text.droppedControls) + " Steuerzeichen in " + path.string() +
                       " nicht exportiert\r\n");
    }
    printLaufzeit("xml-export in file geschrieben");
    printLaufzeit("xml-export file geschlossen");
    return 0;
}
