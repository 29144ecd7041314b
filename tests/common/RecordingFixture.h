/*
 * Builds element tables and lists from short descriptions, writes and reads raw record bytes at
 * the offsets a list computes, and collects what a recorder scope reports. A test describes its
 * elements, turns them into a table and picks ids from it into a list. An image then sizes its
 * buffer from that list and asks it for each value's offset, so the same list has to describe the
 * record under test.
 */
#pragma once

// Element lists, record images and a recorder scope whose reports the test reads, for the tests of
// the recorder files and the recording database.

#include "common/record/RecorderScope.h"
#include "interfaces/gid_vec.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace recording_test {

enum Type { BYTE, FLOAT, STRING, DATE, TIME, SHORT, LONG, DOUBLE, CHAR, USHORT, ULONG };
enum Area { NONE, M, P, E };

struct Element {
    int32_t id;
    int type;
    int16_t size;
    int area;
    int kind = 0; // LOCAL
};

inline std::shared_ptr<element_table> tableOf(const std::vector<Element>& elements) {
    auto table = std::make_shared<element_table>();
    for (const Element& element : elements) {
        struct_entry entry;
        entry.id = element.id;
        entry.type = element.type;
        entry.size = element.size;
        entry.area = element.area;
        entry.kind = element.kind;
        entry.path = "M.e" + std::to_string(element.id);
        table->set(element.id, entry);
    }
    return table;
}

inline gid_vec listOf(const std::shared_ptr<element_table>& table, const std::vector<int>& ids) {
    gid_vec list(table);
    for (int id : ids) {
        list.add(id);
    }
    return list;
}

// The year sits above bit 16, the month in bits 8 to 15 and the day in the low byte, so packed
// dates compare in calendar order: 2024, 3, 5 gives 0x07E80305.
constexpr int32_t packedDate(int year, int month, int day) {
    return year << 16 | month << 8 | day;
}

// A record image of a list: the stamp, then each value at its offset.
class Image {
public:
    // The 8 extra bytes hold the date and the time. Bytes that nobody sets keep the fill, so a
    // fill other than 0 shows which ones stayed untouched.
    explicit Image(const gid_vec& list, uint8_t fill = 0)
        : list_(list), bytes_(static_cast<std::size_t>(list.getTotalLength()) + 8, fill) {}

    Image& stamp(int32_t date, int32_t time) {
        std::memcpy(bytes_.data(), &date, 4);
        std::memcpy(bytes_.data() + 4, &time, 4);
        return *this;
    }
    // The width written is that of T, not the element's size: a plain int literal for a two-byte
    // element would also overwrite the two bytes behind it.
    template <typename T> Image& set(int id, T value) {
        std::memcpy(bytes_.data() + 8 + list_.getOffset(id), &value, sizeof value);
        return *this;
    }
    // Copies the characters alone, without a terminator or padding, and does not check them
    // against the element's size.
    Image& text(int id, const std::string& value) {
        std::memcpy(bytes_.data() + 8 + list_.getOffset(id), value.data(), value.size());
        return *this;
    }
    template <typename T> T get(int id) const {
        T value{};
        std::memcpy(&value, bytes_.data() + 8 + list_.getOffset(id), sizeof value);
        return value;
    }
    std::string textOf(int id, std::size_t length) const {
        return {reinterpret_cast<const char*>(bytes_.data()) + 8 + list_.getOffset(id), length};
    }
    int32_t date() const { return get32(0); }
    int32_t time() const { return get32(4); }

    uint8_t* data() { return bytes_.data(); }
    uint8_t* values() { return bytes_.data() + 8; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    int32_t get32(std::size_t at) const {
        int32_t value = 0;
        std::memcpy(&value, bytes_.data() + at, 4);
        return value;
    }

    gid_vec list_;
    std::vector<uint8_t> bytes_;
};

struct Report {
    std::string text;
    int16_t category;
};

// A scope whose reports are kept for the test.
struct ScopeWithReports {
    explicit ScopeWithReports(const std::filesystem::path& privateFolder = {},
                              std::map<int32_t, int16_t> forcedTypes = {})
        : scope(std::make_shared<RecorderScope>(
              [this](const std::string& text, const std::string&, int16_t, int16_t category) {
                  reports.push_back({text, category});
              },
              privateFolder, std::move(forcedTypes))) {}
    // The callback holds this object's address, so a copy's scope would go on reporting into the
    // original.
    ScopeWithReports(const ScopeWithReports&) = delete;
    ScopeWithReports& operator=(const ScopeWithReports&) = delete;

    // Declared before the scope and so destroyed after it: a report made while the scope is
    // destroyed still finds the vector.
    std::vector<Report> reports;
    std::shared_ptr<RecorderScope> scope;
};

} // namespace recording_test
