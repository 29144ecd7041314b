/*
 * Turns collected IO rows, defines and sizes into finished pieces of generated C and returns them
 * as strings; no file is written here. The rows, defines and still open function bodies come from
 * IoTables and EmbDatabaseList, and the functions below add heads, closings and placeholder rows.
 * Text is appended in the order in which it will stand in the generated source. The tables passed
 * in stay unchanged, but each DataSegmenter carries its running size from call to call, so the
 * order of the calls decides the section numbers.
 */
#include "lumeno/codegen/ControllerTables.h"

#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <vector>

namespace {

// The placeholder row is kept per table because the timer table's row has five zeros where the
// others have four.
struct TableHead {
    IoTables::Table table;
    const char* head;
    const char* emptyRow;
};

// In the order of project.tio. The port outputs' comment says "inputs", as the controller's
// sources have always read it.
constexpr TableHead tableHeads[] = {
    {IoTables::dip, "\r\n// Digital port inputs\r\nIO_const E_DIP\tQL_MIO\ttab_e_dip[] = {\r\n", "\t{0,0,0,0}\r\n"},
    {IoTables::di, "\r\n// Digital inputs\r\nIO_const E_DI\tQL_MIO\ttab_e_di[] = {\r\n", "\t{0,0,0,0}\r\n"},
    {IoTables::ai, "\r\n// Analog inputs\r\nE_AI\tQL_MIO\ttab_e_ai[] = {\r\n", "\t{0,0,0,0}\r\n"},
    {IoTables::ao, "\r\n// Analog outputs\r\nE_AO\tQL_MIO\ttab_e_ao[] = {\r\n", "\t{0,0,0,0}\r\n"},
    {IoTables::dop, "\r\n// Digital port inputs\r\nIO_const E_DOP\tQL_MIO\ttab_e_dop[] = {\r\n", "\t{0,0,0,0}\r\n"},
    {IoTables::dout, "\r\n// Digital outputs\r\nIO_const E_DO\tQL_MIO\ttab_e_do[] = {\r\n", "\t{0,0,0,0}\r\n"},
    {IoTables::cnt, "\r\n// Counter\r\nE_CNT\tQL_MIO\ttab_e_cnt[] = {\r\n", "\t{0,0,0,0}\r\n"},
    {IoTables::tim, "\r\n// Timer\r\nE_TIM\tQL_MIO\ttab_e_tim[] = {\r\n", "\t{0,0,0,0,0}\r\n"},
};

// A group needs no placeholder: without defines it is just its comment, which is valid C.
struct DefineGroup {
    IoTables::Table table;
    const char* head;
};

constexpr DefineGroup defineGroups[] = {
    {IoTables::dip, "\r\n// Digital port inputs\r\n"},
    {IoTables::di, "\r\n// Digital inputs\r\n"},
    {IoTables::ai, "\r\n// Analog inputs\r\n"},
    {IoTables::ao, "\r\n// Analog outputs\r\n"},
    {IoTables::dop, "\r\n// Digital port inputs\r\n"},
    {IoTables::dout, "\r\n// Digital outputs\r\n"},
    {IoTables::cnt, "\r\n// Counter\r\n"},
    {IoTables::tim, "\r\n// Timer\r\n"},
};

// Mask bytes are numbered from 1, so index 0 of a mask vector has no define of its own.
constexpr std::size_t maskBytes = 10;

// Writes ten defines whatever the vector's length, with 0 for bytes past its end: a mask of size 3
// gives its bytes 1 and 2 and then eight lines of 0x0.
std::string maskLines(const std::vector<uint8_t>& mask, const char* kind) {
    std::string text;
    for (std::size_t i = 1; i <= maskBytes; ++i) {
        const unsigned value = i < mask.size() ? mask[i] : 0U;
        text += platform::formatC("\r\n#define INV_MASK_%s%d\t0x%x", kind, static_cast<int>(i), value);
    }
    // The second pass looks for what the first could not write, index 0 and everything above 10.
    // Bytes of 0 there invert nothing and pass without a message.
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != 0 && (i == 0 || i > maskBytes)) {
            errHandler().sendMessage(platform::formatC("Inversion mask INV_MASK_%s: byte %d is outside 1 to 10 and "
                                                       "is not inverted",
                                                       kind, static_cast<int>(i)),
                                     "", ErrHandler::freeText);
        }
    }
    return text;
}

} // namespace

std::string ioTablesText(const IoTables& tables) {
    std::string text;
    for (const TableHead& t : tableHeads) {
        const IoTables::Rows& rows = tables[t.table];
        text += t.head;
        text += rows.rows.empty() ? std::string(t.emptyRow) : rows.rows;
        text += "\t};\r\n";
    }
    // The gamma table is not in tableHeads because it stands inside its own #ifdef and is judged
    // empty by its count, not by its row text.
    text += "\r\n#ifdef QL_GAMMA\r\n// Gamma elements\r\nE_GAMMA\tQL_MIO\ttab_e_gamma[] = {\r\n";
    text += tables.gammaCount() == 0 ? std::string("\t{}\r\n") : tables.gammaRows();
    text += "};\r\n#endif\r\n";
    return text;
}

std::string ioDefineGroupsText(const IoTables& tables) {
    std::string text;
    for (const DefineGroup& g : defineGroups) {
        text += g.head;
        text += tables[g.table].defines;
        text += "\r\n";
    }
    return text;
}

// Takes NUMTIM from the timer table itself, while the number for NUMTIMH must be supplied by the
// caller.
std::string inversionMaskText(const IoTables& tables, int32_t hundredthTimers, TaskRates rates) {
    std::string text = maskLines(tables.diInvertMask(), "DI");
    text += "\r\n\r\n";
    text += maskLines(tables.doInvertMask(), "DO");
    text += "\r\n\r\n// Quantity of timers";
    text += platform::formatC("\r\n#define NUMTIM\t%d", static_cast<int>(tables[IoTables::tim].count));
    text += platform::formatC("\r\n#define NUMTIMH\t%d\r\n", static_cast<int>(hundredthTimers));
    text += platform::formatC("\r\n#define PERM_TASK_RATE\t%d\r\n", static_cast<int>(rates.permanent));
    text += platform::formatC("\r\n#define INTER_TASK_RATE\t%d\r\n", static_cast<int>(rates.inter));
    return text;
}

// The timer table is left out here, as its count goes out as NUMTIM. A table with count 0 gives 0
// although ioTablesText still writes it a placeholder row, so generated code has to use these
// counts and not the array's size.
std::string ioCountDefinesText(const IoTables& tables) {
    const auto count = [&tables](IoTables::Table table) { return static_cast<int>(tables[table].count); };
    return platform::formatC("\r\n#define QL_NumEcnt %d\r\n#define QL_NumEdip %d\r\n#define QL_NumEdi %d\r\n",
                             count(IoTables::cnt), count(IoTables::dip), count(IoTables::di)) +
           platform::formatC("#define QL_NumEai %d\r\n#define QL_NumEao %d\r\n#define QL_NumEdop %d\r\n"
                             "#define QL_NumEdo %d\r\n\r\n",
                             count(IoTables::ai), count(IoTables::ao), count(IoTables::dop), count(IoTables::dout));
}

// The text is the same for every model, since it refers to the counts by macro name. The names
// must match those in ioCountDefinesText, and those defines must come first in the compilation.
std::string ioCountConstantsText() {
    return "\r\nQL_CONST short NumEcnt = QL_NumEcnt;\r\nQL_CONST short NumEdip = QL_NumEdip;\r\n"
           "QL_CONST short NumEdi  = QL_NumEdi;\r\nQL_CONST short NumEai  = QL_NumEai;\r\n"
           "QL_CONST short NumEao  = QL_NumEao;\r\nQL_CONST short NumEdop = QL_NumEdop;\r\n"
           "QL_CONST short NumEdo  = QL_NumEdo;\r\n\r\n";
}

RemanentFunctions remanentFunctionsText(const IoTables& tables, const HmiRamSizes& sizes, DataSegmenter* idata,
                                        DataSegmenter* udata) {
    // Without a segmenter the declarations are written with no markers. Each statement below makes
    // one such call at most, because a call moves the segmenter's state and the operands of + have
    // no fixed order of evaluation.
    const auto in = [](DataSegmenter* segmenter, int step, int32_t bytes) {
        return segmenter ? segmenter->segmentText(step, bytes) : std::string();
    };
    // With a slash before it this row opens a C comment, and with a slash behind it the same row
    // closes one.
    const std::string stars(56, '*');
    // Both bodies arrive open and get their closing brace here. The restore text is then complete;
    // all that follows goes behind the save function.
    RemanentFunctions functions{tables.saveFunction() + "\t}\r\n\r\n", tables.restoreFunction() + "\t}\r\n\r\n"};
    std::string& text = functions.save;
    // The simulation has no controller memory of its own: it gets these arrays instead.
    text += "#ifndef ___CTR___\r\n\tchar RemanentArray[REMANENT_LEN];\r\n#endif\r\n\r\n";
    text += "#ifndef ___CTR___\r\n\tchar sysmem[MEM_IO+MEM_IO_LEN+MEM_COM_FLAG_LEN+SIM_EEP_LEN];\r\n\r\n#endif\r\n\r\n";
    text += "#ifndef NO_EMB_HMI\r\n";
    // Eight objects share a byte; the 2 covers the remainder that the division drops and leaves at
    // least one byte over. 3 screens with 20 objects give 3 * (2 + 2) = 12 bytes. The figure
    // serves only the section count, while the array is sized by the macros, so both must agree.
    const int32_t enableBytes = sizes.screens * (sizes.objects / 8 + 2);
    text += in(udata, DataSegmenter::begin, enableBytes) +
            "\tunsigned char QL_MRAM QlSurEnBuf1[ANZ_SCREENS][MAXANZVIS_ARRAYLEN];\r\n\r\n";
    text += in(udata, DataSegmenter::add, enableBytes) +
            "\tunsigned char QL_MRAM QlSurEnBuf2[ANZ_SCREENS][MAXANZVIS_ARRAYLEN];\r\n\r\n";
    text += in(udata, DataSegmenter::end, 0);
    // These two pointers have initialisers and so belong to the initialised data. The
    // uninitialised section is ended before and begun again after them, so that the two kinds do
    // not nest.
    text += in(idata, DataSegmenter::begin, 4) + "\tunsigned char QL_MRAM *QlSurEnIdx1Start = &QlSurEnBuf1[0][0];\r\n";
    text += in(idata, DataSegmenter::add, 4) + "\tunsigned char QL_MRAM *QlSurEnIdx2Start = &QlSurEnBuf2[0][0];\r\n";
    text += in(idata, DataSegmenter::end, 0);
    text += in(udata, DataSegmenter::begin, 4 * sizes.screens) +
            "\r\n\tunsigned char QL_MRAM *QlSurEnIdx1[ANZ_SCREENS];\r\n";
    text += in(udata, DataSegmenter::add, 4 * sizes.screens) + "\tunsigned char QL_MRAM *QlSurEnIdx2[ANZ_SCREENS];\r\n";
    text += "\r\n\t/" + stars +
            "\r\n\t * for each visualizer in the menu 4 entrys\r\n\t * pos x, pos y, vistype, editmode" + "\r\n\t " +
            stars + "/";
    // An item takes four shorts, or 8 bytes, so 5 items count as 40. Without items the array keeps
    // one element of 2 bytes, as C allows no array of length 0.
    if (sizes.menuItems > 0) {
        text += in(udata, DataSegmenter::add, 8 * sizes.menuItems) +
                "\r\n\tshort QL_MRAM MenuPosArray[4U*MAX_NUM_MENU_ITEMS];\r\n";
    } else {
        text += in(udata, DataSegmenter::add, 2) + "\r\n\tshort QL_MRAM MenuPosArray[1];\r\n";
    }
    // The one element more than there are bar fields keeps the array valid when there are none.
    text += in(udata, DataSegmenter::add, 2 * sizes.barFields + 2) +
            "\r\n\tshort QL_MRAM BarVisOldArray[MAXANZBARVIS+1];\r\n";
    // Each of the four text buffers is counted by itself, so a new section can start between any
    // two of them.
    for (const char* suffix : {"", "1", "2", "3"}) {
        text += in(udata, DataSegmenter::add, sizes.textBytes) + "\r\n\tQL_char QL_MRAM QL_Global_wstr" + suffix +
                "[MAX_CTR_TEXT_LEN];\r\n";
    }
    text += in(udata, DataSegmenter::end, 0);
    text += "#endif\r\n\r\n";
    return functions;
}

std::string semaphoreFunctionsText(const IoTables& tables) {
    return tables.semaphoreCreateFunction() + "\t}\r\n\r\n" + tables.semaphoreStateFunction() + "\t}\r\n\r\n";
}

// Without rows it returns before the segmenter is touched, so neither its size nor its number
// moves. Otherwise 8 bytes are counted for each row and 8 for the closing NULL row: 3 rows give
// 32.
std::string databaseElementsText(const EmbDatabaseList& lists, DataSegmenter* idata) {
    const int32_t rows = lists.countAll();
    if (rows == 0) {
        return {};
    }
    const auto marker = [idata](int step, int32_t bytes) {
        return idata ? idata->segmentText(step, bytes) : std::string();
    };
    // The begin and end markers may be evaluated in either order here, because the end step reads
    // only the end marker and changes nothing.
    return marker(DataSegmenter::begin, 8 * rows + 8) + "QL_MROM CEmb_Database DatenbankElemente[] = {\r\n" +
           lists.writeAll() + "\t\t{(CElement QL_MROM*)NULL, -1}\r\n};\r\n" + marker(DataSegmenter::end, 0) + "\r\n";
}
