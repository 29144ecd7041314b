#pragma once

// The twenty classes of actions that the model lists: each answers its type code, takes its DID
// under its own context word and clones itself with the rest of the chain. The reader makes them
// from their tags.

#include "lumeno/behaviour/CallActions.h"
#include "lumeno/behaviour/NavigationActions.h"
#include "lumeno/behaviour/ValueActions.h"

#include <memory>
#include <string_view>

// A new action of the class that the model tag names; null for any other tag.
std::unique_ptr<Action> makeAction(std::string_view tag);
