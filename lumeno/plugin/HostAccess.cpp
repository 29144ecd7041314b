/*
 * Gives the library access to the host objects bound to the current run and builds element writes
 * and playback checks on them. The binding is looked up anew on each call. A missing program host
 * raises an exception, whereas a missing plug-in host yields null or 0, which the write and
 * playback functions treat as nothing to write to and as not playing back.
 */
#include "lumeno/plugin/HostAccess.h"

#include "lumeno/plugin/RunBinding.h"
#include "lumeno/plugin/RuntimeMessages.h"

#include <stdexcept>

namespace {

// "No connection to the controller: the object cannot be operated."
constexpr int32_t notOperableOffline = 30034;
constexpr int32_t notWrittenInPlayback = 30084;
constexpr int32_t notWrittenOnline = 30085;
// The record panel's mode while it plays a recording back.
constexpr int playbackPanelMode = 2;

} // namespace

HostAccess& hostAccess() {
    return RunBinding<HostAccess>::current();
}

LumenoHost& lumenoHost() {
    LumenoHost* program = hostAccess().program;
    if (!program) {
        throw std::logic_error("the run of the plug-in library has no host");
    }
    return *program;
}

PlugInHost* pluginHost() {
    return hostAccess().host;
}

rw_channel* getHostChannel() {
    PlugInHost* host = pluginHost();
    return host ? host->getHostChannel() : nullptr;
}

CConnection* getHostConnection() {
    PlugInHost* host = pluginHost();
    return host ? host->getHostConnection() : nullptr;
}

// The fallback 0 differs from playbackPanelMode, so playingBack is false without a host.
int getHostPanelMode() {
    PlugInHost* host = pluginHost();
    return host ? host->getHostPanelMode() : 0;
}

const uint8_t* valueBlockBytes(int64_t offset, std::size_t size) {
    const std::span<const uint8_t> block = hostAccess().valueBlock;
    // The order keeps the subtraction from wrapping: offset is known to lie within the block
    // before it is subtracted. In a block of 100 bytes, offset 96 with size 8 fails because 8 > 4,
    // while offset 100 with size 0 passes.
    if (offset < 0 || static_cast<uint64_t>(offset) > block.size() ||
        size > block.size() - static_cast<std::size_t>(offset)) {
        return nullptr;
    }
    return block.data() + offset;
}

// Returns false without a message when the host, channel or id vector is missing. The id vector
// comes from the host and goes back to it on both outcomes, before any message is shown.
bool writeElementValue(int32_t elementId, std::string_view name, std::span<const uint8_t> value) {
    PlugInHost* host = pluginHost();
    rw_channel* channel = host ? host->getHostChannel() : nullptr;
    if (!channel) {
        return false;
    }
    gid_vec* ids = host->createGidVec();
    if (!ids) {
        return false;
    }
    host->addGidVecId(ids, elementId);
    channel->setName(name);
    const bool written = channel->writeValues(*ids, value);
    host->deleteGidVec(ids);
    // The connection is fetched only after a failed write, to choose the message: online state 0
    // gives 30034, another state gives 30085 unless a recording is playing.
    CConnection* connection = written ? nullptr : host->getHostConnection();
    if (connection && connection->getOnlineState() == 0) {
        showRuntimeMessageNr(notOperableOffline);
    } else if (connection && !playingBack()) {
        showRuntimeMessageNr(notWrittenOnline);
    }
    return written;
}

bool playingBack() {
    return getHostPanelMode() == playbackPanelMode;
}

// True means the write was refused and the user already told, so the caller should just stop.
bool refuseWriteWhilePlayingBack(const void* cause) {
    if (!playingBack()) {
        return false;
    }
    showRuntimeMessageFrom(cause, notWrittenInPlayback);
    return true;
}
