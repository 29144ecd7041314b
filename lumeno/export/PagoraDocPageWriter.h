/*
 * Joins three sources behind the one page interface that the documentation export uses. The
 * activity calls are forwarded to a PagoraActivityDocWriter member, the page calls go directly to
 * the HTML writer's functions, and the simulated display comes through a function pointer given at
 * construction. The object keeps no page state of its own.
 */
#pragma once

// The documentation pages written by the display library's HTML writer, and the simulated display's
// share by the simulation library's entry point when the run has bound it.

#include "lumeno/export/DocPageWriter.h"
#include "lumeno/export/HtmlWriterOutput.h"

#include "interfaces/SimDll.h"

// The activity writer is a member and not a second base: it derives from ActivityDocWriter just as
// DocPageWriter does, and inheriting both would give two copies of that base. The picture names
// are therefore recorded in this object's own diagramPictureNames, which diagramPictureName
// reaches through the interface, while the set inside activities_ stays empty.
class PagoraDocPageWriter final : public DocPageWriter {
public:
    // `simulatedDisplay` may be null.
    explicit PagoraDocPageWriter(SimHtmlFn simulatedDisplay) : simulatedDisplay_(simulatedDisplay) {}

    void writeModulePage(std::string_view text) override { activities_.writeModulePage(text); }
    void writeElementTable(std::string_view text) override { activities_.writeElementTable(text); }
    platform::Dc* diagramPicture() override { return activities_.diagramPicture(); }
    bool savePicture(std::string_view name, int16_t width, int16_t height) override {
        return activities_.savePicture(name, width, height);
    }
    void insertPicture(std::string_view name, int16_t width, int16_t height) override {
        activities_.insertPicture(name, width, height);
    }
    void tableTitle(std::string_view title) override { activities_.tableTitle(title); }
    void tableSection(std::string_view name, int rows) override { activities_.tableSection(name, rows); }
    void tableEntry(std::string_view key, std::string_view text) override { activities_.tableEntry(key, text); }
    void tableEnd() override { activities_.tableEnd(); }

    void exportHtml(int16_t mode) override;
    void setDocumentationType(int16_t type) override;
    void write(std::u16string_view text) override;
    void writeass(std::u16string_view text) override;
    bool openModul(const std::string& file, const std::u16string& title, const std::u16string& info,
                   const std::u16string& summary) override;
    void closeModul() override;
    void addContentsEntry(const std::u16string& target, const std::u16string& text) override;
    void openElementPage(const std::string& file) override;
    void closeElementPage() override;
    void writeCollectedTexts() override;
    int32_t finish() override;
    void makePictures(int16_t width, int16_t height) override;
    platform::Dc* signalPicture() override;
    bool saveSignalPicture(std::string_view name, int16_t width, int16_t height) override;
    void beginSubstate() override;
    void endSubstate() override;
    bool hasSimulatedDisplay() override { return simulatedDisplay_ != nullptr; }
    void writeSimulatedDisplay(int32_t language) override;

private:
    PagoraActivityDocWriter activities_;
    // Fixed at construction; null means that the documentation has no simulated display.
    SimHtmlFn simulatedDisplay_;
};
