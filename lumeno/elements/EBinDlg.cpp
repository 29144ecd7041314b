#include "lumeno/elements/EBinDlg.h"

#include <string_view>

namespace {

void replaceAll(std::u16string& text, std::u16string_view written) {
    for (std::size_t at = text.find(written); at != std::u16string::npos; at = text.find(written, at + 1)) {
        text.replace(at, written.size(), 1, u' ');
    }
}

} // namespace

void replaceEscapedLineBreaks(std::u16string& text) {
    replaceAll(text, u"\\r\\n");
    replaceAll(text, u"\\r");
    replaceAll(text, u"\\n");
}
