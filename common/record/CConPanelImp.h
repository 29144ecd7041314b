#pragma once

// The record panel's one door to the exchange engine: it switches recording and the recording
// thread's events, moves the playback position, seeks by record number or by a share of the
// recording, and formats the record numbers and time stamps that the panel and the main frame
// show. Every count and stamp is the measurement file's.
//
// Each move stores its refresh flag in the engine before the position changes, so that the
// plug-in's next display update, which takes the flag once as its navigation mark, never sees a
// moved position without it.

#include "common/record/afr_sync.h"

#include <cstdint>
#include <string>

class CSystemSetup;
class ConPanelCalls;
class ctr_engine;
class ctr_engine_handle;

class CConPanelImp {
public:
    // The handle of the set-up's read channel, the one the plug-in's system object reads; without
    // a read channel every switch does nothing and the recording counts as empty.
    CConPanelImp(CSystemSetup& setup, ConPanelCalls& calls);
    // `engine` may be null: parameter records, the burst flag and the recording lock are then
    // left out.
    CConPanelImp(ctr_engine_handle* handle, ctr_engine* engine, ConPanelCalls& calls);
    virtual ~CConPanelImp();
    CConPanelImp(const CConPanelImp&) = delete;
    CConPanelImp& operator=(const CConPanelImp&) = delete;

    ctr_engine_handle* getHandle() const { return handle_; }

    // --- Engine switches ---------------------------------------------------------------------
    void startRecording();
    void stopRecording();
    void setBurstEvent();
    void resetBurstEvent();
    void setReceiveEvent();
    void resetReceiveEvent();
    bool isRecording();
    void recordOnce();
    void setPlaybackActive();
    void clearPlaybackActive();
    bool isPlaybackActive();
    // Stops recording, empties the measurement file at position 0, and starts recording again
    // when `restart`.
    void clear(bool restart);
    // The engine's current parameter values into the parameter file.
    void writeParameterRecord();
    void setBurstFlag(bool on);
    bool getBurstFlag() const;
    // The recording lock shared with the recording thread; null without an engine.
    afr_sync::critical_section* recorderLock();

    // --- Position moves ----------------------------------------------------------------------
    void stepForward(int32_t n, int16_t flag);
    void stepBack(int32_t n, int16_t flag);
    void gotoStart(int16_t flag);
    void gotoEnd(int16_t flag);
    // Beyond the last record goes to the last, 0 or below to the first.
    void seek(int32_t target, int16_t flag);
    // `ratio` of the recording: by record index in the compressed trend mode, else by time, so
    // that the position follows the chart cursor; equal first and last stamps do not move.
    void seekToRatio(double ratio, int16_t flag);

    // --- Readers and formatters --------------------------------------------------------------
    // -1 while the recording is empty.
    int32_t getLastIndex();
    int32_t getCount() { return getLastIndex() + 1; }
    int32_t getPosition();
    // Position + 1, 0 while empty: the panel counts records from 1.
    int32_t getCurrentNumber();
    std::string formatCurrentNumber();
    std::string formatCount();
    std::string formatFirstTime();
    std::string formatFirstDate();
    std::string formatNewestTime();
    std::string formatNewestDate();
    std::string formatCurrentTime();
    std::string formatCurrentDate();

    // "%02d:%02d:%02d.%03d" of milliseconds since midnight; "%02d.%02d.%d" of a packed date.
    static std::string formatTime(int32_t milliseconds);
    static std::string formatDate(int32_t packedDate);
    static std::string formatNumber(int32_t number);

private:
    int32_t timeOf(int32_t index);
    int32_t dateOf(int32_t index);

    ctr_engine_handle* handle_;
    ctr_engine* engine_;
    ConPanelCalls& calls_;
};
