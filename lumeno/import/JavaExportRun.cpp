#include "lumeno/import/JavaExportRun.h"

#include "lumeno/codegen/JavaExportFiles.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"

void runJavaExport() {
    Modul* root = runModel().root.get();
    if (!root) {
        return;
    }
    // The files are written when the exporter goes, whether or not the surface had objects.
    JavaExportFiles exporter;
    root->runJavaExport(&exporter);
}
