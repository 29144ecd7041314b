#pragma once

// The state machines and activities of one module definition as the diagram library lays them out
// and draws them.

#include "platform/DcTypes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builds each state machine, then each activity, of the definition as a new diagram, marks the
// nodes named in `active`, draws it at 1:1 on white 2100 x 2100 into `folder`/<Name>.png (the
// folder made when missing) and prints its listing (DiagramListing.h), with the hit of `hit`. False,
// with a message on standard error, for an unknown definition or a picture that was not written.
bool drawDefinitionDiagrams(std::string_view definition, const std::filesystem::path& folder,
                            const std::vector<std::string>& active, std::optional<platform::Point> hit);
