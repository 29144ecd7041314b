#include "lumeno/codegen/ControllerTables.h"

#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <vector>

namespace {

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

constexpr std::size_t maskBytes = 10;

std::string maskLines(const std::vector<uint8_t>& mask, const char* kind) {
    std::string text;
    for (std::size_t i = 1; i <= maskBytes; ++i) {
        const unsigned value = i < mask.size() ? mask[i] : 0U;
        text += platform::formatC("\r\n#define INV_MASK_%s%d\t0x%x", kind, static_cast<int>(i), value);
    }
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

std::string ioCountDefinesText(const IoTables& tables) {
    const auto count = [&tables](IoTables::Table table) { return static_cast<int>(tables[table].count); };
    return platform::formatC("\r\n#define QL_NumEcnt %d\r\n#define QL_NumEdip %d\r\n#define QL_NumEdi %d\r\n",
                             count(IoTables::cnt), count(IoTables::dip), count(IoTables::di)) +
           platform::formatC("#define QL_NumEai %d\r\n#define QL_NumEao %d\r\n#define QL_NumEdop %d\r\n"
                             "#define QL_NumEdo %d\r\n\r\n",
                             count(IoTables::ai), count(IoTables::ao), count(IoTables::dop), count(IoTables::dout));
}

std::string ioCountConstantsText() {
    return "\r\nQL_CONST short NumEcnt = QL_NumEcnt;\r\nQL_CONST short NumEdip = QL_NumEdip;\r\n"
           "QL_CONST short NumEdi  = QL_NumEdi;\r\nQL_CONST short NumEai  = QL_NumEai;\r\n"
           "QL_CONST short NumEao  = QL_NumEao;\r\nQL_CONST short NumEdop = QL_NumEdop;\r\n"
           "QL_CONST short NumEdo  = QL_NumEdo;\r\n\r\n";
}

