#include "fundel/Fundel.h"
#include "interfaces/PlugIn.h"

#include <cstdio>

int main(int argc, char** argv) {
    // The basic functions' run comes first and goes last: everything after it logs.
    const FundelRun fundel;
    FDinit(argc, argv);
    FDaddToLogFile("Common gestartet\r\n");
    if (piStartLibrary() != 0) {
        std::fprintf(stderr, "Common: the plug-in library did not start\n");
        return 1;
    }
    std::printf("Common: project folder %s\n", FDgetProjectFolder().c_str());
    std::printf("Common: log file %s\n", FDgetLogFilePath().c_str());
    piStopLibrary();
    FDCloseQuellanFile();
    return 0;
}
