// The controllers' displays over the library: read in one request with the frames that follow it
// or in numbered blocks, run-length compressed or not, and drawn onto the emulated display.

#include "common/link/CDllConnection.h"
#include "common/link/CSerialConnection.h"
#include "platform/Codec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int displayReadTries = 3;
constexpr int displayBlockTries = 4;
constexpr int firstFramePauseMs = 500;
constexpr int retryPauseMs = 200;

} // namespace

// The display mutex is held only while the format is looked up and again while the result is
// stored. The slow transfer between runs without it, so updateDisplay on the UI thread need not
// wait for the line.
void CDllConnection::readDisplay(int k, uint8_t address) {
    if ((onlineBits_.load() & (1U << k)) == 0) {
        return;
    }
    DisplayFormat format;
    {
        std::lock_guard display(displayMutex_);
        format = readDisplayFormat(displays_[static_cast<std::size_t>(k)].bytes);
        if (!format.present()) {
            return;
        }
        takeDisplayUpdate();
        CConnection::getDisplayDescriptor(static_cast<uint32_t>(k))->controller = address;
    }
    // One frame more than a display may hold, so that a longer read shows.
    std::vector<uint8_t> work(static_cast<std::size_t>(maxDisplayRead) + maxFrameData + 1);
    // Both readers want 240 free bytes before each frame. With 16383 + 240 + 1 = 16624 bytes, a
    // frame may still start at 16384, so an overlong display comes back as a count above 16383 or
    // as -1, and the next line turns down both.
    const int32_t got = format.inBlocks() ? readDisplayBlocks(address, work.data(), work.size())
                                          : readDisplayData(address, work.data(), work.size());
    bool good = got >= 1 && got <= maxDisplayRead;
    if (good) {
        std::lock_guard display(displayMutex_);
        std::vector<uint8_t>& data = CConnection::getDisplayDescriptor(static_cast<uint32_t>(k))->data;
        const std::span<const uint8_t> read(work.data(), static_cast<std::size_t>(got));
        if (format.compressed()) {
            good = decodeRunLength(read, data).has_value();
        } else {
            // The stored size stays as it is: surplus bytes are dropped, and after a shorter read
            // the tail keeps its earlier content.
            std::copy_n(read.begin(), std::min(read.size(), data.size()), data.begin());
        }
        if (good) {
            // Set only once the new data is in place, because updateDisplay redraws a graphic
            // display only on this mark.
            setDisplayUpdate();
        }
    }
    if (!good) {
        setControllerOnline(k, false);
        linkFailed_ = true;
    }
    pause(answerWaitMs);
}

// One request brings all frames, so the lock is kept for the whole transfer, pauses included;
// another exchange in between could take frames meant for this one.
int32_t CDllConnection::readDisplayData(int32_t address, uint8_t* buffer, std::size_t capacity) {
    if (!online_.load() || !library_) {
        return 0;
    }
    std::lock_guard guard(lock_);
    if (library_->sendCommand(0, address & 0xFF, ctrcmd::readDisplayMemory, 0, nullptr, 0) != 0) {
        return -1;
    }
    std::size_t done = 0;
    int frames = 0;
    int announced = 1;
    int failures = 0;
    while (frames < announced && failures < displayReadTries && !stopping()) {
        // receiveAnswer is not told how much room is left, so a full frame's worth must be free
        // beforehand.
        if (capacity - done < static_cast<std::size_t>(maxFrameData)) {
            return -1;
        }
        const int got = library_->receiveAnswer(buffer + done);
        if (got < 0) {
            // The frames come again from the first one.
            ++failures;
            pause(frames == 0 ? firstFramePauseMs : retryPauseMs);
            done = 0;
            frames = 0;
            announced = 1;
            if (library_->sendCommand(0, address & 0xFF, ctrcmd::readDisplayMemory, 0, nullptr, 0) != 0) {
                return -1;
            }
            continue;
        }
        failures = 0;
        uint8_t cmd1 = 0;
        uint8_t cmd2 = 0;
        library_->getCmdBytes(&cmd1, &cmd2);
        // The second command byte of each answer gives the total number of frames: 3 means two
        // more after the first, and 0 still counts as one.
        announced = std::max<int>(1, cmd2);
        done += static_cast<std::size_t>(got);
        ++frames;
    }
    return static_cast<int32_t>(done);
}

// Each block is requested by its number, so a failed one can be repeated alone and the lock is
// released between blocks for other requests. The answer's second command byte tells how many are
// still to come: with 2, 1, 0 the blocks 0, 1 and 2 are read.
int32_t CDllConnection::readDisplayBlocks(int32_t address, uint8_t* buffer, std::size_t capacity) {
    if (!online_.load() || !library_ || capacity < static_cast<std::size_t>(maxFrameData)) {
        return 0;
    }
    int got = -1;
    int toCome = 0;
    {
        std::lock_guard guard(lock_);
        for (int attempt = 0; attempt < displayBlockTries; ++attempt) {
            if (library_->sendCommand(0, address & 0xFF, ctrcmd::readDisplayMemory, 0, nullptr, 0) != 0) {
                return -1;
            }
            got = library_->receiveAnswer(buffer);
            if (got > 0) {
                break;
            }
            pause(retryPauseMs);
        }
        if (got <= 0) {
            return -1;
        }
        uint8_t cmd1 = 0;
        uint8_t cmd2 = 0;
        library_->getCmdBytes(&cmd1, &cmd2);
        toCome = cmd2;
    }
    // Spreads the configured pause over the whole read: with 400 ms and 3 blocks to come, each of
    // the four pauses lasts 100 ms.
    const int blockPause = toCome > 0 ? blockPauseMs_ / (toCome + 1) : blockPauseMs_;
    pause(blockPause);
    auto done = static_cast<std::size_t>(got);
    int block = 1;
    int failedInRow = 0;
    bool lastHadData = true;
    while (lastHadData && toCome > 0 && failedInRow < displayBlockTries && !stopping()) {
        {
            std::lock_guard guard(lock_);
            if (capacity - done < static_cast<std::size_t>(maxFrameData)) {
                return -1;
            }
            if (library_->sendCommand(0, address & 0xFF, ctrcmd::readDisplayMemory, block & 0xFF, nullptr, 0) != 0) {
                return -1;
            }
            got = library_->receiveAnswer(buffer + done);
            if (got > 0) {
                uint8_t cmd1 = 0;
                uint8_t cmd2 = 0;
                library_->getCmdBytes(&cmd1, &cmd2);
                toCome = cmd2;
                done += static_cast<std::size_t>(got);
                ++block;
                failedInRow = 0;
            }
        }
        // Neither `block` nor `done` has moved, so the next round asks for the same block into the
        // same place.
        if (got < 0) {
            ++failedInRow;
            pause(retryPauseMs);
            continue;
        }
        // An empty answer ends the read even if more blocks were announced.
        lastHadData = got > 0;
        pause(blockPause);
    }
    return static_cast<int32_t>(done);
}

// Needs a host; updateDisplay has checked for one before it calls this.
void CDllConnection::showCentred(const std::string& text, int width) {
    DllConnectionHost* host = options_.host;
    host->clearDisplay();
    host->setDisplayText(-1, -1, text, width, 1);
}

void CDllConnection::updateDisplay() {
    DllConnectionHost* host = options_.host;
    if (!host) {
        return;
    }
    const int16_t source = getDisplaySource();
    // Burst goes before the display source, and both before the offline notice. A source other
    // than 0, 1 or 3 leaves the display as it was.
    if (getBurstMode() != 0 || source != 1) {
        if (getBurstMode() != 0) {
            showCentred("  -- Burst --  ", 20);
        } else if (source == 0 || source == 3) {
            const std::u16string word = host->menuText(source == 0 ? "Playback" : "Protokoll");
            showCentred("  -- " + platform::utf16ToWindows1252(word) + " --  ", 20);
        }
        return;
    }
    if (!online_.load()) {
        showCentred("  -- Offline --  ", 20);
        return;
    }
    // Held through all the drawing, so the receive thread cannot replace data halfway. The mutex
    // is not recursive: a host function called from here must not come back into updateDisplay.
    std::lock_guard display(displayMutex_);
    // Taken once ahead of the loop, so that one mark serves the graphic displays of all
    // controllers.
    const bool updated = takeDisplayUpdate() != 0;
    const int orientation = host->displayOrientation();
    for (std::size_t k = 0; k < displays_.size(); ++k) {
        const DisplayFormat format = readDisplayFormat(displays_[k].bytes);
        const std::vector<uint8_t>& data = CConnection::getDisplayDescriptor(static_cast<uint32_t>(k))->data;
        if (!format.present()) {
            showCentred("  -- No display data --  ", 25);
        } else if (!format.graphic()) {
            // The first two bytes are the column and row of the text; with fewer there is nothing
            // to place.
            if (data.size() >= 2) {
                host->setDisplayText(data[0], data[1], displayText(format, data), format.width, format.height);
            }
        } else if (updated) {
            // Pixels can only be set, not erased, so the old picture has to go first.
            host->clearDisplay();
            forEachDisplayPixel(format, orientation, data, [host](int x, int y) { host->setDisplayPixel(x, y); });
        }
    }
}
