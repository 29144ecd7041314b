/*
 * Builds up generated C source as growing strings: table rows, the save and restore functions of
 * the remanent data, and the semaphore functions. Each remanent call writes its lines at the
 * current offset and then moves that offset on, so the order of calls fixes the layout of the
 * saved area. Counters and timers take their row from the current count of their table, which is
 * why they must be announced before that row is counted.
 */
#include "lumeno/codegen/IoTables.h"

#include <algorithm>
#include <utility>

const char* IoTables::tableName(Table table) {
    // The names stand in the order of the enum Table, so a new table needs its name at the same
    // position; tableCount itself has none.
    static constexpr const char* names[] = {"tab_e_ai", "tab_e_ao", "tab_e_cnt", "tab_e_tim",
                                            "tab_e_di", "tab_e_do", "tab_e_dip", "tab_e_dop"};
    return names[table];
}

int32_t IoTables::addGammaRow(const std::string& name) {
    gammaRows_ += "\t{\"" + name + "\", NULL},\r\n";
    return gammaCount_++;
}

void IoTables::coverIoBytes(int32_t first, int32_t count) {
    // The end only grows. A row at byte 10 with 4 bytes gives 14, and imageSize then answers 14
    // while ioByteOffset is still 12.
    rowsEnd_ = std::max(rowsEnd_, first + count);
}

int32_t IoTables::imageSize() const {
    return std::max(ioByteOffset, rowsEnd_);
}

void IoTables::setBit(std::vector<uint8_t>& mask, int32_t byte, int32_t bit, bool on) {
    // A call with `on` false leaves the mask as it is, so a bit once set stays set.
    if (!on || byte < 0 || bit < 0 || bit > 7) {
        return;
    }
    // The mask reaches only to the highest byte with a set bit: byte 3, bit 2 on an empty mask
    // gives 0, 0, 0, 0x04.
    if (mask.size() <= static_cast<std::size_t>(byte)) {
        mask.resize(static_cast<std::size_t>(byte) + 1, 0);
    }
    mask[static_cast<std::size_t>(byte)] |= static_cast<uint8_t>(1u << bit);
}

IoTables::IoTables() {
    // A saved area is taken only when it was saved by this program: same length, device and
    // process version.
    restoreFunction_ = "\r\n\r\nvoid restoreNonval(char QL_MRAM * c)\r\n\t{\r\n";
    // These offsets must match the head that saveFunction_ writes below. The checks come first, so
    // a mismatch returns before any value is restored.
    const std::pair<const char*, const char*> checks[] = {
        {"c", "REMANENT_LEN"}, {"(c + 2)", "DEVICE_ID"}, {"(c + 4)", "VERS_PROC"}};
    for (const auto& [where, value] : checks) {
        restoreFunction_ += std::string("\tif (*(short QL_MRAM *)") + where + " != (short)" + value +
                            ")\r\n\t\t{\r\n\t\treturn;\r\n\t\t}\r\n";
    }
    saveFunction_ = "\r\n\r\nvoid saveNonval(char QL_MRAM * c)\r\n\t{\r\n"
                    "\t*(short QL_MRAM *)c = (short)REMANENT_LEN;\r\n"
                    "\t*(short QL_MRAM *)(c + 2) = (short)DEVICE_ID;\r\n"
                    "\t*(short QL_MRAM *)(c + 4) = (short)VERS_PROC;\r\n"
                    "\t*(short QL_MRAM *)(c + 6) = (short)0;\r\n";
}

void IoTables::addRemanentFlag(const std::string& cAddress, const std::string& cast, int32_t byteSize) {
    const std::string name = "_FLAG." + (cAddress.empty() ? std::string() : cAddress.substr(1));
    const std::string offset = std::to_string(remanentOffset_);
    if (name.find("_OldStat_") != std::string::npos) {
        restoreFunction_ += "\t" + name + "= 0;\r\n";
    } else {
        restoreFunction_ += "\t" + name + " = (*" + cast + "(c + " + offset + ")) | 0x80;\r\n";
        saveFunction_ += "\t*" + cast + "(c + " + offset + ") = " + name + ";\r\n";
    }
    // Both branches move on, so later offsets stay the same whether or not a flag is saved.
    remanentOffset_ += byteSize;
}

void IoTables::addRemanentCnt() {
    const std::string row = std::to_string(tables_[cnt].count);
    const std::string offset = std::to_string(remanentOffset_);
    restoreFunction_ += "\ttab_e_cnt[" + row + "].physact = *(long*)(c + " + offset + ");\r\n";
    saveFunction_ += "\t*(long*)(c + " + offset + ") = tab_e_cnt[" + row + "].physact;\r\n";
    remanentCounters_.push_back({tables_[cnt].count, remanentOffset_});
    remanentOffset_ += 4;
}

void IoTables::addRemanentTim() {
    const std::string row = std::to_string(tables_[tim].count);
    const std::string offset = std::to_string(remanentOffset_);
    // A timer's value takes four bytes at the running offset, its mode one byte in the second
    // area: the third timer's mode lies at REMANENT_OFF + 2.
    const std::string mode = "(REMANENT_OFF + " + std::to_string(timerRemanentIndex_) + ")";
    restoreFunction_ += "\ttab_e_tim[" + row + "].act = *(long*)(c + " + offset + ");\r\n";
    restoreFunction_ += "\ttab_e_tim[" + row + "].mode = *(unsigned char*)(c + " + mode + ");\r\n";
    saveFunction_ += "\t*(long*)(c + " + offset + ") = tab_e_tim[" + row + "].act;\r\n";
    saveFunction_ += "\t*(unsigned char*)(c + " + mode + ") = tab_e_tim[" + row + "].mode;\r\n";
    remanentTimers_.push_back(tables_[tim].count);
    remanentOffset_ += 4;
    ++timerRemanentIndex_;
}

void IoTables::addSemaphoreCode(const std::string& name, const std::string& handle, int16_t assignType,
                                const std::string& flagMember) {
    const char* kind = nullptr;
    switch (assignType) {
    case 26:
        kind = "Sema";
        break;
    case 27:
        kind = "Mail";
        break;
    case 28:
        kind = "Event";
        break;
    default:
        return;
    }
    // Type 27 with name "m" and handle "h" gives "m = QLMailCreate(m,h);".
    semaphoreCreate_ += "\t" + name + " = QL" + kind + "Create(" + name + "," + handle + ");\r\n";
    semaphoreState_ += "\tFlag->" + flagMember + " = QL" + kind + "Stat(" + name + ");\r\n";
}
