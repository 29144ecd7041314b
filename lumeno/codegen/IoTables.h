#pragma once

// The target's IO tables as the assigns of a controller export write them: one row text, one
// define text and one row counter per table, the running positions in the IO memory, the highest
// channels, the inversion masks of the digital channels, the gamma table and the IO lines of
// memio.dok; beside them the remanent data's save and restore functions and the semaphore
// functions that the counters, timers, flags and semaphore elements add to.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class IoTables {
public:
    IoTables();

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

    // The remanent data, which the controller saves before a power failure and restores after it,
    // as the functions saveNonval and restoreNonval that copy them. The saved area starts with
    // the length, the device id, the process version and a spare word, so the data start at byte 8;
    // the timers' modes lie in a second area from REMANENT_OFF on.
    static constexpr int32_t remanentHeadBytes = 8;
    // A remanent flag of `byteSize` bytes at `cAddress` (its first character, the address operator,
    // is dropped), read and written through `cast`. A flag of an old state is cleared on restore
    // rather than restored, yet keeps its place; any other is restored with bit 0x80 set.
    void addRemanentFlag(const std::string& cAddress, const std::string& cast, int32_t byteSize);
    // The counter and the timer about to get the next row of their tables.
    void addRemanentCnt();
    void addRemanentTim();
    // The counters and timers made remanent, by their rows; the counters with their offsets.
    struct RemanentCounter {
        int32_t row;
        int32_t offset;
    };
    const std::vector<RemanentCounter>& remanentCounters() const { return remanentCounters_; }
    const std::vector<int32_t>& remanentTimers() const { return remanentTimers_; }
    // The next free byte of the remanent data and the number of timer modes.
    int32_t remanentOffset() const { return remanentOffset_; }
    int32_t timerRemanentIndex() const { return timerRemanentIndex_; }
    // The two functions so far, without their closing braces.
    const std::string& restoreFunction() const { return restoreFunction_; }
    const std::string& saveFunction() const { return saveFunction_; }

    // The semaphore, mailbox or event (assign types 26, 27, 28) `name` with its handle text: made in
    // InitSemaphore, its state copied to the flag member `flagMember` in PermSemaphore. Other types
    // add nothing.
    void addSemaphoreCode(const std::string& name, const std::string& handle, int16_t assignType,
                          const std::string& flagMember);
    // The two functions so far, without their closing braces.
    const std::string& semaphoreCreateFunction() const { return semaphoreCreate_; }
    const std::string& semaphoreStateFunction() const { return semaphoreState_; }

    // The bytes `first` to `first + count - 1` of the IO memory hold a row's value.
    void coverIoBytes(int32_t first, int32_t count);
    // The IO image's size in bytes: the areas laid out so far and every value a row placed, so
    // that no row of the tables lies beyond the image the controller reserves and reports.
    int32_t imageSize() const;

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
    int32_t rowsEnd_ = 0;
    std::vector<uint8_t> diInvert_;
    std::vector<uint8_t> doInvert_;
    std::vector<RemanentCounter> remanentCounters_;
    std::vector<int32_t> remanentTimers_;
    int32_t remanentOffset_ = remanentHeadBytes;
    int32_t timerRemanentIndex_ = 0;
    std::string restoreFunction_;
    std::string saveFunction_;
    std::string semaphoreCreate_ = "\r\n\r\nvoid InitSemaphore(void)\r\n\t{\r\n";
    std::string semaphoreState_ = "\r\n\r\nvoid PermSemaphore(void)\r\n\t{\r\n";
};
