/*
 * Steers recording and playback through the engine's handle, and turns its record numbers, times
 * and dates into display text. Every call goes straight to the handle or the engine and nothing is
 * cached, so two calls in a row can see different states while recording runs. A null handle or
 * engine is allowed everywhere: actions then do nothing and readers answer false, 0, -1 or null.
 * The seeks are built on the four simple moves, and the formatters on timeOf() and dateOf(), which
 * guard against an empty recording.
 */
#include "common/record/CConPanelImp.h"

#include "common/record/CConPanelCalls.h"
#include "common/record/ctr_engine.h"
#include "interfaces/HostInterfaces.h"
#include "interfaces/PlugInHost.h"
#include "interfaces/RecordTime.h"

#include <cmath>
#include <cstdio>

namespace {

// Null when the set-up has no read channel; the null checks in the methods below rely on that.
ctr_engine_handle* handleOf(CSystemSetup& setup) {
    rw_channel* channel = setup.getReadChannel();
    return channel ? channel->getHandle() : nullptr;
}

} // namespace

CConPanelImp::CConPanelImp(CSystemSetup& setup, ConPanelCalls& calls)
    : CConPanelImp(handleOf(setup), setup.getEngine(), calls) {}

CConPanelImp::CConPanelImp(ctr_engine_handle* handle, ctr_engine* engine, ConPanelCalls& calls)
    : handle_(handle), engine_(engine), calls_(calls) {}

CConPanelImp::~CConPanelImp() = default;

// --- Engine switches ---------------------------------------------------------------------------

void CConPanelImp::startRecording() {
    if (handle_) {
        handle_->startRecording();
    }
}

void CConPanelImp::stopRecording() {
    if (handle_) {
        handle_->stopRecording();
    }
}

void CConPanelImp::setBurstEvent() {
    if (handle_) {
        handle_->setBurstEvent();
    }
}

void CConPanelImp::resetBurstEvent() {
    if (handle_) {
        handle_->resetBurstEvent();
    }
}

void CConPanelImp::setReceiveEvent() {
    if (handle_) {
        handle_->setReceiveEvent();
    }
}

void CConPanelImp::resetReceiveEvent() {
    if (handle_) {
        handle_->resetReceiveEvent();
    }
}

bool CConPanelImp::isRecording() {
    return handle_ && handle_->isRecording();
}

void CConPanelImp::recordOnce() {
    if (handle_) {
        handle_->recordOnce();
    }
}

void CConPanelImp::setPlaybackActive() {
    if (handle_) {
        handle_->setPlaybackActive();
    }
}

void CConPanelImp::clearPlaybackActive() {
    if (handle_) {
        handle_->clearPlaybackActive();
    }
}

bool CConPanelImp::isPlaybackActive() {
    return handle_ && handle_->isPlaybackActive();
}

void CConPanelImp::clear(bool restart) {
    if (!handle_) {
        return;
    }
    // Recording stops before the file is emptied. It stays off unless `restart` is set, even if it
    // was running before, so a caller that wants to keep the state must ask isRecording() first.
    handle_->stopRecording();
    handle_->clearRecording();
    if (restart) {
        handle_->startRecording();
    }
}

void CConPanelImp::writeParameterRecord() {
    if (engine_) {
        engine_->writeParameterRecord();
    }
}

void CConPanelImp::setBurstFlag(bool on) {
    if (engine_) {
        engine_->setBurstFlag(on);
    }
}

bool CConPanelImp::getBurstFlag() const {
    return engine_ && engine_->getBurstFlag();
}

afr_sync::critical_section* CConPanelImp::recorderLock() {
    // The lock belongs to the engine, so the pointer must not be used after the engine is gone.
    return engine_ ? &engine_->getRecorderLock() : nullptr;
}

// --- Position moves ----------------------------------------------------------------------------

void CConPanelImp::stepForward(int32_t n, int16_t flag) {
    if (handle_) {
        handle_->stepForward(n, flag);
    }
}

void CConPanelImp::stepBack(int32_t n, int16_t flag) {
    if (handle_) {
        handle_->stepBackward(n, flag);
    }
}

void CConPanelImp::gotoStart(int16_t flag) {
    if (handle_) {
        handle_->resetPosition(flag);
    }
}

void CConPanelImp::gotoEnd(int16_t flag) {
    if (handle_) {
        handle_->gotoEnd(flag);
    }
}

void CConPanelImp::seek(int32_t target, int16_t flag) {
    // The end is tested before the start. In an empty recording the last index is -1, so target 0
    // goes to gotoEnd(), as it does when there is just one record.
    if (target >= getLastIndex()) {
        gotoEnd(flag);
        return;
    }
    if (target <= 0) {
        gotoStart(flag);
        return;
    }
    // Only targets strictly between the first and the last record get here, and they become a
    // relative step: from position 10 to target 7 is stepBack(3). If the position is already
    // right, nothing is called and `flag` is not passed on.
    const int32_t position = getPosition();
    if (target < position) {
        stepBack(position - target, flag);
    } else if (target > position) {
        stepForward(target - position, flag);
    }
}

void CConPanelImp::seekToRatio(double ratio, int16_t flag) {
    const int32_t last = getLastIndex();
    if (calls_.compressedMode() == 1) {
        // Truncated towards 0: with last index 9 and ratio 0.5, 4.5 becomes record 4. Ratios below
        // 0 or above 1 need no check here, because seek() holds the target within the recording.
        seek(static_cast<int32_t>(std::trunc(last * ratio)), flag);
        return;
    }
    if (last < 0 || !handle_) {
        return;
    }
    // Time of day and date are joined into one 64-bit stamp, so that the difference stays right
    // across midnight.
    const int64_t first = calls_.packed2int64(timeOf(0), dateOf(0));
    const int64_t newest = calls_.packed2int64(timeOf(last), dateOf(last));
    if (newest <= first) {
        return;
    }
    // With stamps 1000 and 5000 and ratio 0.25, the wanted stamp is 1000 + 4000 * 0.25 = 2000.
    const int64_t stamp = first + static_cast<int64_t>(std::trunc(static_cast<double>(newest - first) * ratio));
    int32_t milliseconds = 0;
    int32_t date = 0;
    calls_.int642Packed(stamp, milliseconds, date);
    seek(handle_->findRecord(date, milliseconds), flag);
}

// --- Readers and formatters --------------------------------------------------------------------

int32_t CConPanelImp::getLastIndex() {
    // Any negative answer of the engine is raised to -1, so that getCount() gives exactly 0 for an
    // empty recording.
    return handle_ ? std::max(handle_->getLastRecord(), -1) : -1;
}

int32_t CConPanelImp::getPosition() {
    return handle_ ? handle_->getPosition() : 0;
}

int32_t CConPanelImp::getCurrentNumber() {
    return getLastIndex() < 0 ? 0 : getPosition() + 1;
}

int32_t CConPanelImp::timeOf(int32_t index) {
    // The check for an empty recording also catches the index -1 that the newest-record formatters
    // pass in then; they show time and date 0. Other indexes go to the engine unchecked.
    return handle_ && getLastIndex() >= 0 ? handle_->getRecordTime(index) : 0;
}

int32_t CConPanelImp::dateOf(int32_t index) {
    return handle_ && getLastIndex() >= 0 ? handle_->getRecordDate(index) : 0;
}

std::string CConPanelImp::formatNumber(int32_t number) {
    char text[16];
    // Five digits are the least, not the most: 42 gives "00042" and 123456 keeps its six digits.
    // The buffer holds any 32-bit number with its sign.
    std::snprintf(text, sizeof text, "%05d", number);
    return text;
}

std::string CConPanelImp::formatTime(int32_t milliseconds) {
    return formatRecordTime(milliseconds);
}

std::string CConPanelImp::formatDate(int32_t packedDate) {
    // The day is in the lowest byte, the month in the next and the year in the upper 16 bits:
    // 0x07E80305 gives "05.03.2024". The shifts are done unsigned, so that a set top bit does not
    // make the year negative.
    const auto bits = static_cast<uint32_t>(packedDate);
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%d", static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>(bits >> 16));
    return text;
}

std::string CConPanelImp::formatCurrentNumber() {
    return formatNumber(getCurrentNumber());
}

std::string CConPanelImp::formatCount() {
    return formatNumber(getCount());
}

std::string CConPanelImp::formatFirstTime() {
    return formatTime(timeOf(0));
}

std::string CConPanelImp::formatFirstDate() {
    return formatDate(dateOf(0));
}

std::string CConPanelImp::formatNewestTime() {
    return formatTime(timeOf(getLastIndex()));
}

std::string CConPanelImp::formatNewestDate() {
    return formatDate(dateOf(getLastIndex()));
}

std::string CConPanelImp::formatCurrentTime() {
    return formatTime(timeOf(getPosition()));
}

std::string CConPanelImp::formatCurrentDate() {
    return formatDate(dateOf(getPosition()));
}
