#pragma once

// The main program as a run of the plug-in sees it: the host that answers element writes, key
// codes and the record panel's mode, and the controller data block of the last transfer, which the
// elements read their values from.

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
};
// The current run's.
HostAccess& hostAccess();

// Null without a host.
PlugInHost* pluginHost();
rw_channel* getHostChannel();
CConnection* getHostConnection();
// 0 without a host.
int getHostPanelMode();

// The `size` bytes at `offset` of the data block; null when they do not lie wholly inside it.
const uint8_t* valueBlockBytes(int64_t offset, std::size_t size);

// Writes one element's value to the controller: an id list with the element's id is made by the
// host, the channel is named and given the value bytes, and the list is given back. Nothing without
// a host or a channel.
void writeElementValue(int32_t elementId, std::string_view name, std::span<const uint8_t> value);
