#include "lumeno/export/HtmlWriterOutput.h"

#include "interfaces/PagoraHtml.h"

#include <string>

void PagoraElementTable::writeass(std::u16string_view text) {
    // The writer takes a terminated text.
    const std::u16string terminated(text);
    html_writeass(terminated.c_str());
}

void PagoraVisMenu::writeVisMenuAll(std::u16string_view text) {
    const std::u16string terminated(text);
    ::writeVisMenuAll(terminated.c_str());
}

HtmlWriterOutput::HtmlWriterOutput(DocOutput& output)
    : output_(output), previousTable_(output.htmlTable), previousMenu_(output.visMenu) {
    output_.htmlTable = &table_;
    output_.visMenu = &menu_;
}

HtmlWriterOutput::~HtmlWriterOutput() {
    output_.htmlTable = previousTable_;
    output_.visMenu = previousMenu_;
}
