#pragma once

// What the protocol selection dialog shows and decides: up to ten protocols, each with a name and
// a record count; the list shows the names sorted; the range is all records, a record range, or a
// date and time range (offered but not available).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ProtocolSelection {
public:
    static constexpr std::size_t maxProtocols = 10;
    enum Range : int { allRecords = 0, recordRange = 1, dateTimeRange = 2 };
    // What OK comes to: the dialog stays open, closes, or shows "PROT_INVALID_SELECTION" and stays.
    enum class OkResult { Stay, Close, Invalid };

    // Each is ignored once ten are present.
    void addProtocol(std::u16string name);
    void addRecordCount(int32_t count);

    // The list box's lines: the names sorted.
    std::vector<std::u16string> lines() const;

    // The dialog opens on the first line with all records.
    void open();
    void selectLine(int line);
    // Selects the line that shows protocol `protocol` (in the order added); no line for another.
    void selectProtocol(int protocol);
    std::size_t protocolCount() const { return names_.size(); }
    void chooseRange(int range);
    void setFromText(std::u16string text) { from_ = std::move(text); }
    void setToText(std::u16string text) { to_ = std::move(text); }
    OkResult ok();

    bool rangeEnabled() const { return range_ != allRecords; }
    const std::u16string& fromText() const { return from_; }
    const std::u16string& toText() const { return to_; }
    int selectedLine() const { return line_; }
    int range() const { return range_; }
    // The chosen protocol in the order the protocols were added; -1 for none.
    int16_t getSelection() const { return selection_; }
    int32_t firstRecord() const { return first_; }
    int32_t lastRecord() const { return last_; }

private:
    // The protocol that a line of the sorted list shows; -1 for none.
    int protocolOfLine(int line) const;
    int32_t recordCountOf(int protocol) const;
    void updateRange();

    std::vector<std::u16string> names_;
    std::vector<int32_t> counts_;
    int line_ = -1;
    int range_ = allRecords;
    std::u16string from_;
    std::u16string to_;
    int16_t selection_ = -1;
    int32_t first_ = 0;
    int32_t last_ = 0;
};

// Chooses as an operator would: protocol `protocol` (in the order added) with all its records, or
// with the records from the first to the second of `range`. True when OK closed the dialog.
bool chooseInSelection(ProtocolSelection& selection, int protocol,
                       const std::optional<std::pair<int32_t, int32_t>>& range);
