#pragma once

// The protocols that a controller on the library connection keeps: its directory of protocol heads,
// the operator's choice, the decoding of a head into columns and of a record's time stamp. The
// library connection runs the exchanges; what it reads is decoded here, bounded by what arrived.

#include "common/link/ProtocolSelection.h"
#include "common/values/ProtocolServices.h"
#include "interfaces/PlugInHost.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Where the operator chooses a protocol and its records.
class ProtocolChooser {
public:
    virtual ~ProtocolChooser() = default;
    // Shows the protocols of `selection`; true when one was chosen, which `selection` then holds.
    virtual bool choose(ProtocolSelection& selection) = 0;
};

namespace libraryprotocol {

constexpr std::size_t headLength = 620;
constexpr std::size_t entryHeadLength = 6;
constexpr std::size_t maxProtocols = 10;
constexpr std::size_t maxColumns = 50;
constexpr std::size_t stampLength = 6;

struct Column {
    // 1 status image, 2 flag image, 3 process image.
    int kind = 0;
    std::size_t size = 0;
    // Where the value lies in a record.
    std::size_t offset = 0;
    // The offset written in its element's address text.
    int32_t id = 0;
};

struct Head {
    uint16_t ringSize = 0;
    uint16_t columnCount = 0;
    uint16_t recordLength = 0;
    // At most maxColumns, and only those that lie wholly inside a record.
    std::vector<Column> columns;
};

struct EntryHead {
    int32_t firstIndex = 0;
    int32_t lastIndex = 0;
};

struct Stamp {
    int32_t milliseconds = 0;
    // (year << 16) | (month << 8) | day
    int32_t date = 0;
};

// True when the head starts with "PROT".
bool isProtocolHead(std::span<const uint8_t> head);
// The 16-bit fields are in the controller's order (`reversed`: most significant byte first).
Head decodeHead(std::span<const uint8_t> head, bool reversed);
EntryHead decodeEntryHead(std::span<const uint8_t> entry, bool reversed);
// The six stamp bytes as a bit string, most significant bit first: 8 unused, 5 hour, 6 minute,
// 6 second, 7 unused, 7 year after 2000, 4 month, 5 day.
Stamp decodeStamp(std::span<const uint8_t> stamp);
// The image area that a column's kind names; none for another kind.
std::optional<int> areaOfKind(int kind);
// The records held in the ring from the first to the last index.
int32_t recordsInRing(const EntryHead& entry, uint16_t ringSize);

} // namespace libraryprotocol

// The state of the library connection's protocol downloads: the directory and the choice are read
// anew for each download, the decoding tables stay until the next head.
struct LibraryProtocolState {
    struct Destination {
        int area = -1;
        int32_t offset = -1;
        int bit = 0;
    };

    std::array<std::array<uint8_t, libraryprotocol::headLength>, libraryprotocol::maxProtocols> heads{};
    std::array<std::array<uint8_t, libraryprotocol::entryHeadLength>, libraryprotocol::maxProtocols> entries{};
    int16_t count = 0;
    int16_t selected = -1;
    int32_t firstChosen = 0;
    int32_t lastChosen = 0;
    bool ready = false;

    libraryprotocol::Head head;
    libraryprotocol::EntryHead entry;
    std::vector<Destination> destinations;

    // While a download runs: where the next record lies in the ring, the records of the last
    // answer not yet taken, and the status image as it was.
    int32_t ringPosition = 0;
    std::vector<uint8_t> answer;
    std::size_t waitingAt = 0;
    std::size_t waiting = 0;
    std::array<uint8_t, 256> savedStatus{};
    bool statusSaved = false;
    int32_t lastTime = -1;
    int32_t repeats = 1;

    // Taken on the thread of the windows when the download is prepared: the worker that reads the
    // records does not ask the plug-in.
    int32_t protocolRate = 0;
    NoValueMarkers markers;

    ProtocolPlugInAnswers* plugIn = nullptr;
    ProtocolChooser* chooser = nullptr;
};
