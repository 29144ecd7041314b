/*
 * Builds the program's state and gives callers without a reference a way to it through the
 * binding, asking first whether one is bound.
 */
#include "common/app/state/CommonAppState.h"

// binding_ is declared last, so it is set up after the other members are ready and destroyed
// before them.
CommonAppState::CommonAppState(std::unique_ptr<CLang> menu, std::unique_ptr<CLang> mail, std::unique_ptr<CLang> modem,
                               SettingsAccess& settings)
    : menuTexts(std::move(menu)), mailTexts(std::move(mail)), modemTexts(std::move(modem)), passwordList(settings),
      binding_(*this) {}

CommonAppState::~CommonAppState() = default;

std::string piGetTemporaryFilename(bool withExtension) {
    if (!platform::Binding<CommonAppState>::isBound()) {
        return {};
    }
    const CommonAppState& state = platform::Binding<CommonAppState>::current();
    return withExtension ? state.temporaryRecordingBase + ".qlf" : state.temporaryRecordingBase;
}

CommonAppState* boundAppState() {
    return platform::Binding<CommonAppState>::isBound() ? &platform::Binding<CommonAppState>::current() : nullptr;
}
