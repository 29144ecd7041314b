#pragma once

// The main program as a run of the plug-in sees it: the host that answers element writes, key
// codes and the record panel's mode, the controller data block of the last transfer, which the
// elements read their values from, and the host of everything else the library asks of the program
// that hosts it.

#include "interfaces/LumenoHost.h"
#include "interfaces/PlugInHost.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct HostAccess {
    // Not owned; null while the main program has not registered itself (tools, export modes).
    PlugInHost* host = nullptr;
    // The data block of the last transfer, in the host's byte order; not owned, valid while the
    // elements read it.
    std::span<const uint8_t> valueBlock;
    // Not owned; the run's own headless host until the main program sets itself (PlugInRun::setHost).
    LumenoHost* program = nullptr;
};
// The current run's.
HostAccess& hostAccess();

// The program that hosts the current run. Throws std::logic_error when the run has none.
LumenoHost& lumenoHost();

// Null without a host.
PlugInHost* pluginHost();
rw_channel* getHostChannel();
CConnection* getHostConnection();
// 0 without a host.
int getHostPanelMode();

// The `size` bytes at `offset` of the data block; null when they do not lie wholly inside it.
const uint8_t* valueBlockBytes(int64_t offset, std::size_t size);

// Whether the record panel plays a recording back: what the views show is then recorded, not the
// controller's.
bool playingBack();
// An operator's write to the controller while a recording plays back is refused before anything is
// offered or sent (run-time message 30084): the recorded value is no current one, and the
// controller would change without the operator seeing it. True when refused. `cause` is the object
// that wanted to write: a permanent action that writes on every update cycle is told of once.
bool refuseWriteWhilePlayingBack(const void* cause);

// Writes one element's value to the controller: an id list with the element's id is made by the
// host, the channel is named and given the value bytes, and the list is given back. Nothing without
// a host or a channel. A write refused is shown to the operator, who would otherwise see the old
// value stay without a reason: offline with run-time message 30034, online with 30085. False when
// the value was not written.
bool writeElementValue(int32_t elementId, std::string_view name, std::span<const uint8_t> value);
