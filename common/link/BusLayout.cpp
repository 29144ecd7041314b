/*
 * Works out where each controller's data lies in the shared images, and decodes what arrives from
 * them. BusLayout copies the per-controller lengths from the project head and sums those of the
 * earlier controllers into offsets. For a cyclic answer, readCyclicHead yields the share lengths,
 * sharesFit checks them against layout and image size, and placeShares copies the shares. Display
 * data takes a separate path: readDisplayFormat gives the dimensions by which displayText and
 * forEachDisplayPixel read a block.
 */
#include "common/link/BusLayout.h"

#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t ownHead = 8;

// A share of `length` bytes from `offset`: inside an image of `imageSize` bytes.
bool fits(int64_t offset, int64_t length, std::size_t imageSize) {
    return offset >= 0 && length >= 0 && offset + length <= static_cast<int64_t>(imageSize);
}

} // namespace

// An alignment of at least 1 keeps the division in flagOffset from dividing by zero. A head that
// names more than maxControllers is cut to that number.
BusLayout::BusLayout(const struct_header& head) : alignment_(std::max<int>(1, head.alignment())) {
    const int count = std::min(head.targetCount(), maxControllers);
    for (int k = 0; k < count; ++k) {
        controllers_.push_back({head.ctrId(k), head.ioLen(k), head.flagLen(k), head.paramLen(k), head.procLen(k),
                                head.paramAlignCorr(k), head.procAlignCorr(k)});
    }
}

// An index out of range gives a default Controller, so callers need no range check of their own.
BusLayout::Controller BusLayout::at(int k) const {
    return k >= 0 && k < count() ? controllers_[static_cast<std::size_t>(k)] : Controller{};
}

uint8_t BusLayout::address(int k) const {
    return static_cast<uint8_t>(at(k).ctrId & 0xFF);
}

int16_t BusLayout::totalParamLength() const {
    int16_t total = 0;
    for (const Controller& controller : controllers_) {
        total = static_cast<int16_t>(total + controller.paramLen);
    }
    return total;
}

// Each earlier length is rounded up to the alignment: with alignment 4 and lengths 10 and 5,
// controller 2 starts at 12 + 8 = 20. A negative length counts as 0.
int32_t BusLayout::flagOffset(int k) const {
    int64_t sum = 0;
    for (int i = 0; i < k && i < count(); ++i) {
        const int64_t length = std::max(0, at(i).flagLen);
        sum += (length + alignment_ - 1) / alignment_ * alignment_;
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// The member pointers choose between parameter and process lengths. The sum starts at 8 and each
// earlier controller adds its length less its correction less 10: length 100 with correction 2
// puts controller 1 at 96.
int32_t BusLayout::sendOffset(int k, int Controller::*length, int Controller::*corr) const {
    int64_t offset = ownHead;
    for (int i = 0; i < k && i < count(); ++i) {
        offset += static_cast<int64_t>(at(i).*length) - at(i).*corr - 10;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX));
}

int32_t BusLayout::paramSendOffset(int k) const {
    return sendOffset(k, &Controller::paramLen, &Controller::paramCorr);
}

int32_t BusLayout::processSendOffset(int k) const {
    return sendOffset(k, &Controller::procLen, &Controller::procCorr);
}

int32_t BusLayout::processReceiveOffset(int k) const {
    if (k == 0) {
        return 0;
    }
    int64_t sums = 0;
    for (int i = 0; i < k && i < count(); ++i) {
        sums += static_cast<int64_t>(at(i).procLen) - at(i).procCorr;
    }
    // Controller 0's share keeps its 8-byte head in the image and later ones lose theirs, so 8 is
    // taken off for each controller between 0 and k. With lengths 100 and 60 and no corrections,
    // controller 1 starts at 100 and controller 2 at 160 - 8 = 152.
    return static_cast<int32_t>(std::clamp<int64_t>(sums - (k > 1 ? 8 * k - 8 : 0), INT32_MIN, INT32_MAX));
}

std::optional<CyclicHead> readCyclicHead(std::span<const uint8_t> answer) {
    // The size is tested first, so a short answer is refused before any byte is read.
    if (answer.size() < CyclicHead::size || answer[0] != 0 || answer[1] != 1) {
        return std::nullopt;
    }
    auto word = [&](std::size_t at) {
        return static_cast<int>(platform::loadLittleEndian<uint16_t>(answer.data() + at));
    };
    CyclicHead head;
    head.statusLength = word(2);
    head.flagLength = word(4);
    // The word at 8 depends on this one: with a parameter share it is the system length, otherwise
    // the process length.
    head.paramLength = word(6);
    (head.paramLength != 0 ? head.systemLength : head.processLength) = word(8);
    return head;
}

namespace {

// Controller 0's parameter and process shares keep their head; a later controller's lose it.
int64_t headSkip(int k, int length) {
    // An empty share has no head to skip, which lets a length of 0 pass the checks in sharesFit.
    return k == 0 || length == 0 ? 0 : static_cast<int64_t>(ownHead);
}

} // namespace

bool sharesFit(const BusLayout& bus, int k, const CyclicHead& head, std::size_t imageSize) {
    if (k < 0 || k >= bus.count()) {
        return false;
    }
    const int64_t paramSkip = headSkip(k, head.paramLength);
    const int64_t processSkip = headSkip(k, head.processLength);
    // A later controller's share that is not empty must hold at least its head: a length of 5
    // fails against 8, so the subtractions below cannot go negative.
    const bool withinHead = head.statusLength <= bus.ioLen(k) && head.flagLength <= bus.flagLen(k) &&
                            head.paramLength <= bus.paramLen(k) && head.processLength <= bus.procLen(k) &&
                            head.paramLength >= paramSkip && head.processLength >= processSkip;
    return withinHead && fits(bus.statusOffset(k), head.statusLength, imageSize) &&
           fits(bus.flagOffset(k), head.flagLength, imageSize) &&
           fits(bus.paramReceiveOffset(k), head.paramLength - paramSkip, imageSize) &&
           fits(0, head.systemLength, imageSize) &&
           fits(bus.processReceiveOffset(k), head.processLength - processSkip, imageSize);
}

bool placeShares(const BusLayout& bus, int k, const CyclicHead& head, std::span<const uint8_t> shares,
                 const ShareImages& images) {
    // All checks come before the first copy, so a refused answer leaves every image untouched.
    if (shares.size() != static_cast<std::size_t>(head.sharesLength()) || !sharesFit(bus, k, head, images.imageSize)) {
        return false;
    }
    std::size_t at = 0;
    // The position moves on by the full length even when the image is null or a head is skipped,
    // so the next share is still found. For controller 1, a parameter share of 20 bytes copies 12
    // and advances 20. The calls below must keep the order of the shares in the answer.
    auto take = [&](uint8_t* image, int64_t offset, int length, int64_t skip) {
        if (length > 0 && image) {
            std::memcpy(image + offset, shares.data() + at + skip, static_cast<std::size_t>(length - skip));
        }
        at += static_cast<std::size_t>(length);
    };
    take(images.status, bus.statusOffset(k), head.statusLength, 0);
    take(images.flags, bus.flagOffset(k), head.flagLength, 0);
    take(images.params, bus.paramReceiveOffset(k), head.paramLength, headSkip(k, head.paramLength));
    take(images.system, 0, head.systemLength, 0);
    take(images.process, bus.processReceiveOffset(k), head.processLength, headSkip(k, head.processLength));
    return true;
}

DisplayFormat readDisplayFormat(const std::array<uint8_t, 8>& descriptor) {
    DisplayFormat format;
    format.flags = descriptor[0];
    format.width = platform::loadLittleEndian<uint16_t>(descriptor.data() + 2);
    format.height = platform::loadLittleEndian<uint16_t>(descriptor.data() + 4);
    format.depth = descriptor[6];
    if (!format.present()) {
        return format;
    }
    const auto width = static_cast<std::size_t>(format.width);
    const auto height = static_cast<std::size_t>(format.height);
    // A graphic row takes width / 8 + 1 bytes, one extra even when the width divides by 8: 128 by
    // 64 with one plane needs 64 * 17 = 1088. Text takes depth bytes per cell.
    format.bufferSize = format.graphic() ? height * (width / 8 + 1) * static_cast<std::size_t>(format.planes())
                                         : width * height * static_cast<std::size_t>(format.depth);
    // An oversized display comes back as a default format, not with its sides cut down.
    if (format.width > DisplayFormat::maxSide || format.height > DisplayFormat::maxSide ||
        format.bufferSize > DisplayFormat::maxBufferSize) {
        return DisplayFormat{};
    }
    return format;
}

// A byte from 192 up is a run whose low six bits count the value that follows: C3 41 gives 41
// three times. Other bytes stand for themselves. On failure, out may already be partly filled.
std::optional<std::size_t> decodeRunLength(std::span<const uint8_t> in, std::span<uint8_t> out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::size_t count = 1;
        uint8_t value = in[i];
        if (value >= 192) {
            if (i + 1 >= in.size()) {
                return std::nullopt;
            }
            count = value & 0x3F;
            value = in[++i];
        }
        if (count > out.size() - written) {
            return std::nullopt;
        }
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(written), count, value);
        written += count;
    }
    return written;
}

// Cell n's character is at byte 2 + 2 * n. Rows follow each other without line breaks, and a short
// block just ends the text early.
std::string displayText(const DisplayFormat& format, std::span<const uint8_t> block) {
    std::string text;
    const std::size_t cells = static_cast<std::size_t>(format.width) * static_cast<std::size_t>(format.height);
    for (std::size_t cell = 0; cell < cells && 2 + 2 * cell < block.size(); ++cell) {
        text += static_cast<char>(block[2 + 2 * cell]);
    }
    return text;
}

void forEachDisplayPixel(const DisplayFormat& format, int orientation, std::span<const uint8_t> block,
                         const std::function<void(int, int)>& pixel) {
    const int width = format.width;
    const int height = format.height;
    // Reading stops at the block's end or the image's size, whichever comes first, so a short
    // block gives a partial picture.
    const std::size_t limit =
        std::min(block.size(), static_cast<std::size_t>(height) * static_cast<std::size_t>(width / 8 + 1));
    const std::size_t skip = width % 8 != 0 ? static_cast<std::size_t>(8 - width % 8) : 0;
    std::size_t at = 0;
    if (orientation != 0) {
        const int rowBytes = (width + 7) / 8;
        for (int y = 0; y < height; ++y) {
            for (int column = 0; column < rowBytes; ++column) {
                if (at >= limit) {
                    return;
                }
                const uint8_t byte = block[at++];
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = column * 8 + bit;
                    // The highest bit is the leftmost pixel; bits beyond the width in a row's last
                    // byte are padding.
                    if (x < width && (byte & (0x80 >> bit)) != 0) {
                        pixel(x, y);
                    }
                }
            }
            at += skip;
        }
        return;
    }
    // Here a byte is a column of eight pixels with its lowest bit on top: 05 in the band at 8 sets
    // rows 8 and 10.
    for (int band = 0; band < height; band += 8) {
        for (int x = 0; x < width; ++x) {
            if (at >= limit) {
                return;
            }
            const uint8_t byte = block[at++];
            for (int bit = 0; bit < 8; ++bit) {
                const int y = band + bit;
                if (y < height && (byte & (1 << bit)) != 0) {
                    pixel(x, y);
                }
            }
        }
        // Bands start at multiples of 8 bytes: a width of 12 skips 4 and takes 16 per band.
        at += skip;
    }
}
