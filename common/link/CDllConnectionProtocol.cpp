/*
 * Downloads a recorded protocol from the controller through the loaded library, one record per
 * call. prepareProtocolDownload lists the protocols and lets the chooser pick one,
 * readProtocolHeader decodes the picked head and maps its columns to places in the memory images,
 * and readProtocolRecord copies a record into those images and reads the elements back out of
 * them. The steps depend on that order, because they hand their results on in protocol_. lock_
 * covers an exchange with the controller, imageMutex_ covers the images, and the live status image
 * is set aside while records pass through it.
 */
#include "common/link/CDllConnection.h"

#include "common/values/CCommInterface.h"
#include "common/values/ElementCodes.h"
#include "platform/ByteOrder.h"
#include "platform/Codec.h"

#include <algorithm>
#include <cstring>

using namespace libraryprotocol;

namespace {

constexpr uint8_t protocolRequest = 22;
constexpr uint8_t recordRequest = 23;
constexpr uint8_t bigAnswerCommand = 165;
constexpr int busAddress = 0;
constexpr int recordTries = 11;
constexpr int32_t messageLibraryFunction = 10028;
constexpr const char* noBigAnswer = "Serilo.dll : cclReceiveBigAnswer not found";

// The area class of the elements that a column's kind holds.
std::optional<int16_t> areaClassOfKind(int kind) {
    // Must stay in step with areaOfKind: readProtocolHeader leaves a column without a destination
    // when either of the two knows no answer for its kind.
    switch (kind) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 3;
    default:
        return std::nullopt;
    }
}

// Gives 0 both for an address without a bit and for one that does not parse.
int bitOf(const std::string& address) {
    const std::optional<ImagePlace> place = parseImagePlace(address);
    return place ? place->bit.value_or(0) : 0;
}

// Elements of other kinds still take up their size in a record, but readProtocolRecord leaves
// their bytes untouched.
bool takesProtocolValue(int32_t kind) {
    using namespace elementcode;
    return kind == kindAi || kind == kindAo || kind == kindDi || kind == kindDo || kind == kindFlag || kind == kindProcess || kind == kindCnt ||
           kind == kindTi;
}

// "Protokoll_ID%d" in the operator's language, with the protocol's number in place of its "%d".
std::u16string protocolName(ProtocolPlugInAnswers* plugIn, int index) {
    // Without a plug-in the key itself serves as the pattern, so index 2 gives "Protokoll_ID2". A
    // translation that lacks "%d" is used as it stands.
    std::string text = plugIn ? plugIn->languageText("Protokoll_ID%d") : std::string("Protokoll_ID%d");
    if (const std::size_t at = text.find("%d"); at != std::string::npos) {
        text.replace(at, 2, std::to_string(index));
    }
    return platform::windows1252ToUtf16(text);
}

// Writes the marker in the controller's byte order: a 16-bit 0x1234 becomes 34 12, or 12 34 when
// reversed. The copy goes byte by byte because an element's offset need not be aligned for T.
template <typename T> void storeMarker(uint8_t* at, T marker, bool reversed) {
    uint8_t bytes[sizeof(T)];
    platform::storeLittleEndian(bytes, marker);
    if (reversed) {
        std::reverse(bytes, bytes + sizeof(T));
    }
    std::memcpy(at, bytes, sizeof(T));
}

} // namespace

// Only the pointers are kept, so both objects must outlive the download. Either may be null:
// without a plug-in the rate and markers stay as they were, and without a chooser no protocol gets
// selected.
void CDllConnection::setProtocolServices(ProtocolPlugInAnswers* plugIn, ProtocolChooser* chooser) {
    protocol_.plugIn = plugIn;
    protocol_.chooser = chooser;
}

bool CDllConnection::hasBigAnswer() {
    if (library_ && library_->offers(CclLibrary::Function::receiveBigAnswer)) {
        return true;
    }
    if (options_.host) {
        options_.host->raiseMessage(messageLibraryFunction, noBigAnswer);
    }
    return false;
}

// Part 0 is the protocol's head and part 1 its entry. The lock spans request and answer so that no
// other exchange comes between them. Callers here already hold lock_ when they call, so it has to
// stay a recursive mutex.
int CDllConnection::readProtocolPart(int index, uint8_t part, std::span<uint8_t> into) {
    std::lock_guard guard(lock_);
    const uint8_t data[1] = {part};
    if (sendCommand(busAddress, protocolRequest, static_cast<uint8_t>(index), data) != 0) {
        return -1;
    }
    return receiveBigAnswer(busAddress, bigAnswerCommand, into);
}

// Returns 1 once a protocol is selected, and 0 when the library lacks the function or nothing was
// chosen.
int16_t CDllConnection::prepareProtocolDownload() {
    protocol_.count = 0;
    protocol_.ready = false;
    if (!hasBigAnswer()) {
        return 0;
    }
    // Protocols are numbered without gaps from 0, so the first index without a valid head ends the
    // list. The buffers are zeroed first, so that a failed read does not leave the bytes of an
    // earlier download.
    for (std::size_t i = 0; i < maxProtocols; ++i) {
        auto& head = protocol_.heads[i];
        auto& entry = protocol_.entries[i];
        head.fill(0);
        entry.fill(0);
        std::lock_guard guard(lock_);
        const int headRead = readProtocolPart(static_cast<int>(i), 0, head);
        const int entryRead = readProtocolPart(static_cast<int>(i), 1, entry);
        // A failed read counts as -1: two failures sum to -2 and end the loop, while 40 bytes and
        // one failure sum to 39 and leave the decision to the head's form.
        if (headRead + entryRead < 1 || !isProtocolHead(head)) {
            break;
        }
        ++protocol_.count;
    }
    if (protocol_.plugIn) {
        protocol_.protocolRate = protocol_.plugIn->protokollRate();
        protocol_.markers = protocol_.plugIn->noValueMarkers();
    }

    ProtocolSelection selection;
    // Names and record counts are added in index order, which is why the selection's index can be
    // used directly as the protocol's number. A ring with 50 records shows 49 as its last number,
    // and an empty ring shows 0 instead of -1.
    for (int i = 0; i < protocol_.count; ++i) {
        selection.addProtocol(protocolName(protocol_.plugIn, i));
        const Head head = decodeHead(protocol_.heads[static_cast<std::size_t>(i)], reversedOrder());
        const EntryHead entry = decodeEntryHead(protocol_.entries[static_cast<std::size_t>(i)], reversedOrder());
        // Record numbers run from 0 to the one shown, the newest.
        selection.addRecordCount(std::max(recordsInRing(entry, head.ringSize) - 1, 0));
    }
    // A selected value of -1 makes readProtocolHeader return before it asks the controller for
    // anything.
    if (!protocol_.chooser || !protocol_.chooser->choose(selection) || selection.getSelection() < 0) {
        protocol_.selected = -1;
        return 0;
    }
    protocol_.selected = selection.getSelection();
    // lastChosen is the record number after which readProtocolRecord puts the saved status image
    // back.
    if (selection.range() == ProtocolSelection::allRecords || selection.range() == ProtocolSelection::recordRange) {
        protocol_.firstChosen = selection.firstRecord();
        protocol_.lastChosen = selection.lastRecord();
    }
    {
        std::lock_guard guard(lock_);
        // Names the chosen protocol to the controller without data bytes. The answer is received
        // but its content is not used, and the outcome does not change the return value.
        if (sendCommand(busAddress, protocolRequest, static_cast<uint8_t>(protocol_.selected), {}) == 0) {
            std::vector<uint8_t> answer(answerBufferSize, 0);
            receiveAnswer(answer.data());
        }
    }
    protocol_.ready = true;
    return 1;
}

// Returns the ring's first index. It must run before readProtocolRecord, which relies on the head,
// entry and destinations set here.
int32_t CDllConnection::readProtocolHeader(const std::vector<comm_element>& elements,
                                           const std::vector<std::string>& /*paths*/) {
    if (!hasBigAnswer()) {
        return 0;
    }
    if (protocol_.selected < 0) {
        return protocol_.entry.firstIndex;
    }
    std::array<uint8_t, headLength> head{};
    std::array<uint8_t, entryHeadLength> entry{};
    {
        // The exchange ends before imageMutex_ is taken, so users of the images do not wait for
        // the controller.
        std::lock_guard guard(lock_);
        readProtocolPart(protocol_.selected, 0, head);
        readProtocolPart(protocol_.selected, 1, entry);
    }
    const bool reversed = reversedOrder();

    // Every element a record can hold starts without value.
    {
        std::lock_guard images(imageMutex_);
        const NoValueMarkers& markers = protocol_.markers;
        for (const comm_element& element : elements) {
            const ElementAddress address = parseElementAddress(element);
            const std::size_t size = static_cast<std::size_t>(std::max(element.size, 0));
            if (address.offset < 0 || static_cast<std::size_t>(address.offset) + size > memoryImageSize) {
                continue;
            }
            uint8_t* at = memoryImage(element.areaClass == 1 ? flagArea : element.areaClass == 3 ? processArea : statusArea) +
                          address.offset;
            // The type is tested before the size, because CHAR, USHORT and ULONG share their
            // widths with other types but have markers of their own.
            if (element.typeIndex == typeChar) {
                at[0] = static_cast<uint8_t>(markers.charMarker);
            } else if (element.typeIndex == typeUShort && size >= 2) {
                storeMarker(at, markers.ushortMarker, reversed);
            } else if (element.typeIndex == typeULong && size >= 4) {
                storeMarker(at, markers.ulongMarker, reversed);
            } else if (size == 1) {
                at[0] = markers.byteMarker;
            } else if (size == 2) {
                storeMarker(at, markers.shortMarker, reversed);
            } else if (size == 4 || size == 8) {
                storeMarker(at, markers.longMarker, reversed);
            }
        }
    }

    protocol_.head = decodeHead(head, reversed);
    protocol_.entry = decodeEntryHead(entry, reversed);
    // One destination per column, since readProtocolRecord walks both lists with the same index.
    protocol_.destinations.assign(protocol_.head.columns.size(), {});
    for (std::size_t j = 0; j < protocol_.head.columns.size(); ++j) {
        const Column& column = protocol_.head.columns[j];
        const std::optional<int16_t> areaClass = areaClassOfKind(column.kind);
        const std::optional<int> area = areaOfKind(column.kind);
        if (!areaClass || !area) {
            continue;
        }
        // The area class has to match as well as the offset, because offset 12 exists in the flag
        // area and in the status area alike. The first matching element wins.
        const auto found = std::find_if(elements.begin(), elements.end(), [&](const comm_element& element) {
            return elementAddressOffset(element.address) == column.id && element.areaClass == *areaClass;
        });
        if (found != elements.end()) {
            protocol_.destinations[j] = {*area, elementAddressOffset(found->address), bitOf(found->address)};
        }
    }
    return protocol_.entry.firstIndex;
}

// Asks for the records from ringPosition on and queues the whole ones in protocol_.answer. Returns
// false when not even one came.
bool CDllConnection::fetchProtocolAnswer() {
    std::vector<uint8_t> answer(answerBufferSize, 0);
    int result = -1;
    // Only a negative result is tried again; an empty answer ends the loop and then counts as no
    // record. The lock is taken anew for each try, so other exchanges can get in between.
    for (int attempt = 0; attempt < recordTries && result < 0; ++attempt) {
        std::lock_guard guard(lock_);
        uint8_t position[4];
        const auto ring = static_cast<uint32_t>(protocol_.ringPosition);
        if (reversedOrder()) {
            platform::storeBigEndian(position, ring);
        } else {
            platform::storeLittleEndian(position, ring);
        }
        if (sendCommand(busAddress, recordRequest, 0, position) == 0) {
            result = receiveAnswer(answer.data());
        }
    }
    // A record shorter than its stamp cannot be decoded, and this test also keeps a length of 0
    // out of the division below.
    const std::size_t length = protocol_.head.recordLength;
    if (result <= 0 || length < stampLength) {
        return false;
    }
    // With records of 24 bytes, an answer of 100 bytes gives 4 waiting records and leaves 4 bytes
    // unused.
    const std::size_t received = std::min(static_cast<std::size_t>(result), answer.size());
    protocol_.answer.assign(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(received));
    protocol_.waitingAt = 0;
    // Only whole records count; a cut one at the end is no record.
    protocol_.waiting = received / length;
    return protocol_.waiting > 0;
}

// The flag makes a second call do nothing, so a status image that has gone live again is not
// overwritten with the old copy.
void CDllConnection::restoreProtocolStatus() {
    if (protocol_.statusSaved) {
        std::lock_guard images(imageMutex_);
        std::memcpy(memoryImage(statusArea), protocol_.savedStatus.data(), protocol_.savedStatus.size());
        protocol_.statusSaved = false;
    }
}

// Delivers one record per call and false when there is none. The buffer must hold 8 bytes for the
// stamp plus the sizes of all elements. The first call has to pass first as true, since that sets
// the ring position and saves the status image.
bool CDllConnection::readProtocolRecord(const std::vector<comm_element>& elements, char* record, bool first) {
    const uint16_t ringSize = protocol_.head.ringSize;
    // With ring size 100, first index 95 and record number 10, the position is 105 % 100 = 5.
    // Adding the ring size before the second remainder lifts a negative one: -3 becomes 97.
    if (first) {
        // Record n of the chosen protocol lies n places after the ring's first index.
        protocol_.ringPosition =
            ringSize == 0 ? 0 : ((protocol_.entry.firstIndex + protocolRecordNumber) % ringSize + ringSize) % ringSize;
        {
            std::lock_guard images(imageMutex_);
            std::memcpy(protocol_.savedStatus.data(), memoryImage(statusArea), protocol_.savedStatus.size());
        }
        protocol_.statusSaved = true;
        protocol_.waiting = 0;
        protocol_.lastTime = -1;
        protocol_.repeats = 1;
    }
    // The ring size is tested first because the position is taken modulo it further down. A new
    // answer is fetched only when the records of the last one are used up.
    if (ringSize == 0 || (protocol_.waiting == 0 && !fetchProtocolAnswer())) {
        restoreProtocolStatus();
        return false;
    }
    const std::size_t length = protocol_.head.recordLength;
    const uint8_t* data = protocol_.answer.data() + protocol_.waitingAt;
    protocol_.waitingAt += length;
    --protocol_.waiting;

    Stamp stamp = decodeStamp(std::span<const uint8_t>(data, stampLength));
    // Records with equal stamps are spread by the protocol's rate: three stamps of 5000 at a rate
    // of 20 become 5000, 5020 and 5040. lastTime keeps the stamp as received, so the comparison
    // still holds for the third.
    if (stamp.milliseconds == protocol_.lastTime) {
        stamp.milliseconds += protocol_.repeats * protocol_.protocolRate;
        ++protocol_.repeats;
    } else {
        protocol_.lastTime = stamp.milliseconds;
        protocol_.repeats = 1;
    }

    // Held to the end of the call, so that the images show this one record while readElement,
    // which takes no lock itself, reads from them.
    std::lock_guard images(imageMutex_);
    for (std::size_t j = 0; j < protocol_.head.columns.size(); ++j) {
        const Column& column = protocol_.head.columns[j];
        const LibraryProtocolState::Destination& destination = protocol_.destinations[j];
        if (destination.area < 0 || destination.offset < 0 ||
            static_cast<std::size_t>(destination.offset) + column.size > memoryImageSize) {
            continue;
        }
        // The bytes stay in the controller's order; readElement turns them when it reads.
        std::memcpy(memoryImage(destination.area) + destination.offset, data + column.offset, column.size);
    }

    platform::storeLittleEndian(record, stamp.date);
    platform::storeLittleEndian(record + 4, stamp.milliseconds);
    std::size_t at = 8;
    for (const comm_element& element : elements) {
        const auto size = static_cast<std::size_t>(std::max(element.size, 0));
        char* place = record + at;
        // Advanced before any skip, so that a skipped element keeps its place: sizes 2, 4 and 1
        // start at 8, 10 and 14.
        at += size;
        if (!takesProtocolValue(element.kindIndex)) {
            continue;
        }
        const ElementAddress address = parseElementAddress(element);
        if (address.offset < 0) {
            continue;
        }
        const double value = readElement(element, address, element.forcedType == elementcode::forcedFloat ? 1 : 0);
        if (size == 1) {
            place[0] = static_cast<char>(truncateToInt32(value));
        } else if (size == 2) {
            platform::storeLittleEndian(place, static_cast<int16_t>(truncateToInt32(value)));
        } else if (size == 4 && element.forcedType == elementcode::forcedFloat) {
            platform::storeLittleEndian(place, platform::floatBits(static_cast<float>(value)));
        } else if (size == 4) {
            platform::storeLittleEndian(place, truncateToInt32(value));
        } else if (size == 8) {
            platform::storeLittleEndian(place, platform::doubleBits(value));
        }
    }
    ++protocolRecordNumber;
    // Moves together with the record number and wraps, from 99 to 0 in a ring of 100.
    protocol_.ringPosition = (protocol_.ringPosition + 1) % ringSize;
    // The number is already raised here: with lastChosen 9 the test holds once record 9 is stored.
    // The copy is made in place because imageMutex_ is already held.
    if (protocolRecordNumber > protocol_.lastChosen) {
        // The status image shows the controller's present again once the last record is read.
        std::memcpy(memoryImage(statusArea), protocol_.savedStatus.data(), protocol_.savedStatus.size());
        protocol_.statusSaved = false;
    }
    return true;
}
