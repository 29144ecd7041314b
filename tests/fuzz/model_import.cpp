// The model file as it lies in the project folder, plain or enciphered: read, deciphered, parsed
// and walked into the run's settings by the import, as a project's start does.

#include "FuzzTarget.h"

#include "lumeno/import/ImportXml.h"
#include "lumeno/import/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::keepXmlLibraryReady();
    fuzz::FuzzRun run;
    fuzz::writeFile(fuzz::projectFolder() / "modul.xml", fuzz::bytesOf(data, size));
    importModelXml();
    return 0;
}
