#include "lumeno/model/Modul.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"

bool Modul::runJavaExport(JavaExport* exporter) {
    int32_t exported = 0;
    // Each object writes only its own entries: the chain is walked here.
    for (VisObj* object = findFirstVisObj(Surface::SURFACE_VIS, "0"); object && exporter;
         object = object->getNext()) {
        object->emitJava(exporter);
        ++exported;
    }
    errHandler().send(ErrHandler::Severity::Log, exported > 0 ? "Java-Export finished\r\n" : "Java-Export failed\r\n");
    return exported > 0;
}
