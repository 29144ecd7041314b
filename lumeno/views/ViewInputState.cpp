#include "lumeno/views/ViewInputState.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/RunBinding.h"

ViewInputState& viewInputState() {
    return RunBinding<ViewInputState>::current();
}

VisObj* activeObjectOf(const Modul* modul) {
    const auto& active = viewInputState().activeObjects;
    const auto found = active.find(modul);
    return found != active.end() ? found->second : nullptr;
}

void reportNotDone(std::string_view what, std::string_view waitsFor) {
    auto& reported = viewInputState().reported;
    if (reported.find(what) == reported.end()) {
        reported.emplace(what);
        errHandler().send(ErrHandler::Severity::Warning, "surface window: " + std::string(what) +
                                                             " is not done; it waits for " + std::string(waitsFor));
    }
}
