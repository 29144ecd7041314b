#pragma once

// Where each controller of a library bus keeps its shares in the connection's memory images, and
// the readers of what the controllers send: the head of a cyclic answer, the shares behind it, a
// display descriptor and run-length compressed display data. All of it comes from outside, so
// every reader checks lengths against the images and the structure list's head before it writes.

#include "interfaces/struct_list.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class BusLayout {
public:
    // Online states are kept one bit per controller.
    static constexpr int maxControllers = 32;
    static constexpr int32_t statusStride = 1000;

    BusLayout() = default;
    // The controllers of the head, at most maxControllers.
    explicit BusLayout(const struct_header& head);

    int count() const { return static_cast<int>(controllers_.size()); }
    // The controller's bus address: the low byte of its CtrID.
    uint8_t address(int k) const;
    int ioLen(int k) const { return at(k).ioLen; }
    int flagLen(int k) const { return at(k).flagLen; }
    int paramLen(int k) const { return at(k).paramLen; }
    int procLen(int k) const { return at(k).procLen; }
    int paramAlignCorr(int k) const { return at(k).paramCorr; }
    int procAlignCorr(int k) const { return at(k).procCorr; }
    int alignment() const { return alignment_; }

    // The sum of the ParamLen values, as a 16-bit value.
    int16_t totalParamLength() const;

    // Where controller k's shares of a cyclic answer go.
    int32_t statusOffset(int k) const { return k * statusStride; }
    // The sum of the earlier controllers' FlagLen, each rounded up to the alignment.
    int32_t flagOffset(int k) const;
    // Controller 0's whole parameter share goes to 0; a later one's share, without its own 8-byte
    // head, to paramSendOffset(k).
    int32_t paramReceiveOffset(int k) const { return k == 0 ? 0 : paramSendOffset(k); }
    // Controller 0's process share goes to 0; a later one's, without its head, to RS − RA − (k > 1 ?
    // 8k − 8 : 0) (RS, RA the earlier ProcLen and Proc_align_corr): 2k bytes above the place the
    // image sending takes it from.
    int32_t processReceiveOffset(int k) const;
    // Where image sending takes controller k's data from: o(0) = 8, o(k+1) = o(k) + length(k) −
    // align_corr(k) − 10.
    int32_t paramSendOffset(int k) const;
    int32_t processSendOffset(int k) const;

private:
    struct Controller {
        int ctrId = 0;
        int ioLen = 0;
        int flagLen = 0;
        int paramLen = 0;
        int procLen = 0;
        int paramCorr = 0;
        int procCorr = 0;
    };
    // A controller beyond the list has no shares.
    Controller at(int k) const;
    int32_t sendOffset(int k, int Controller::*length, int Controller::*corr) const;

    std::vector<Controller> controllers_;
    int alignment_ = 4;
};

// The head of a cyclic answer: [0][1] n f p s|q [2 unused] then the shares packed from byte 12
// (16-bit lengths in the PC's order).
struct CyclicHead {
    static constexpr std::size_t size = 12;
    int statusLength = 0;
    int flagLength = 0;
    int paramLength = 0;
    // The system share when the answer carries parameters, otherwise the process share.
    int systemLength = 0;
    int processLength = 0;

    int sharesLength() const { return statusLength + flagLength + paramLength + systemLength + processLength; }
};
// Nothing unless the answer is at least a head long and starts with 0, 1.
std::optional<CyclicHead> readCyclicHead(std::span<const uint8_t> answer);

// The images that a cyclic answer's shares go to, each `imageSize` bytes.
struct ShareImages {
    uint8_t* status = nullptr;
    uint8_t* flags = nullptr;
    uint8_t* params = nullptr;
    uint8_t* system = nullptr;
    uint8_t* process = nullptr;
    std::size_t imageSize = 0;
};
// Whether controller k's shares fit: none longer than struct.lst's head gives the controller, a
// later controller's parameter or process share not shorter than its own head, each inside its
// image of `imageSize` bytes.
bool sharesFit(const BusLayout& bus, int k, const CyclicHead& head, std::size_t imageSize);
// Puts controller k's shares (`shares` holds exactly head.sharesLength() bytes) into the images.
// False, writing nothing, when they do not fit.
bool placeShares(const BusLayout& bus, int k, const CyclicHead& head, std::span<const uint8_t> shares,
                 const ShareImages& images);

// A controller display as its 8-byte descriptor describes it. The sizes come from the controller,
// so a display beyond sensible limits counts as none.
struct DisplayFormat {
    static constexpr int maxSide = 4096;
    static constexpr std::size_t maxBufferSize = 65536;
    uint8_t flags = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    // Text: width × height × depth; graphic: height × (width / 8 + 1) × planes.
    std::size_t bufferSize = 0;

    bool present() const { return (flags & 1) != 0; }
    bool graphic() const { return (flags & 2) != 0; }
    bool compressed() const { return (flags & 4) != 0; }
    bool inBlocks() const { return (flags & 8) != 0; }
    int planes() const { return ((depth >> 3) & 0x1F) + 1; }
};
DisplayFormat readDisplayFormat(const std::array<uint8_t, 8>& descriptor);

// A byte below 192 is itself; a byte of 192 or more repeats the byte after it (its low six bits)
// times. The bytes written to `out`, or nothing when the data would run past `out` or end inside a
// repeat.
std::optional<std::size_t> decodeRunLength(std::span<const uint8_t> in, std::span<uint8_t> out);

// The characters of a text display block (cursor column and row, then character and attribute per
// cell): width × height characters, fewer when the block ends first.
std::string displayText(const DisplayFormat& format, std::span<const uint8_t> block);
// Calls `pixel`(x, y) for every set pixel of the first plane of a graphic display block, in the
// block's bit order for the orientation (0: a byte is 8 rows of one column, bit 0 on top;
// otherwise 8 columns of one row, bit 7 left), taking at most height × (width / 8 + 1) bytes.
void forEachDisplayPixel(const DisplayFormat& format, int orientation, std::span<const uint8_t> block,
                         const std::function<void(int, int)>& pixel);
