/*
 * Hands out the current run's input state and looks up active objects without adding entries for
 * unknown modules.
 */
#include "lumeno/views/ViewInputState.h"

#include "lumeno/plugin/RunBinding.h"

ViewInputState& viewInputState() {
    return RunBinding<ViewInputState>::current();
}

VisObj* activeObjectOf(const Modul* modul) {
    const auto& active = viewInputState().activeObjects;
    const auto found = active.find(modul);
    return found != active.end() ? found->second : nullptr;
}
