#pragma once

// The documentation output of the elements and views written by the display library's HTML
// writer: the element rows go to its element table (html_writeass), the surfaces' picture menu to
// its menu page (writeVisMenuAll), the activity sections to the module page, its state tables and
// the library's state-machine documentation picture.

#include "lumeno/export/ActivityDocOutput.h"
#include "lumeno/export/DocOutput.h"

class PagoraElementTable : public HtmlElementTable {
public:
    void writeass(std::u16string_view text) override;
};

class PagoraVisMenu : public HtmlVisMenu {
public:
    void writeVisMenuAll(std::u16string_view text) override;
};

class PagoraActivityDocWriter : public ActivityDocWriter {
public:
    void writeModulePage(std::string_view text) override;
    void writeElementTable(std::string_view text) override;
    platform::Dc* diagramPicture() override;
    bool savePicture(std::string_view name, int16_t width, int16_t height) override;
    void insertPicture(std::string_view name, int16_t width, int16_t height) override;
    void tableTitle(std::string_view title) override;
    void tableSection(std::string_view name, int rows) override;
    void tableEntry(std::string_view key, std::string_view text) override;
    void tableEnd() override;
};

// While it lives, `output` writes through the HTML writer; its end gives back what was bound
// before, so an export that ends early leaves no table of its own behind.
class HtmlWriterOutput {
public:
    explicit HtmlWriterOutput(DocOutput& output);
    ~HtmlWriterOutput();
    // The activity sections' side of the writer, for as long as this output lives.
    ActivityDocWriter& activityWriter() { return activities_; }
    HtmlWriterOutput(const HtmlWriterOutput&) = delete;
    HtmlWriterOutput& operator=(const HtmlWriterOutput&) = delete;

private:
    DocOutput& output_;
    HtmlElementTable* previousTable_;
    HtmlVisMenu* previousMenu_;
    PagoraElementTable table_;
    PagoraVisMenu menu_;
    PagoraActivityDocWriter activities_;
};
