// The model file as it lies in the project folder, plain or enciphered: read, deciphered, parsed
// and walked into the run's settings by the import, as a project's start does.

#include "FuzzTarget.h"

#include "lumeno/run/FatalError.h"
#include "lumeno/import/ImportXml.h"
#include "lumeno/import/XmlDocument.h"
#include "support/TestHost.h"

namespace {

// Ends the import where the run would end the process, so that a model the run refuses at once
// (a module that contains itself) ends this input and not the fuzzer.
struct RunEnded {};

struct EndingHost : TestHost {
    void requestQuit(int /*exitCode*/) override { throw RunEnded{}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::keepXmlLibraryReady();
    fuzz::FuzzRun run;
    const EndingHost host;
    fuzz::writeFile(fuzz::projectFolder() / "modul.xml", fuzz::bytesOf(data, size));
    importModelXml();
    return 0;
}
