/*
 * Keeps the logged values in one list and turns it into C tables, one for each active protocol.
 * add() stores an entry whose address and bit the caller fills in afterwards, so tables() must run
 * once the entries are complete. It filters the list by protocol bit, while sum() gives the count
 * and bytes for the defines. scaleCalibValue shares no state with the list and only converts a
 * number.
 */
#include "lumeno/codegen/ProtocolElements.h"

#include "lumeno/codegen/Define.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Numbers.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int calibrationOverflow = 173;

// The size column: a digital value carries its bit as a mask in the high byte.
unsigned sizeField(const ProtConfEntry& entry) {
    // A value of size 1 at bit 3 gives 1 + 8 * 256 = 2049, written as 0x801; a whole value of size
    // 4 stays 0x4. Bits 0 to 7 keep the mask within the high byte of a 16-bit field.
    unsigned field = entry.size;
    if (entry.bitNumber >= 0) {
        field += (1u << entry.bitNumber) * 256u;
    }
    return field;
}

void addDefineOnce(const std::string& name, int32_t value) {
    // A define that exists under this name wins, so its value may differ from the computed one.
    if (!Define::find(name)) {
        addDefine(Define(name, std::to_string(value), "", false));
    }
}

} // namespace

ProtConfEntry& ProtocolElements::add(uint16_t mask, uint16_t offset, uint16_t areaKind, uint16_t size,
                                     std::string name) {
    // The count is taken before the new entry joins: with 50 values of protocol 1 stored, the next
    // add reports.
    if (!entries_.empty() && sum(1).count >= protocolOneLimit) {
        errHandler().sendMessage(
            platform::formatC("Sie k\xf6nnen max. %d Elemente protokollieren (PROT_CONF_NR - protokoll.h)",
                              protocolOneLimit),
            "", ErrHandler::freeText);
    }
    ProtConfEntry& entry = entries_.emplace_back();
    entry.mask = mask;
    entry.offset = offset;
    entry.areaKind = areaKind;
    entry.size = size;
    entry.name = std::move(name);
    return entry;
}

std::vector<const ProtConfEntry*> ProtocolElements::entries() const {
    std::vector<const ProtConfEntry*> newestFirst;
    newestFirst.reserve(entries_.size());
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        // These pointers lead into entries_, so the next add can leave them dangling when the
        // vector grows.
        newestFirst.push_back(&*entry);
    }
    return newestFirst;
}

ProtocolElements::Sum ProtocolElements::sum(uint16_t bit) const {
    Sum total;
    for (const ProtConfEntry& entry : entries_) {
        if ((entry.mask & bit) != 0) {
            // The plain size is summed, without the bit mask that sizeField puts into the row.
            total.size += entry.size;
            ++total.count;
        }
    }
    return total;
}

std::string ProtocolElements::tables(uint16_t activeMask, bool farPointers, std::string& hmiDeclarations) const {
    std::string text;
    if (entries_.empty()) {
        return text;
    }
    // Both formats take the same arguments in the same order, so one call below serves either.
    const char* const addressRow = farPointers ? "\t\t{%d, 0x%x, %d, 0, (long)(__far void *)&%s},// %s\r\n"
                                               : "\t\t{%d, 0x%x, %d, 0, (long)&%s},// %s\r\n";
    for (int n = 1; n <= protocolCount; ++n) {
        // Protocol 1 has bit 0x1 and protocol 10 has 0x200, which fits the 16-bit mask.
        const auto bit = static_cast<uint16_t>(1u << (n - 1));
        if ((activeMask & bit) == 0) {
            continue;
        }
        text += platform::formatC("/********************************************************\r\n"
                                  " * Element table for protocol %d\r\n"
                                  " ********************************************************/\r\n",
                                  n);
        text += platform::formatC("QL_CONST PROT_CONF elTab4prot%d[] = {\r\n", n);
        hmiDeclarations += platform::formatC("extern QL_CONST PROT_CONF elTab4prot%d[];\r\n", n);
        for (const ProtConfEntry* entry : entries()) {
            if ((entry->mask & bit) == 0) {
                continue;
            }
            if (entry->addressText.empty()) {
                text += platform::formatC("\t\t{%d, 0x%x, %d,  0,0},// %s\r\n", entry->areaKind, sizeField(*entry),
                                          entry->offset, entry->name.c_str());
            } else {
                text += platform::formatC(addressRow, entry->areaKind, sizeField(*entry), entry->offset,
                                          entry->addressText.c_str(), entry->name.c_str());
            }
        }
        // The zero row ends the table. An active protocol without values still gets its table,
        // holding just this row, and its defines with 0, so code that refers to them compiles.
        text += "\t\t{0, 0, 0},\r\n\t};\r\n\r\n";
        const Sum total = sum(bit);
        addDefineOnce(platform::formatC("PROT_ELEM_NR_%d", n), total.count);
        addDefineOnce(platform::formatC("PROT_ELEM_SIZE_%d", n), total.size);
    }
    return text;
}

std::string scaleCalibValue(const char* text, int16_t decimals, std::string_view context) {
    if (!text) {
        return "0";
    }
    // The target scales in single precision: 0.29 at two decimals is 28 there, and the row must
    // hold what the target computes.
    auto x = static_cast<float>(std::atof(text));
    // Multiplying step by step rounds to float after each factor, where one multiplication by 100
    // could round differently. With decimals at 0 or below the value stays as read.
    for (int16_t i = 0; i < decimals; ++i) {
        x = static_cast<float>(x * 10.0f);
    }
    // The bounds of a signed 16-bit number; passing them is reported but does not change the
    // value.
    if (x > 32767.0f || x < -32768.0f) {
        errHandler().sendMessage("Calib-Overflow", context, calibrationOverflow);
    }
    // Beyond 32 bits the truncation is undefined; the overflow was reported.
    const double bounded = x > 2147483647.0f ? 2147483647.0 : x < -2147483648.0f ? -2147483648.0 : double(x);
    // The conversion drops the fraction: 12.9 gives "12" and -12.9 gives "-12".
    return std::to_string(static_cast<int32_t>(bounded));
}
