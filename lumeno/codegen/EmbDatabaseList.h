#pragma once

// The element lists of the embedded HMI's databases: one list per database number 1 to 9, whose
// rows the final step writes as the table DatenbankElemente. The lists are chained from number 9
// down to 1, and the rows come out in that order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class EmbDatabaseList {
public:
    static constexpr int listCount = 9;

    // The chain of lists 9 down to 1.
    static std::unique_ptr<EmbDatabaseList> makeChain();

    EmbDatabaseList(int number, std::unique_ptr<EmbDatabaseList> next);
    // Frees the lists after it one by one.
    ~EmbDatabaseList();
    EmbDatabaseList(const EmbDatabaseList&) = delete;
    EmbDatabaseList& operator=(const EmbDatabaseList&) = delete;

    // The element at `address` with its database index, a row of every list of this chain whose
    // bit 1 << (number - 1) is set in `mask`.
    void addElement(int16_t mask, std::string_view address, uint16_t index);
    // The rows of this list and all lists after it.
    int32_t countAll() const;
    std::string writeAll() const;

    int number() const { return number_; }
    const std::string& rows() const { return rows_; }
    int32_t count() const { return count_; }
    const EmbDatabaseList* next() const { return next_.get(); }

private:
    int number_;
    std::string rows_;
    int32_t count_ = 0;
    std::unique_ptr<EmbDatabaseList> next_;
};
