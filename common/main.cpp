#include "fundel/Fundel.h"

#include <cstdio>

int main(int argc, char** argv) {
    FDinit(argc, argv);
    FDaddToLogFile("Common gestartet\r\n");
    std::printf("Common: project folder %s\n", FDgetProjectFolder().c_str());
    std::printf("Common: log file %s\n", FDgetLogFilePath().c_str());
    FDCloseQuellanFile();
    return 0;
}
