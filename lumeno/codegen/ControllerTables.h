#pragma once

// The IO tables of a controller target as its final step writes them: the nine tables of
// project.tio, the eight groups of IO defines and the inversion masks and timer counts of
// project.io.

#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/codegen/EmbDatabaseList.h"
#include "lumeno/codegen/IoTables.h"

#include <cstdint>
#include <string>

// tab_e_dip, tab_e_di, tab_e_ai, tab_e_ao, tab_e_dop, tab_e_do, tab_e_cnt, tab_e_tim and the gamma
// table, each closed; a table without rows gets a row of zeros, as C allows no empty array.
std::string ioTablesText(const IoTables& tables);

// The IO defines in groups DIP, DI, AI, AO, DOP, DO, CNT, TIM, each under its comment.
std::string ioDefineGroupsText(const IoTables& tables);

// The rates that project.io passes to the controller's tasks.
struct TaskRates {
    int32_t permanent = 10;
    int32_t inter = 100;
};

// INV_MASK_DI1 to 10 and INV_MASK_DO1 to 10, the timer counts and the task rates. The masks have ten
// bytes each: an inverted channel in any other byte is reported and left out.
std::string inversionMaskText(const IoTables& tables, int32_t hundredthTimers, TaskRates rates);

// The row counts of the IO tables as defines for project.io, behind its guard.
std::string ioCountDefinesText(const IoTables& tables);
// The constants of project.tio that take those counts.
std::string ioCountConstantsText();

// What the embedded HMI's memory is sized by: the screens (the largest display number + 1, 0
// without displays), the most objects on a surface, bar fields and menu items, and the bytes of
// the longest target text with its end.
struct HmiRamSizes {
    int32_t screens = 0;
    int32_t objects = 0;
    int32_t barFields = 0;
    int32_t menuItems = 0;
    int32_t textBytes = 1;
};

// The remanent data's functions as module.c takes them: saveNonval, followed by the remanent
// memory, the system memory of the simulation and the embedded HMI's memory (in data segments
// when they are given), and restoreNonval.
struct RemanentFunctions {
    std::string save;
    std::string restore;
};
RemanentFunctions remanentFunctionsText(const IoTables& tables, const HmiRamSizes& sizes, DataSegmenter* idata,
                                        DataSegmenter* udata);

// InitSemaphore and PermSemaphore, closed.
std::string semaphoreFunctionsText(const IoTables& tables);

// The table DatenbankElemente of the embedded databases' rows, ended by a NULL row, for source.c;
// empty without rows.
std::string databaseElementsText(const EmbDatabaseList& lists, DataSegmenter* idata);
