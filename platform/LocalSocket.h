#pragma once

// Hand-overs between the programs of one user on one machine: Unix-domain stream sockets in a
// folder that only the user can enter, "$XDG_RUNTIME_DIR/vorlane" (mode 0700). A peer must run
// under the same user id, which the kernel vouches for; a socket of anybody else is never used.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The folder, made with mode 0700 when it is missing. None when XDG_RUNTIME_DIR is unset or
// relative, or when the folder is not a folder of this user that only this user can enter.
std::optional<std::filesystem::path> userRuntimeFolder();

// Connects to the socket `name` of that folder and writes `bytes`. Answers why nothing was sent
// (no folder, nobody listening, a listener of another user, a failed write); empty when it was
// sent whole.
std::string sendToUserSocket(std::string_view name, std::string_view bytes);

} // namespace platform
