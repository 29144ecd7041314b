#include "lumeno/codegen/IoTables.h"

const char* IoTables::tableName(Table table) {
    static constexpr const char* names[] = {"tab_e_ai", "tab_e_ao", "tab_e_cnt", "tab_e_tim",
                                            "tab_e_di", "tab_e_do", "tab_e_dip", "tab_e_dop"};
    return names[table];
}

int32_t IoTables::addGammaRow(const std::string& name) {
    gammaRows_ += "\t{\"" + name + "\", NULL},\r\n";
    return gammaCount_++;
}

void IoTables::setBit(std::vector<uint8_t>& mask, int32_t byte, int32_t bit, bool on) {
    if (!on || byte < 0 || bit < 0 || bit > 7) {
        return;
    }
    if (mask.size() <= static_cast<std::size_t>(byte)) {
        mask.resize(static_cast<std::size_t>(byte) + 1, 0);
    }
    mask[static_cast<std::size_t>(byte)] |= static_cast<uint8_t>(1u << bit);
}

void IoTables::addRemanentCnt() {
    remanentCounters_.push_back({tables_[cnt].count, remanentOffset_});
    remanentOffset_ += 4;
}
