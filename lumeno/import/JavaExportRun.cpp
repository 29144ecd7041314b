#include "lumeno/import/JavaExportRun.h"

#include "lumeno/codegen/JavaExportFiles.h"
#include "lumeno/codegen/StructLstTarget.h"
#include "lumeno/import/StructListWriter.h"
#include "lumeno/model/Modul.h"
#include "lumeno/run/RunModel.h"

void runJavaExport() {
    Modul* root = runModel().root.get();
    if (!root) {
        return;
    }
    // The elements' rows name their values' places as struct.lst lists them. The project's
    // struct.lst itself stays as the controller export wrote it: this run lays out no images, so
    // its offsets would all be 0 and its head records missing.
    StructLstTargets noTargets;
    StructListWriter(noTargets).listText(root);
    // The files are written when the exporter goes, whether or not the surface had objects.
    JavaExportFiles exporter;
    root->runJavaExport(&exporter);
}
