// The IO tables of project.tio and the IO defines, inversion masks and timer counts of project.io.

#include "lumeno/codegen/ControllerTables.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/LanguageSettings.h"
#include "lumeno/plugin/LanguageTexts.h"
#include "lumeno/plugin/Languages.h"
#include "support/PlugInRunTest.h"
#include "support/TargetFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Pins the generated C to the exact byte, tabs and CRLF included, so a change of layout shows up
// here. Most tests fill an IoTables directly with rows, defines, counts and add calls, then pass
// it to a free text function and compare the string. The add calls depend on state: a table's
// count is the index of the element being added, and remanent values share one running offset. The
// tables return their restore, save and semaphore functions still open, and the text functions
// append the closing brace. The last tests work through a CodeWriter on target files, which are
// read only once the writer is destroyed.
class ControllerTables : public RunTest {};

// The filler row is needed because these arrays take their length from the initialiser, and
// standard C has no arrays of length zero. The zeros match each table's row: four in most tables,
// five for the timer. The gamma table differs, with an empty brace pair as its row and an #ifdef
// around the whole table.
TEST_F(ControllerTables, TablesWithoutRowsGetARowOfZerosUnderTheirHeads) {
    const IoTables tables;
    EXPECT_EQ(ioTablesText(tables), "\r\n// Digital port inputs\r\nIO_const E_DIP\tQL_MIO\ttab_e_dip[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Digital inputs\r\nIO_const E_DI\tQL_MIO\ttab_e_di[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Analog inputs\r\nE_AI\tQL_MIO\ttab_e_ai[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Analog outputs\r\nE_AO\tQL_MIO\ttab_e_ao[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Digital port inputs\r\nIO_const E_DOP\tQL_MIO\ttab_e_dop[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Digital outputs\r\nIO_const E_DO\tQL_MIO\ttab_e_do[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Counter\r\nE_CNT\tQL_MIO\ttab_e_cnt[] = {\r\n"
                                    "\t{0,0,0,0}\r\n\t};\r\n"
                                    "\r\n// Timer\r\nE_TIM\tQL_MIO\ttab_e_tim[] = {\r\n"
                                    "\t{0,0,0,0,0}\r\n\t};\r\n"
                                    "\r\n#ifdef QL_GAMMA\r\n// Gamma elements\r\nE_GAMMA\tQL_MIO\ttab_e_gamma[] = {\r\n"
                                    "\t{}\r\n};\r\n#endif\r\n");
}

TEST_F(ControllerTables, RowsTakeThePlaceOfTheZeros) {
    IoTables tables;
    // Rows are taken over verbatim, so whoever sets them must supply the leading tab, the trailing
    // comma and the CRLF; the table text adds only its head and its closing brace.
    tables[IoTables::di].rows = "\t{1, BIT(0)},// Element In\r\n";
    tables[IoTables::tim].rows = "\t{2, 3},// Element T\r\n";
    // Unlike the row strings above, this takes the bare name and builds the whole row itself, with
    // the quotes, the NULL and the line end.
    tables.addGammaRow("Pump.Speed");
    const std::string text = ioTablesText(tables);
    EXPECT_NE(text.find("tab_e_di[] = {\r\n\t{1, BIT(0)},// Element In\r\n\t};\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tab_e_tim[] = {\r\n\t{2, 3},// Element T\r\n\t};\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("tab_e_gamma[] = {\r\n\t{\"Pump.Speed\", NULL},\r\n};\r\n#endif\r\n"), std::string::npos)
        << text;
    // Filling some tables leaves the others alone: the digital outputs got no row and so keep
    // their zeros.
    EXPECT_NE(text.find("tab_e_do[] = {\r\n\t{0,0,0,0}\r\n\t};\r\n"), std::string::npos) << text;
}

TEST_F(ControllerTables, DefineGroupsFollowInTheirOrderEachUnderItsComment) {
    IoTables tables;
    // The outputs are filled before the analog inputs, yet come out after them: the order is that
    // of the tables, not of the calls. A group without defines still prints its comment.
    tables[IoTables::dop].defines = "\t#define Root_Out\t\t(&tab_e_dop[0])\r\n";
    tables[IoTables::ai].defines = "\t#define Temp\t\t(&tab_e_ai[0])\r\n";
    EXPECT_EQ(ioDefineGroupsText(tables), "\r\n// Digital port inputs\r\n\r\n"
                                          "\r\n// Digital inputs\r\n\r\n"
                                          "\r\n// Analog inputs\r\n\t#define Temp\t\t(&tab_e_ai[0])\r\n\r\n"
                                          "\r\n// Analog outputs\r\n\r\n"
                                          "\r\n// Digital port inputs\r\n\t#define Root_Out\t\t(&tab_e_dop[0])\r\n\r\n"
                                          "\r\n// Digital outputs\r\n\r\n"
                                          "\r\n// Counter\r\n\r\n"
                                          "\r\n// Timer\r\n\r\n");
}

// The masks have ten bytes: an inverted channel in a byte beyond them is reported and left out
// rather than written past them.
TEST_F(ControllerTables, InversionMasksCoverTenBytesAndReportOthers) {
    IoTables tables;
    // Bytes count from 1 and bits from 0, and a mask is 1 shifted by the bit: byte 1 bit 0 gives
    // 0x1, byte 10 bit 7 gives 0x80, and output byte 2 bit 3 gives 0x8.
    tables.setDiInvertBit(1, 0, true);
    tables.setDiInvertBit(10, 7, true);
    // The first byte past the last mask. It must leave the ten defines unchanged and show up only
    // as a report.
    tables.setDiInvertBit(11, 1, true);
    tables.setDoInvertBit(2, 3, true);
    tables[IoTables::tim].count = 3;
    // The pair holds the two task rates in the order in which they are printed: 20 becomes
    // PERM_TASK_RATE and 200 becomes INTER_TASK_RATE.
    const std::string text = inversionMaskText(tables, 0, {20, 200});
    std::string expected;
    for (int i = 1; i <= 10; ++i) {
        expected += "\r\n#define INV_MASK_DI" + std::to_string(i) + "\t" + (i == 1 ? "0x1" : i == 10 ? "0x80" : "0x0");
    }
    expected += "\r\n\r\n";
    for (int i = 1; i <= 10; ++i) {
        expected += "\r\n#define INV_MASK_DO" + std::to_string(i) + "\t" + (i == 2 ? "0x8" : "0x0");
    }
    expected += "\r\n\r\n// Quantity of timers\r\n#define NUMTIM\t3\r\n#define NUMTIMH\t0\r\n"
                "\r\n#define PERM_TASK_RATE\t20\r\n\r\n#define INTER_TASK_RATE\t200\r\n";
    EXPECT_EQ(text, expected);
    // Exactly one line may name byte 11, so neither a silent loss nor a repeated report passes.
    EXPECT_EQ(
        std::count_if(lineSink->toolLines.begin(), lineSink->toolLines.end(),
                      [](const std::string& line) { return line.find("INV_MASK_DI: byte 11") != std::string::npos; }),
        1);
}

TEST_F(ControllerTables, TheIoCountsAreDefinedForTheConstantsOfProjectTio) {
    IoTables tables;
    // Only two counts are set; the other defines must still appear, with 0, because the constants
    // below refer to every one of them by name. The timer count is not in this group: it is
    // printed as NUMTIM beside the masks.
    tables[IoTables::cnt].count = 2;
    tables[IoTables::dout].count = 5;
    EXPECT_EQ(ioCountDefinesText(tables), "\r\n#define QL_NumEcnt 2\r\n#define QL_NumEdip 0\r\n#define QL_NumEdi 0\r\n"
                                          "#define QL_NumEai 0\r\n#define QL_NumEao 0\r\n#define QL_NumEdop 0\r\n"
                                          "#define QL_NumEdo 5\r\n\r\n");
    // This function takes no tables: the constants are initialised from the macros, so their text
    // is the same whatever the counts are.
    EXPECT_EQ(ioCountConstantsText(),
              "\r\nQL_CONST short NumEcnt = QL_NumEcnt;\r\nQL_CONST short NumEdip = QL_NumEdip;\r\n"
              "QL_CONST short NumEdi  = QL_NumEdi;\r\nQL_CONST short NumEai  = QL_NumEai;\r\n"
              "QL_CONST short NumEao  = QL_NumEao;\r\nQL_CONST short NumEdop = QL_NumEdop;\r\n"
              "QL_CONST short NumEdo  = QL_NumEdo;\r\n\r\n");
}

// The start of the restore function. It returns before touching any value unless the shorts at
// bytes 0, 2 and 4 equal the program's own length, device and version, so an area saved with a
// different layout is not read. The closing brace is absent because restoreFunction() leaves the
// body open.
const std::string restoreHead =
    "\r\n\r\nvoid restoreNonval(char QL_MRAM * c)\r\n\t{\r\n"
    "\tif (*(short QL_MRAM *)c != (short)REMANENT_LEN)\r\n\t\t{\r\n\t\treturn;\r\n\t\t}\r\n"
    "\tif (*(short QL_MRAM *)(c + 2) != (short)DEVICE_ID)\r\n\t\t{\r\n\t\treturn;\r\n\t\t}\r\n"
    "\tif (*(short QL_MRAM *)(c + 4) != (short)VERS_PROC)\r\n\t\t{\r\n\t\treturn;\r\n\t\t}\r\n";
// The counterpart of restoreHead: it must write the same three shorts at the same offsets, or
// restoring would reject what was just saved. The zero at byte 6 fills the head up to eight bytes,
// and the restore side does not check it.
const std::string saveHead = "\r\n\r\nvoid saveNonval(char QL_MRAM * c)\r\n\t{\r\n"
                             "\t*(short QL_MRAM *)c = (short)REMANENT_LEN;\r\n"
                             "\t*(short QL_MRAM *)(c + 2) = (short)DEVICE_ID;\r\n"
                             "\t*(short QL_MRAM *)(c + 4) = (short)VERS_PROC;\r\n"
                             "\t*(short QL_MRAM *)(c + 6) = (short)0;\r\n";

// The saved area's first eight bytes are its head, so the first remanent value lies at 8; counters
// and timers take 4 bytes each, and each timer's mode goes to the second area at REMANENT_OFF.
TEST_F(ControllerTables, RemanentCountersAndTimersFollowTheHeadAndEachOther) {
    IoTables tables;
    // The count has to be set before the add call, because it becomes the array index in the
    // generated code: with count 2 the next call writes tab_e_cnt[2]. The add call does not raise
    // the count.
    tables[IoTables::cnt].count = 2;
    tables.addRemanentCnt();
    tables[IoTables::tim].count = 5;
    tables.addRemanentTim();
    tables[IoTables::tim].count = 6;
    tables.addRemanentTim();
    tables[IoTables::cnt].count = 3;
    tables.addRemanentCnt();
    // The offset is the next free byte: 8 for the head plus four values of 4 bytes gives 24.
    EXPECT_EQ(tables.remanentOffset(), 24);
    // Timer modes are numbered on their own, one byte each, so the two timers use REMANENT_OFF + 0
    // and + 1 and do not move the main offset.
    EXPECT_EQ(tables.timerRemanentIndex(), 2);
    ASSERT_EQ(tables.remanentCounters().size(), 2u);
    EXPECT_EQ(tables.remanentCounters()[0].offset, 8);
    // The list holds counters alone, but their offsets allow for the timers in between: the first
    // counter is at 8, the timers at 12 and 16, so the second counter is at 20.
    EXPECT_EQ(tables.remanentCounters()[1].offset, 20);
    EXPECT_EQ(tables.restoreFunction(), restoreHead +
                                            "\ttab_e_cnt[2].physact = *(long*)(c + 8);\r\n"
                                            "\ttab_e_tim[5].act = *(long*)(c + 12);\r\n"
                                            "\ttab_e_tim[5].mode = *(unsigned char*)(c + (REMANENT_OFF + 0));\r\n"
                                            "\ttab_e_tim[6].act = *(long*)(c + 16);\r\n"
                                            "\ttab_e_tim[6].mode = *(unsigned char*)(c + (REMANENT_OFF + 1));\r\n"
                                            "\ttab_e_cnt[3].physact = *(long*)(c + 20);\r\n");
    EXPECT_EQ(tables.saveFunction(), saveHead + "\t*(long*)(c + 8) = tab_e_cnt[2].physact;\r\n"
                                                "\t*(long*)(c + 12) = tab_e_tim[5].act;\r\n"
                                                "\t*(unsigned char*)(c + (REMANENT_OFF + 0)) = tab_e_tim[5].mode;\r\n"
                                                "\t*(long*)(c + 16) = tab_e_tim[6].act;\r\n"
                                                "\t*(unsigned char*)(c + (REMANENT_OFF + 1)) = tab_e_tim[6].mode;\r\n"
                                                "\t*(long*)(c + 20) = tab_e_cnt[3].physact;\r\n");
}

// A restored flag has bit 0x80 set; an old state's flag is cleared instead of restored, is not
// saved, and still keeps its bytes.
TEST_F(ControllerTables, RemanentFlagsAreRestoredMarkedAndOldStatesCleared) {
    IoTables tables;
    // The arguments are the member with its ampersand, the pointer cast used for the access, and
    // the size in bytes by which the offset advances. The generated line drops the ampersand and
    // puts _FLAG. in front.
    tables.addRemanentFlag("&Flag.Root_Run", "(unsigned char*)", 1);
    tables.addRemanentFlag("&Flag.Root_M_OldStat_", "(short*)", 2);
    tables.addRemanentFlag("&Flag.Root_Level", "(long*)", 4);
    // The head ends at 8, and the sizes 1, 2 and 4 put the flags at 8, 9 and 11 and the end at 15.
    // The old state's two bytes are counted although neither function accesses them, which is why
    // Root_Level is at 11 and not at 9.
    EXPECT_EQ(tables.remanentOffset(), 15);
    EXPECT_EQ(tables.restoreFunction(), restoreHead + "\t_FLAG.Flag.Root_Run = (*(unsigned char*)(c + 8)) | 0x80;\r\n"
                                                      "\t_FLAG.Flag.Root_M_OldStat_= 0;\r\n"
                                                      "\t_FLAG.Flag.Root_Level = (*(long*)(c + 11)) | 0x80;\r\n");
    EXPECT_EQ(tables.saveFunction(), saveHead + "\t*(unsigned char*)(c + 8) = _FLAG.Flag.Root_Run;\r\n"
                                                "\t*(long*)(c + 11) = _FLAG.Flag.Root_Level;\r\n");
}

// Closed, the save function carries the remanent and system memory and the embedded HMI's memory;
// with a data segment size those stand in marked segments.
TEST_F(ControllerTables, RemanentFunctionsCarryTheMemoryOfTheHmi) {
    const IoTables tables;
    HmiRamSizes sizes;
    sizes.screens = 2;
    sizes.objects = 16;
    sizes.barFields = 3;
    // With no menu items the position array is declared with length 1, since C has no arrays of
    // length zero; with 4 items, further down, its length is the macro expression instead.
    sizes.menuItems = 0;
    sizes.textBytes = 21;
    // Null segmenters mean that no segment markers are written, so the text can be compared as a
    // whole.
    const RemanentFunctions plain = remanentFunctionsText(tables, sizes, nullptr, nullptr);
    // The restore text gains only its closing brace; all the memory declarations go behind the
    // save function. Their lengths are macro names, so the sizes set above do not appear as
    // digits.
    EXPECT_EQ(plain.restore, tables.restoreFunction() + "\t}\r\n\r\n");
    const std::string stars(56, '*');
    EXPECT_EQ(plain.save,
              tables.saveFunction() + "\t}\r\n\r\n" +
                  "#ifndef ___CTR___\r\n\tchar RemanentArray[REMANENT_LEN];\r\n#endif\r\n\r\n"
                  "#ifndef ___CTR___\r\n\tchar sysmem[MEM_IO+MEM_IO_LEN+MEM_COM_FLAG_LEN+SIM_EEP_LEN];\r\n\r\n"
                  "#endif\r\n\r\n#ifndef NO_EMB_HMI\r\n"
                  "\tunsigned char QL_MRAM QlSurEnBuf1[ANZ_SCREENS][MAXANZVIS_ARRAYLEN];\r\n\r\n"
                  "\tunsigned char QL_MRAM QlSurEnBuf2[ANZ_SCREENS][MAXANZVIS_ARRAYLEN];\r\n\r\n"
                  "\tunsigned char QL_MRAM *QlSurEnIdx1Start = &QlSurEnBuf1[0][0];\r\n"
                  "\tunsigned char QL_MRAM *QlSurEnIdx2Start = &QlSurEnBuf2[0][0];\r\n"
                  "\r\n\tunsigned char QL_MRAM *QlSurEnIdx1[ANZ_SCREENS];\r\n"
                  "\tunsigned char QL_MRAM *QlSurEnIdx2[ANZ_SCREENS];\r\n"
                  "\r\n\t/" +
                  stars +
                  "\r\n\t * for each visualizer in the menu 4 entrys\r\n\t * pos x, pos y, vistype, editmode\r\n\t " +
                  stars +
                  "/\r\n\tshort QL_MRAM MenuPosArray[1];\r\n"
                  "\r\n\tshort QL_MRAM BarVisOldArray[MAXANZBARVIS+1];\r\n"
                  "\r\n\tQL_char QL_MRAM QL_Global_wstr[MAX_CTR_TEXT_LEN];\r\n"
                  "\r\n\tQL_char QL_MRAM QL_Global_wstr1[MAX_CTR_TEXT_LEN];\r\n"
                  "\r\n\tQL_char QL_MRAM QL_Global_wstr2[MAX_CTR_TEXT_LEN];\r\n"
                  "\r\n\tQL_char QL_MRAM QL_Global_wstr3[MAX_CTR_TEXT_LEN];\r\n#endif\r\n\r\n");

    sizes.menuItems = 4;
    DataSegmenter idata("#PRAGMAIDATA", "#PRAGMAIDATAEND", 1000);
    DataSegmenter udata("#PRAGMAUDATA", "#PRAGMAUDATAEND", 1000);
    const std::string segmented = remanentFunctionsText(tables, sizes, &idata, &udata).save;
    EXPECT_NE(segmented.find("MenuPosArray[4U*MAX_NUM_MENU_ITEMS]"), std::string::npos) << segmented;
    // The opening bracket belongs to the search: it tells a begin marker, which carries a section
    // number, from the END marker that starts with the same word.
    for (const char* marker : {"#PRAGMAUDATA(", "#PRAGMAUDATAEND", "#PRAGMAIDATA(", "#PRAGMAIDATAEND"}) {
        EXPECT_NE(segmented.find(marker), std::string::npos) << marker << "\n" << segmented;
    }
    // The segment must open before the first buffer it is to hold. A missing marker would give
    // npos, the largest value, and fail here too.
    EXPECT_LT(segmented.find("#PRAGMAUDATA("), segmented.find("QlSurEnBuf1[ANZ_SCREENS]")) << segmented;
}

TEST_F(ControllerTables, SemaphoresMailboxesAndEventsAreCreatedAndTheirStatesCopied) {
    struct Case {
        int16_t assignType;
        const char* create;
        const char* state;
    };
    // The assign type picks the family of calls: 26 semaphore, 27 mailbox, 28 event. Type 25 is
    // none of them and adds no line, yet both functions are still written, with empty bodies.
    const Case cases[] = {
        {26, "\tSem = QLSemaCreate(Sem,1);\r\n", "\tFlag->Pump_Sem = QLSemaStat(Sem);\r\n"},
        {27, "\tSem = QLMailCreate(Sem,1);\r\n", "\tFlag->Pump_Sem = QLMailStat(Sem);\r\n"},
        {28, "\tSem = QLEventCreate(Sem,1);\r\n", "\tFlag->Pump_Sem = QLEventStat(Sem);\r\n"},
        {25, "", ""},
    };
    for (const Case& c : cases) {
        IoTables tables;
        // The second argument goes unchanged into the create call, and the last is the finished
        // name of the flag member.
        tables.addSemaphoreCode("Sem", "1", c.assignType, "Pump_Sem");
        EXPECT_EQ(semaphoreFunctionsText(tables),
                  std::string("\r\n\r\nvoid InitSemaphore(void)\r\n\t{\r\n") + c.create +
                      "\t}\r\n\r\n\r\n\r\nvoid PermSemaphore(void)\r\n\t{\r\n" + c.state + "\t}\r\n\r\n")
            << c.assignType;
    }
}

// The flag member is named after the module, but where the module's C name holds "Root" after the
// element alone; a virtual module adds nothing.
TEST_F(ControllerTables, TheSemaphoresFlagMemberIsNamedAfterItsModule) {
    CodeWriter writer{CodeWriter::Format{}};
    // The writer takes the module's C name here, not a finished member name, and builds the member
    // from it: Root gives plain Lock, while Pump gives Pump_Box.
    writer.addSemaphoreCode("Lock", "0", 26, "Root");
    writer.addSemaphoreCode("Box", "5", 27, "Pump");
    Modul pump("Pump", nullptr);
    // From here on the writer is inside a virtual module, so the two calls that follow must leave
    // no trace in the tables.
    writer.setCurrentModul(&pump, true);
    writer.addSemaphoreCode("Gone", "0", 28, "Pump");
    writer.addRemanentFlag("&Flag.Gone", "(char*)", 1);
    const IoTables& tables = writer.ioTables();
    EXPECT_EQ(tables.semaphoreCreateFunction(), "\r\n\r\nvoid InitSemaphore(void)\r\n\t{\r\n"
                                                "\tLock = QLSemaCreate(Lock,0);\r\n\tBox = QLMailCreate(Box,5);\r\n");
    EXPECT_EQ(tables.semaphoreStateFunction(), "\r\n\r\nvoid PermSemaphore(void)\r\n\t{\r\n"
                                               "\tFlag->Lock = QLSemaStat(Lock);\r\n"
                                               "\tFlag->Pump_Box = QLMailStat(Box);\r\n");
    // The offset still equals the head size, so the dropped flag did not reserve a byte either.
    EXPECT_EQ(tables.remanentOffset(), IoTables::remanentHeadBytes);
}

// Each list takes the rows whose mask has its bit; the rows come out from list 9 down to 1.
TEST_F(ControllerTables, DatabaseListsTakeTheRowsOfTheirBit) {
    const std::unique_ptr<EmbDatabaseList> lists = EmbDatabaseList::makeChain();
    // Without rows there is no table at all, not even the closing NULL row.
    EXPECT_EQ(databaseElementsText(*lists, nullptr), "");
    // Bit n of the mask stands for list n + 1: 0x5 has bits 0 and 2 set and goes to lists 1 and 3,
    // while 0x100 has bit 8 set and goes to list 9.
    lists->addElement(0x5, "&Root.a", 7);
    lists->addElement(0x100, "&Root.b", 2);
    // Rows are counted, not elements: Root.a counts twice and Root.b once.
    EXPECT_EQ(lists->countAll(), 3);
    std::vector<int> numbers;
    for (const EmbDatabaseList* list = lists.get(); list; list = list->next()) {
        numbers.push_back(list->number());
    }
    EXPECT_EQ(numbers, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // Each row holds the element's address, the number of its list and the value passed with it.
    // The row with NULL and -1 marks the end.
    EXPECT_EQ(databaseElementsText(*lists, nullptr), "QL_MROM CEmb_Database DatenbankElemente[] = {\r\n"
                                                     "\t\t{(CElement QL_MROM*)&Root.b, 9, 2},\r\n"
                                                     "\t\t{(CElement QL_MROM*)&Root.a, 3, 7},\r\n"
                                                     "\t\t{(CElement QL_MROM*)&Root.a, 1, 7},\r\n"
                                                     "\t\t{(CElement QL_MROM*)NULL, -1}\r\n};\r\n\r\n");
    DataSegmenter idata("#PRAGMAIDATA", "#PRAGMAIDATAEND", 1000);
    const std::string segmented = databaseElementsText(*lists, &idata);
    EXPECT_TRUE(segmented.starts_with("\r\n#ifdef ___CTR___\r\n#PRAGMAIDATA(")) << segmented;
}

class ControllerTablesFiles : public targetfiles::TargetFilesTest {};

// module.c takes the remanent functions under the system's own label and the semaphore functions
// after them; the database table opens source.c's tail.
TEST_F(ControllerTablesFiles, TheFinalStepWritesTheFunctionsAndTheDatabaseTable) {
    auto writer = openWriter(CodeWriter::Format{});
    // No count was set, so this is counter 0, and it takes the first place behind the head, byte
    // 8.
    writer->ioTables().addRemanentCnt();
    writer->addSemaphoreCode("Lock", "0", 26, "Root");
    writer->getEmbDatabaseList().addElement(0x2, "&Root.a", 4);
    // Destroying the writer runs the final step that fills the files, so they must not be read
    // before this line.
    writer.reset();
    const std::string module = file("module.c");
    const std::size_t label = module.find("\r\n// Label \x01*SysIntern    \r\n\r\n\r\nvoid saveNonval(");
    ASSERT_NE(label, std::string::npos) << module;
    // The search starts at the label, so the functions must stand under it, with saving before
    // restoring.
    const std::size_t restore = module.find("\r\n\r\nvoid restoreNonval(", label);
    EXPECT_LT(module.find("\t*(long*)(c + 8) = tab_e_cnt[0].physact;\r\n\t}\r\n\r\n#ifndef ___CTR___\r\n", label),
              restore);
    EXPECT_NE(module.find("\ttab_e_cnt[0].physact = *(long*)(c + 8);\r\n\t}\r\n\r\n", restore), std::string::npos);
    const std::size_t semaphores =
        module.find("\r\n\r\nvoid InitSemaphore(void)\r\n\t{\r\n\tLock = QLSemaCreate(Lock,0);\r\n"
                    "\t}\r\n\r\n\r\n\r\nvoid PermSemaphore(void)\r\n\t{\r\n"
                    "\tFlag->Lock = QLSemaStat(Lock);\r\n\t}\r\n\r\n");
    EXPECT_NE(semaphores, std::string::npos) << module;
    EXPECT_LT(restore, semaphores);
    const std::string source = file("source.c");
    // The searched text itself ends with the #ifdef line, so the table has to stand directly
    // before it. If the table were missing, npos would make the comparison fail.
    EXPECT_LT(source.find("QL_MROM CEmb_Database DatenbankElemente[] = {\r\n\t\t{(CElement QL_MROM*)&Root.a, 2, 4},\r\n"
                          "\t\t{(CElement QL_MROM*)NULL, -1}\r\n};\r\n\r\n#ifdef USE_INSTANCE_ARRAY\r\n"),
              source.find("#ifdef USE_INSTANCE_ARRAY"))
        << source;
    EXPECT_NE(file("qlnum.h").find("QL_NUM_DB_ELEMS"), std::string::npos);
    // The length covers the eight bytes of the head and the 4 bytes of the one counter: 12.
    EXPECT_NE(file("project.io").find("#define REMANENT_LEN\t12\r\n"), std::string::npos) << file("project.io");
}

// The characters above U+0800 of the target texts, each once, ascending, low byte first.
TEST_F(ControllerTablesFiles, CharactersAbove800hAreListedOnceInAscendingOrder) {
    languageSettings()->setCtrLanguages("GR+UK");
    // The texts hold U+4E2D, U+0900 twice, U+0800 and an x. U+0800 is the limit itself and is left
    // out, like the x, so two characters remain.
    languageTexts()->importTextDefinitions(u"ID: GR, UK;\r\nSym: 0, \"\u4e2d\u0900\u0800\", \"\u0900x\";\r\n}", "M",
                                           "");
    auto writer = openWriter(CodeWriter::Format{});
    writer->addCtrTextW(u"Sym");
    writer.reset();
    // U+0900 gives the bytes 00 09 and U+4E2D gives 2D 4E. The explicit length 4 is needed because
    // the first byte is zero and would otherwise end the expected string at once.
    EXPECT_EQ(dir.read("CharsOver800h.bin"), std::string("\x00\x09\x2d\x4e", 4));
}

} // namespace
