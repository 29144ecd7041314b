#pragma once

// The values that the controller program logs. Every logged element that lives on the
// controller registers where its value lies while its assign writes its row or reserves its data;
// at the end of the compilation each protocol the model uses gets a table of PROT_CONF rows with
// the count and the byte sum of its values as defines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One logged value.
struct ProtConfEntry {
    // Bit n-1: logged by protocol n.
    uint16_t mask = 0;
    uint16_t offset = 0;
    // 1 the IO memory, 2 the flag image, 3 the process image.
    uint16_t areaKind = 0;
    uint16_t size = 0;
    std::string name;
    // The C expression whose address the row holds; empty: the row holds no address.
    std::string addressText;
    // The bit within its byte of a digital value; -1 for a whole value.
    int16_t bitNumber = -1;
};

class ProtocolElements {
public:
    static constexpr int32_t protocolOneLimit = 50;
    static constexpr int protocolCount = 10;

    // Puts the entry in front (newest first) and answers it, for the caller to set its address
    // text and bit; valid until the next add. Beyond the limit of protocol 1 the limit is reported,
    // and the element is logged all the same.
    ProtConfEntry& add(uint16_t mask, uint16_t offset, uint16_t areaKind, uint16_t size, std::string name);
    bool empty() const { return entries_.empty(); }
    // Newest first.
    std::vector<const ProtConfEntry*> entries() const;

    struct Sum {
        int32_t size = 0;
        int32_t count = 0;
    };
    Sum sum(uint16_t bit) const;

    // The tables of the protocols whose bit is in `activeMask`: their text, their extern lines for
    // the embedded display's declarations in `hmiDeclarations`, and their count and size defines
    // added to the run's define list (a name there already is kept). `farPointers` (SMM) casts the
    // addresses through a far pointer. Empty without entries.
    std::string tables(uint16_t activeMask, bool farPointers, std::string& hmiDeclarations) const;

private:
    // Oldest first; read backwards.
    std::vector<ProtConfEntry> entries_;
};

// The decimal text of the number `text` times 10^decimals as the target stores a calibration value:
// worked in single precision, truncated toward zero. A value beyond 16 bits is reported (173) under
// `context` and written all the same; no text gives "0".
std::string scaleCalibValue(const char* text, int16_t decimals, std::string_view context);
