#include "lumeno/views/CCustomView.h"

#include "interfaces/PagoraHtml.h"
#include "lumeno/model/SurfacePicture.h"

void CCustomView::saveWindow(const char* name, std::u16string& html) {
    if (!modul_ || !name) {
        return;
    }
    if (std::optional<std::u16string> text =
            saveSurfacePicture(*modul_, number_, type_, name, surfacePictureFolder())) {
        // The documentation set keeps track of its pictures: a later set removes this one when it
        // does not write it again.
        html_fileWritten(docfolder::doc, ("jpg/" + std::string(name) + "png").c_str());
        html = std::move(*text);
    }
}
