#pragma once

// The target's IO tables as the assigns of a controller export write them: one row text, one
// define text and one row counter per table, the running positions in the IO memory, the highest
// channels, the inversion masks of the digital channels, the gamma table and the IO lines of
// memio.dok.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class IoTables {
public:
    enum Table { ai, ao, cnt, tim, di, dout, dip, dop, tableCount };
    // "tab_e_ai" ... "tab_e_dop".
    static const char* tableName(Table table);

    struct Rows {
        std::string rows;
        std::string defines;
        int32_t count = 0;
    };
    Rows& operator[](Table table) { return tables_[table]; }
    const Rows& operator[](Table table) const { return tables_[table]; }

    // The row "\t{\"<name>\", NULL},\r\n" of the values addressed by name; answers its index.
    int32_t addGammaRow(const std::string& name);
    const std::string& gammaRows() const { return gammaRows_; }
    int32_t gammaCount() const { return gammaCount_; }

    // Sets the bit of mask byte `byte` when `inverted`.
    void setDiInvertBit(int32_t byte, int32_t bit, bool inverted) { setBit(diInvert_, byte, bit, inverted); }
    void setDoInvertBit(int32_t byte, int32_t bit, bool inverted) { setBit(doInvert_, byte, bit, inverted); }
    const std::vector<uint8_t>& diInvertMask() const { return diInvert_; }
    const std::vector<uint8_t>& doInvertMask() const { return doInvert_; }

    // The remanent counters (with their offsets in the remanent memory, 4 bytes each) and timers,
    // by the row they are about to get; the remanent save and restore functions are made of them.
    struct RemanentCounter {
        int32_t row;
        int32_t offset;
    };
    void addRemanentCnt();
    void addRemanentTim() { remanentTimers_.push_back(tables_[tim].count); }
    const std::vector<RemanentCounter>& remanentCounters() const { return remanentCounters_; }
    const std::vector<int32_t>& remanentTimers() const { return remanentTimers_; }

    int32_t ioByteOffset = 0;
    int32_t diByte = 0;
    int32_t diBit = 0;
    int32_t doByte = 0;
    int32_t doBit = 0;
    int32_t maxAinChannel = 0;
    int32_t maxAoutChannel = 0;
    int32_t maxCntChannel = 0;
    int32_t timerNumber = 0;
    std::string memioDinText;
    std::string memioDoutText;
    std::string memioIoText;

private:
    static void setBit(std::vector<uint8_t>& mask, int32_t byte, int32_t bit, bool on);

    std::array<Rows, tableCount> tables_{};
    std::string gammaRows_;
    int32_t gammaCount_ = 0;
    std::vector<uint8_t> diInvert_;
    std::vector<uint8_t> doInvert_;
    std::vector<RemanentCounter> remanentCounters_;
    std::vector<int32_t> remanentTimers_;
    int32_t remanentOffset_ = 0;
};
