#include "lumeno/model/Modul.h"

#include "lumeno/codegen/JavaExport.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/JavaObjectList.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"

bool Modul::runJavaExport(JavaExport* exporter) {
    int32_t exported = 0;
    VisObj* first = exporter ? findFirstVisObj(Surface::SURFACE_VIS, "0") : nullptr;
    for (VisObj* object = first; object; object = object->getNext()) {
        ++exported;
    }
    // Each object writes only its own entries: the chain is walked there. The main surface's list
    // is the one the files name as the surface's last object.
    if (first) {
        exporter->setObjectChain(emitJavaObjectList(*exporter, first));
    }
    errHandler().send(ErrHandler::Severity::Log, exported > 0 ? "Java-Export finished\r\n" : "Java-Export failed\r\n");
    return exported > 0;
}
