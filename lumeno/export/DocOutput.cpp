#include "lumeno/export/DocOutput.h"

#include "lumeno/plugin/RunBinding.h"
#include "platform/Codec.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <string>

DocOutput& docOutput() {
    return RunBinding<DocOutput>::current();
}

void writeElementTableText(std::u16string_view text) {
    if (HtmlElementTable* table = docOutput().htmlTable) {
        table->writeass(text);
    }
}

XERCES_CPP_NAMESPACE::DOMElement* XmlExport::createElement(std::string_view tag) {
    const std::u16string name = platform::windows1252ToUtf16(tag);
    return document_->createElement(name.c_str());
}

void XmlExport::setAttribute(XERCES_CPP_NAMESPACE::DOMElement* node, std::string_view name, std::string_view value) {
    setAttribute(node, name, platform::windows1252ToUtf16(value));
}

void XmlExport::setAttribute(XERCES_CPP_NAMESPACE::DOMElement* node, std::string_view name, std::u16string_view value) {
    const std::u16string attribute = platform::windows1252ToUtf16(name);
    const std::u16string text(value);
    node->setAttribute(attribute.c_str(), text.c_str());
}
