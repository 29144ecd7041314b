#pragma once

// What the HTML documentation export writes its pages through: the display library's writer in a
// run, a recording fake in the tests. The activity side (module-page texts, the diagram picture
// and the node tables) is shared with the activity sections.

#include "lumeno/export/ActivityDocOutput.h"

#include <cstdint>
#include <string>
#include <string_view>

class DocPageWriter : public ActivityDocWriter {
public:
    // Creates the writer's documentation set; mode 1 the full export, 0 the quick one.
    virtual void exportHtml(int16_t mode) = 0;
    virtual void setDocumentationType(int16_t type) = 0;
    // Text into the open module page, or into the main page while none is open.
    virtual void write(std::u16string_view text) = 0;
    // Text into the open element-table page or module page.
    virtual void writeass(std::u16string_view text) = 0;
    // Opens a module page (a plain file name); false when it could not be opened.
    virtual bool openModul(const std::string& file, const std::u16string& title, const std::u16string& info,
                           const std::u16string& summary) = 0;
    virtual void closeModul() = 0;
    // A contents entry of the main page.
    virtual void addContentsEntry(const std::u16string& target, const std::u16string& text) = 0;
    virtual void openElementPage(const std::string& file) = 0;
    virtual void closeElementPage() = 0;
    virtual void writeCollectedTexts() = 0;
    // Ends the set; the number of its files that failed.
    virtual int32_t finish() = 0;
    // The state-machine and signal pictures, width x height pixels each; a picture that exists
    // stays as it is.
    virtual void makePictures(int16_t width, int16_t height) = 0;
    // The signal picture's context; null while there is none.
    virtual platform::Dc* signalPicture() = 0;
    virtual bool saveSignalPicture(std::string_view name, int16_t width, int16_t height) = 0;
    virtual void beginSubstate() = 0;
    virtual void endSubstate() = 0;
    // The simulated display's share of the documentation, when the simulation library gives one.
    virtual bool hasSimulatedDisplay() = 0;
    virtual void writeSimulatedDisplay(int32_t language) = 0;
};
