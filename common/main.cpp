#include "fundel/Fundel.h"

#include <cstdio>

int main(int argc, char** argv) {
    FDinit(argc, argv);
    FDaddToLogFile("Common gestartet\r\n");
    std::printf("Common: project folder %s\n", FDgetProjectFolder().c_str());
    FDCloseQuellanFile();
    return 0;
}
