/*
 * Finds the current run's documentation targets and passes element texts on to the element table
 * when one is bound.
 */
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
