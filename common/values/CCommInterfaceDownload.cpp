#include "common/values/CCommInterface.h"

#include "common/values/channel.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr int32_t messageDownloadStarted = 1025;
constexpr int32_t messageDownloadEnded = 1026;
constexpr int32_t messageRecordsSoFar = 1027;
constexpr int32_t messageRecordTotal = 1030;
constexpr int32_t questionDownload = 30002;
constexpr int32_t messageNoBurstChannel = 10002;
constexpr int32_t messageNoProtocol = 10058;
// The records a download keeps before they go into the recording.
constexpr int32_t downloadCapacity = 10000;
// The worker's pause after each record, which leaves the main window time for the progress.
constexpr uint32_t recordPauseMs = 2;

// The 8 bytes of stamp and the elements' values one after the other.
std::size_t recordLengthOf(const std::vector<comm_element>& elements) {
    return std::accumulate(elements.begin(), elements.end(), std::size_t{8}, [](std::size_t sum, const comm_element& e) {
        return sum + static_cast<std::size_t>(std::max(e.size, 0));
    });
}

} // namespace

void CCommInterface::startProtocolDownload() {
    if (!connection_ || downloadRunning_.load()) {
        return;
    }
    // A download that ended is joined before the next one starts.
    waitForProtocolDownload();
    CommApplication* application = options_.application.get();
    const int32_t kind = connection_->getProtocolKind();
    if (kind == 0) {
        if (application) {
            application->raiseMessage(messageNoProtocol);
        }
        return;
    }
    if (kind != 1 && kind != 2) {
        return;
    }
    if (kind == 1 && options_.protocolPlugIn) {
        options_.protocolPlugIn->buildProtElemTab();
    }
    if (!burstChannel_) {
        if (application) {
            application->raiseMessage(messageNoBurstChannel);
        }
        return;
    }
    // Asked here, on the thread of the windows, before any worker holds the line.
    if (!options_.window || !options_.window->askQuestion(questionDownload)) {
        return;
    }
    if (kind == 1 && !prepareHeaderDownload()) {
        return;
    }
    // The worker asks the plug-in nothing: what it needs is taken and told here.
    takePlugInValues();
    if (kind == 1 && options_.protocolPlugIn) {
        options_.protocolPlugIn->setProtokollState(1);
        protocolStateSet_.store(true);
    }
    abortDownload_.store(false);
    downloadRunning_.store(true);
    downloadThread_ = std::thread([this, kind] {
        if (kind == 1) {
            downloadWithHeader();
        } else {
            downloadPlain();
        }
        downloadRunning_.store(false);
    });
}

void CCommInterface::abortProtocolDownload() {
    protocolStateSet_.store(false);
    if (options_.protocolPlugIn) {
        options_.protocolPlugIn->setProtokollState(0);
    }
    abortDownload_.store(true);
}

void CCommInterface::protocolDownloadEnded() {
    if (protocolStateSet_.exchange(false) && options_.protocolPlugIn) {
        options_.protocolPlugIn->setProtokollState(0);
    }
}

void CCommInterface::waitForProtocolDownload() {
    if (downloadThread_.joinable()) {
        downloadThread_.join();
    }
    protocolDownloadEnded();
}

bool CCommInterface::prepareHeaderDownload() {
    options_.window->openTemporaryRecording();
    if (engine_) {
        engine_->writeParameterRecord();
    }
    // The library connection lets the operator choose the protocol here, so this too stays on the
    // thread of the windows.
    return connection_->prepareProtocolDownload() != 0;
}

void CCommInterface::keepDownloadedRecord(const std::vector<char>& record, int32_t capacity) {
    if (burstChannel_->add(record.data()) == 1) {
        return;
    }
    // A full buffer goes into the recording, so that a long protocol loses no record.
    flushDownloadedRecords();
    burstChannel_->beginBuffered(0, capacity);
    burstChannel_->add(record.data());
}

void CCommInterface::flushDownloadedRecords() {
    // The records carry the protocol's own, earlier stamps; nothing else is recorded during the
    // burst, so the recording takes them from here on.
    if (engine_) {
        engine_->restartRecordTimeline();
    }
    burstChannel_->endBuffered();
}

void CCommInterface::downloadWithHeader() {
    ProtocolWindow& window = *options_.window;
    const std::size_t length = std::max(recordLengthOf(recordedList_), burstChannel_->getRecordLength());
    std::vector<char> record(length, 0);
    connection_->lock();
    burstChannel_->beginBuffered(0, downloadCapacity);
    window.notify(messageDownloadStarted, 0);

    connection_->readProtocolHeader(recordedList_, recordedPaths_);
    const int32_t first = connection_->getProtocolFirstRecord();
    const int32_t last = connection_->getProtocolLastRecord();
    connection_->protocolRecordNumber = first;
    window.notify(messageRecordTotal, last - first);
    std::fill(record.begin(), record.end(), 0);

    // Each chosen record, from the first to the last, is fetched once.
    int32_t count = 0;
    bool firstCall = true;
    while (!abortDownload_.load() && connection_->protocolRecordNumber <= last) {
        if (!connection_->readProtocolRecord(recordedList_, record.data(), firstCall)) {
            break;
        }
        firstCall = false;
        keepDownloadedRecord(record, downloadCapacity);
        ++count;
        window.notify(messageRecordsSoFar, count);
        platform::sleepMs(recordPauseMs);
    }

    if (count > 0) {
        setRecordingModified(true);
    }
    // The engine's burst flag stands since the buffered channel began its burst.
    if (engine_) {
        engine_->setBurstEvent();
    }
    flushDownloadedRecords();
    // The plug-in learns of the end on the thread of the windows, through this message.
    window.notify(messageDownloadEnded, 0);
    connection_->unlock();
}

void CCommInterface::downloadPlain() {
    ProtocolWindow& window = *options_.window;
    std::vector<char> plain(recordLengthOf(ioList_), 0);
    // The burst channel records the recorded list: each input and output goes to its place there,
    // every other element keeps its no-value marker.
    std::vector<char> record(std::max(recordLengthOf(recordedList_), burstChannel_->getRecordLength()), 0);
    std::vector<std::size_t> ioPlaces;
    {
        std::size_t at = 8;
        for (const comm_element& element : recordedList_) {
            if (element.areaClass == 0) {
                ioPlaces.push_back(at);
            } else {
                fillNoValueMarkers(element, record.data() + at);
            }
            at += static_cast<std::size_t>(std::max(element.size, 0));
        }
    }

    if (engine_) {
        engine_->writeParameterRecord();
    }
    setRecordingModified(true);
    connection_->lock();
    burstChannel_->beginBuffered(0, downloadCapacity);
    window.notify(messageDownloadStarted, 0);
    int32_t count = 0;
    while (!abortDownload_.load() && connection_->readProtocolRecordPlain(ioList_, plain.data())) {
        std::memcpy(record.data(), plain.data(), 8);
        std::size_t from = 8;
        for (std::size_t i = 0; i < ioPlaces.size(); ++i) {
            const auto size = static_cast<std::size_t>(std::max(ioList_[i].size, 0));
            std::memcpy(record.data() + ioPlaces[i], plain.data() + from, size);
            from += size;
        }
        keepDownloadedRecord(record, downloadCapacity);
        ++count;
        window.notify(messageRecordsSoFar, count);
    }
    flushDownloadedRecords();
    window.notify(messageDownloadEnded, 0);
    connection_->unlock();
}
