/*
 * Connects the documentation interfaces to the C-style functions of the HTML writer, converting
 * each text to the form that the function takes: terminated, and wide where needed.
 * HtmlWriterOutput binds its own table and menu into a DocOutput for its lifetime, so code that
 * writes through DocOutput reaches the writer without knowing it.
 */
#include "lumeno/export/HtmlWriterOutput.h"

#include "interfaces/PagoraHtml.h"
#include "lumeno/run/ModelTexts.h"
#include "pagora/Pagora.h"

#include <algorithm>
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

void PagoraActivityDocWriter::writeModulePage(std::string_view text) {
    html_write(string2wstring(text));
}

void PagoraActivityDocWriter::writeElementTable(std::string_view text) {
    const std::u16string wide = string2wstring(text);
    html_writeass(wide.c_str());
}

platform::Dc* PagoraActivityDocWriter::diagramPicture() {
    return get_smdoku();
}

bool PagoraActivityDocWriter::savePicture(std::string_view name, int16_t width, int16_t height) {
    return save_smdoku(std::string(name).c_str(), width, height);
}

void PagoraActivityDocWriter::insertPicture(std::string_view name, int16_t width, int16_t height) {
    html_jpg2Modul(std::string(name).c_str(), width, height);
}

void PagoraActivityDocWriter::tableTitle(std::string_view title) {
    html_smTableTitle(std::string(title).c_str());
}

// A plain cast would turn 40000 rows into -25536; the clamp makes it 32767, and a negative count
// 0.
void PagoraActivityDocWriter::tableSection(std::string_view name, int rows) {
    // The writer spans at most what its row count holds.
    const int16_t spanned = static_cast<int16_t>(std::clamp(rows, 0, 0x7FFF));
    html_smTableSection(std::string(name).c_str(), spanned);
}

void PagoraActivityDocWriter::tableEntry(std::string_view key, std::string_view text) {
    html_smTableEntry(std::string(key).c_str(), std::string(text).c_str());
}

void PagoraActivityDocWriter::tableEnd() {
    html_smTableEnde();
}

// The previous bindings are read before the body overwrites them. The output must outlive this
// object, which writes to it again at its end.
HtmlWriterOutput::HtmlWriterOutput(DocOutput& output)
    : output_(output), previousTable_(output.htmlTable), previousMenu_(output.visMenu) {
    output_.htmlTable = &table_;
    output_.visMenu = &menu_;
}

// Members die after this body, so the output lets go of the table and menu while they still exist.
// Nested bindings have to end in reverse order for the outer one to come back.
HtmlWriterOutput::~HtmlWriterOutput() {
    output_.htmlTable = previousTable_;
    output_.visMenu = previousMenu_;
}
