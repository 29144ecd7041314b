/*
 * Implements the page side of the documentation export as thin calls into the HTML writer's
 * functions. The open module page and element page are state of that library, not of this class,
 * so the caller has to keep the order: create the set, open a page, write, close it, and finish
 * last.
 */
#include "lumeno/export/PagoraDocPageWriter.h"

#include "interfaces/PagoraHtml.h"
#include "pagora/Pagora.h"

#include <string>

void PagoraDocPageWriter::exportHtml(int16_t mode) {
    html_ExportHtml(mode);
}

void PagoraDocPageWriter::setDocumentationType(int16_t type) {
    html_setDokumentationstyp(type);
}

void PagoraDocPageWriter::write(std::u16string_view text) {
    html_write(std::u16string(text));
}

void PagoraDocPageWriter::writeass(std::u16string_view text) {
    const std::u16string terminated(text);
    html_writeass(terminated.c_str());
}

bool PagoraDocPageWriter::openModul(const std::string& file, const std::u16string& title, const std::u16string& info,
                                    const std::u16string& summary) {
    // The library answers 0 for success, the reverse of the bool that callers test.
    return html_openModul(file.c_str(), title, info, summary) == 0;
}

void PagoraDocPageWriter::closeModul() {
    html_closeModul();
}

void PagoraDocPageWriter::addContentsEntry(const std::u16string& target, const std::u16string& text) {
    // The library function takes pointers to modifiable strings, so it gets copies and the
    // caller's texts stay untouched.
    std::u16string targetCopy = target;
    std::u16string textCopy = text;
    html_AssToInhalt(&targetCopy, &textCopy);
}

void PagoraDocPageWriter::openElementPage(const std::string& file) {
    html_openass(file.c_str());
}

void PagoraDocPageWriter::closeElementPage() {
    html_closeass();
}

void PagoraDocPageWriter::writeCollectedTexts() {
    html_writepar();
}

int32_t PagoraDocPageWriter::finish() {
    return html_delete();
}

void PagoraDocPageWriter::makePictures(int16_t width, int16_t height) {
    // One size serves both the state-machine and the signal pictures.
    make_smdoku(nullptr, width, height);
    make_signaldoku(nullptr, width, height);
}

platform::Dc* PagoraDocPageWriter::signalPicture() {
    return get_signaldoku();
}

bool PagoraDocPageWriter::saveSignalPicture(std::string_view name, int16_t width, int16_t height) {
    return save_signaldoku(std::string(name).c_str(), width, height);
}

// The leading :: reaches the library's function of the same name; without it the method would call
// itself without end.
void PagoraDocPageWriter::beginSubstate() {
    ::beginSubstate();
}

void PagoraDocPageWriter::endSubstate() {
    ::endSubstate();
}

void PagoraDocPageWriter::writeSimulatedDisplay(int32_t language) {
    // A run without the simulation library's function writes nothing here, so a caller need not
    // ask hasSimulatedDisplay() first.
    if (simulatedDisplay_) {
        simulatedDisplay_(language);
    }
}
