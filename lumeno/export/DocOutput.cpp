#include "lumeno/export/DocOutput.h"

#include "lumeno/plugin/RunBinding.h"
#include "platform/Codec.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <string>

DocOutput& docOutput() {
    return RunBinding<DocOutput>::current();
}

std::string diagramPictureName(std::string_view definition, std::string_view diagram) {
    std::string base = std::string(definition) + "_" + std::string(diagram);
    for (char& c : base) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!plain) {
            c = '_';
        }
    }
    const auto lower = [](std::string text) {
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return text;
    };
    std::set<std::string>& taken = docOutput().diagramPictureNames;
    std::string name = base;
    for (int n = 2; !taken.insert(lower(name)).second; ++n) {
        name = base + "_" + std::to_string(n);
    }
    return name;
}

void writeElementTableText(std::u16string_view text) {
    if (HtmlElementTable* table = docOutput().htmlTable) {
        table->writeass(text);
    }
}
