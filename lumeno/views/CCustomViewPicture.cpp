#include "lumeno/views/CCustomView.h"

#include "lumeno/model/SurfacePicture.h"

void CCustomView::saveWindow(const char* name, std::u16string& html) {
    if (!modul_ || !name) {
        return;
    }
    if (std::optional<std::u16string> text =
            saveSurfacePicture(*modul_, number_, type_, name, surfacePictureFolder())) {
        html = std::move(*text);
    }
}
