#pragma once

// The documentation output of the elements and views written by the display library's HTML
// writer: the element rows go to its element table (html_writeass), the surfaces' picture menu to
// its menu page (writeVisMenuAll).

#include "lumeno/export/DocOutput.h"

class PagoraElementTable : public HtmlElementTable {
public:
    void writeass(std::u16string_view text) override;
};

class PagoraVisMenu : public HtmlVisMenu {
public:
    void writeVisMenuAll(std::u16string_view text) override;
};

// While it lives, `output` writes through the HTML writer; its end gives back what was bound
// before, so an export that ends early leaves no table of its own behind.
class HtmlWriterOutput {
public:
    explicit HtmlWriterOutput(DocOutput& output);
    ~HtmlWriterOutput();
    HtmlWriterOutput(const HtmlWriterOutput&) = delete;
    HtmlWriterOutput& operator=(const HtmlWriterOutput&) = delete;

private:
    DocOutput& output_;
    HtmlElementTable* previousTable_;
    HtmlVisMenu* previousMenu_;
    PagoraElementTable table_;
    PagoraVisMenu menu_;
};
