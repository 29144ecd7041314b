/*
 * Keeps the state behind the protocol choice and turns it into a protocol index and a first and
 * last record. Names and counts are paired by the order they were added, whereas the selected line
 * counts in sorted order, so a line is mapped back before a count is looked up. Changing the line
 * or range refreshes the range texts, and confirming checks them against the chosen protocol's
 * count.
 */
#include "common/link/ProtocolSelection.h"

#include "platform/Codec.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

std::optional<int32_t> numberOf(const std::u16string& text) {
    return platform::parseIntStrict(platform::utf16ToWindows1252(text));
}

} // namespace

void ProtocolSelection::addProtocol(std::u16string name) {
    if (names_.size() < maxProtocols) {
        names_.push_back(std::move(name));
    }
}

void ProtocolSelection::addRecordCount(int32_t count) {
    if (counts_.size() < maxProtocols) {
        counts_.push_back(count);
    }
}

std::vector<std::u16string> ProtocolSelection::lines() const {
    std::vector<std::u16string> sorted = names_;
    // Must order exactly as protocolOfLine does; being stable, both keep equal names in the order
    // added.
    std::stable_sort(sorted.begin(), sorted.end());
    return sorted;
}

int ProtocolSelection::protocolOfLine(int line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= names_.size()) {
        return -1;
    }
    // The list sorts its lines; the protocol behind a line is found by its place among the added
    // ones, so that a sorted line never stands for another protocol.
    std::vector<int> order(names_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return names_[a] < names_[b]; });
    return order[static_cast<std::size_t>(line)];
}

int32_t ProtocolSelection::recordCountOf(int protocol) const {
    return protocol >= 0 && static_cast<std::size_t>(protocol) < counts_.size() ? counts_[protocol] : 0;
}

void ProtocolSelection::open() {
    line_ = names_.empty() ? -1 : 0;
    range_ = allRecords;
    updateRange();
}

void ProtocolSelection::selectLine(int line) {
    line_ = line;
    updateRange();
}

void ProtocolSelection::selectProtocol(int protocol) {
    int line = -1;
    for (int candidate = 0; static_cast<std::size_t>(candidate) < names_.size(); ++candidate) {
        if (protocolOfLine(candidate) == protocol) {
            line = candidate;
        }
    }
    selectLine(line);
}

void ProtocolSelection::chooseRange(int range) {
    range_ = range;
    updateRange();
}

// Overwrites typed limits whenever the line or range changes, so texts must be set after both. The
// date and time range leaves them as they are.
void ProtocolSelection::updateRange() {
    if (range_ == allRecords) {
        from_.clear();
        to_.clear();
    } else if (range_ == recordRange) {
        from_ = u"0";
        to_ = platform::windows1252ToUtf16(std::to_string(recordCountOf(protocolOfLine(line_))));
    }
}

ProtocolSelection::OkResult ProtocolSelection::ok() {
    const int protocol = protocolOfLine(line_);
    if (protocol < 0) {
        selection_ = -1;
        return OkResult::Stay;
    }
    // Set before the range is checked, so after Invalid it already names the protocol while first_
    // and last_ keep their earlier values; only Close makes the three belong together.
    selection_ = static_cast<int16_t>(protocol);
    const int32_t count = recordCountOf(protocol);
    if (range_ == allRecords) {
        first_ = 0;
        last_ = count;
        return OkResult::Close;
    }
    if (range_ == recordRange) {
        const std::optional<int32_t> from = numberOf(from_);
        const std::optional<int32_t> to = numberOf(to_);
        // Both limits are inclusive: with a count of 5, 0 to 5 passes and 0 to 6 is Invalid.
        if (from && to && *from >= 0 && *from <= *to && *to <= count) {
            first_ = *from;
            last_ = *to;
            return OkResult::Close;
        }
    }
    return OkResult::Invalid;
}

bool chooseInSelection(ProtocolSelection& selection, int protocol,
                       const std::optional<std::pair<int32_t, int32_t>>& range) {
    // open() puts the range back to all records, so a range left from an earlier choice does not
    // carry over.
    selection.open();
    selection.selectProtocol(protocol);
    if (range) {
        selection.chooseRange(ProtocolSelection::recordRange);
        selection.setFromText(platform::windows1252ToUtf16(std::to_string(range->first)));
        selection.setToText(platform::windows1252ToUtf16(std::to_string(range->second)));
    }
    return selection.ok() == ProtocolSelection::OkResult::Close;
}
