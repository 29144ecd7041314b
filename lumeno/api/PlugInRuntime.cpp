// The state that the main program and the plug-in share while the visualisation runs: the
// requests it polls (each poll clears its request), the host's flags, the run-time system object's
// modes and burst times, and the element chosen for a linear protocol.

#include "interfaces/PlugInServices.h"
#include "interfaces/SimDll.h"

#include "lumeno/elements/ENum.h"
#include "lumeno/model/BurstGraph.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"
#include "lumeno/views/ViewInputState.h"
#include "platform/Codec.h"

#include <utility>

namespace {

// Stands in for a value or date while no element is chosen; piGetBezugstext answers the same three
// dashes as UTF-16.
constexpr const char* noLinearValue = "---";
constexpr int16_t analogInput = 8;

// An entry of the project's simulation library; null while none is loaded or it lacks the entry.
template <typename Entry> Entry simEntry(const char* name) {
    // The cast is unchecked, so Entry must match the real signature of the named function. Callers
    // have to test the result for null before calling it.
    platform::DynamicLibrary& library = systemSettings().simDll;
    return library.loaded() ? reinterpret_cast<Entry>(library.symbol(name)) : nullptr;
}

// Null while no element is chosen and again after piClearElement, so each caller tests it first.
Element* linearElement() {
    return viewInputState().requests.linearProtocolElement;
}

// Reading and clearing are one step: a request raised once gives 1 on the first poll and 0 on the
// next.
short takeRequest(bool& request) {
    return std::exchange(request, false) ? 1 : 0;
}

} // namespace

short piOnOpenLinearProt() {
    return takeRequest(viewInputState().requests.openLinearProtocol);
}

short piOnOpenTaskview() {
    return takeRequest(viewInputState().requests.openTaskView);
}

short piTestModusChangeRequest() {
    return takeModusChangeRequest();
}

short piGetMultinumCursorid() {
    // The search stops at the first view with a source set and clears only that one. If two views
    // have one pending, the second is answered by the next call.
    for (SurfaceView* view : openViews().views) {
        ViewState& state = view->viewState();
        if (state.chartCursorSource != 0) {
            return std::exchange(state.chartCursorSource, int16_t{0});
        }
    }
    return 0;
}

double piGetMultinumCursorpos() {
    for (SurfaceView* view : openViews().views) {
        ViewState& state = view->viewState();
        // Here -1.0 marks "no position", because 0 can be a real one. The search is separate from
        // that for the cursor id, so the two answers belong together only if the same view is the
        // first hit in both.
        if (state.chartCursorPosition != -1.0) {
            return std::exchange(state.chartCursorPosition, -1.0);
        }
    }
    return -1.0;
}

// Without a system object the value is dropped, not kept for later, so a call that comes too early
// must be repeated. The other setters that go through plugInSystem() behave alike.
void piSetBurstMode(short burst) {
    if (PlugInSystem* system = plugInSystem()) {
        system->setHostBurst(burst);
    }
}

void piSetRecordingActive(short recording) {
    if (PlugInSystem* system = plugInSystem()) {
        system->setHostRecording(recording);
    }
}

void piSetPreviewOpen(short open) {
    if (PlugInSystem* system = plugInSystem()) {
        system->setPreviewOpen(open);
    }
}

void piTogglePseudoDiagflag() {
    int16_t& force = systemSettings().forceMode;
    // Only 1 switches to 0; any other value becomes 1, so 0 gives 1, then 0 again, while 2 would
    // give 1.
    force = force == 1 ? 0 : 1;
}

short piIsForceModeActive() {
    return systemSettings().forceMode;
}

short piIsProtokollRunning() {
    const PlugInSystem* system = plugInSystem();
    return system ? system->getProtocolState() : int16_t{0};
}

void piSetProtokollState(short state) {
    if (PlugInSystem* system = plugInSystem()) {
        system->setProtocolState(state);
    }
}

void piSetOnlineStatus(short online) {
    if (PlugInSystem* system = plugInSystem()) {
        system->setOnline(online);
    }
}

short piIsCursorModeActive() {
    const PlugInSystem* system = plugInSystem();
    return system && system->isCursorMode() ? 1 : 0;
}

void piToggleCursorMode() {
    if (PlugInSystem* system = plugInSystem()) {
        system->toggleCursorMode();
    }
}

bool piGetVMNumUpdateall() {
    const PlugInSystem* system = plugInSystem();
    return system && system->isUpdateAll();
}

void piSetVMNumUpdateall(bool on) {
    if (PlugInSystem* system = plugInSystem()) {
        system->setUpdateAll(on);
    }
}

bool piIsRecorderInit() {
    const PlugInSystem* system = plugInSystem();
    // The engine handle alone decides: the recorder counts as initialised as soon as the system
    // object holds one.
    return system && system->getEngineHandle() != nullptr;
}

int64_t piGetBurstTime() {
    PlugInSystem* system = plugInSystem();
    const auto ask = simEntry<SimGetTimeFn>("SimGetBurstTime");
    if (!system) {
        return 0;
    }
    // A fresh time is stored in the system object before it is answered. Without the library
    // entry, the time stored last is answered instead.
    if (ask) {
        system->setBurstTime(ask());
    }
    return system->getBurstTime();
}

int64_t piGetBurstGraTime() {
    PlugInSystem* system = plugInSystem();
    return system ? fetchBurstGraphTime(*system) : 0;
}

void piGetBurstConfig(void** config) {
    // In a controller export, or without the library entry, config stays untouched and nothing
    // reports it, so the caller should preset what it points to.
    if (!config || hasMode(MODE_EXPORT_CTR)) {
        return;
    }
    if (const auto store = simEntry<SimGetBurstConfigFn>("SimGetBurstConfig")) {
        store(config);
    }
}

std::string piGetLinProtElemSingInstName() {
    Element* element = linearElement();
    Modul* root = runModel().root.get();
    // The element is looked up from the model's root to find the module that owns it; without a
    // root or an owner the name is empty. An element "Speed" in a module "Pump" gives
    // "Pump_Speed".
    const Modul* owner = element && root ? root->findElementOwner(element) : nullptr;
    if (!owner) {
        return {};
    }
    return owner->getName() + "_" + element->getName();
}

std::string piGetLinearAct() {
    Element* element = linearElement();
    return element ? platform::utf16ToWindows1252(element->getValueText(0)) : noLinearValue;
}

std::u16string piGetBezugstext() {
    Element* element = linearElement();
    if (!element) {
        return u"---";
    }
    auto* numeric = dynamic_cast<ENum*>(element);
    // A numeric element formats its upper limit with the unit, any other gives its own text for
    // it. Both are Windows-1252 and are widened to join the UTF-16 dialog text.
    const std::string high = numeric ? numeric->formatWithUnit(numeric->getHigh()) : element->getHighText();
    return dlgTexts().getText("LINPROT_ABWEICHUNG_IN") + u" " + platform::windows1252ToUtf16(high);
}

// Answers 0 with an emptied description when no element is chosen, 1 for an element whose assign
// type is analogInput, and 2 for any other.
short piGetDesctext(std::u16string& description) {
    Element* element = linearElement();
    if (!element) {
        description.clear();
        return 0;
    }
    description = element->getDesc();
    return element->getAssignType() == analogInput ? 1 : 2;
}

std::u16string piGetUnittext() {
    Element* element = linearElement();
    return element ? element->getUnit(0) : std::u16string();
}

std::string piGetLinearDatum() {
    Element* element = linearElement();
    if (!element) {
        return noLinearValue;
    }
    std::string date;
    element->getLinearDatum(date);
    return date;
}

// The row is passed on without a range check here; without an element the text is empty.
std::string piGetLinearDaten(short row) {
    std::string text;
    if (Element* element = linearElement()) {
        element->getLinearDaten(row, text);
    }
    return text;
}

void piGetLinearDaten(short row, std::string& first, std::string& second, std::string& third) {
    // Cleared first, so that the caller's old texts cannot pass for a row when no element is
    // chosen.
    first.clear();
    second.clear();
    third.clear();
    if (Element* element = linearElement()) {
        element->getLinearDaten3(row, first, second, third);
    }
}

void piAddLinearDaten(const char* setValue, const char* measuredValue) {
    if (Element* element = linearElement()) {
        // Null texts become empty ones, so a row can be added with one side missing.
        element->addLinearDaten(setValue ? setValue : "", measuredValue ? measuredValue : "");
    }
}

void piDelLinearDaten() {
    if (Element* element = linearElement()) {
        element->delLinearDaten();
    }
}

void piSaveLinearDaten() {
    if (Element* element = linearElement()) {
        element->saveLinearDaten();
    }
}

void piLoadLinearDaten() {
    if (Element* element = linearElement()) {
        element->loadLinearDaten();
    }
}

void piClearElement() {
    // Only the choice is dropped, the element's data is not deleted here. From now on the getters
    // give their empty answers and the calls that add, delete, save or load do nothing.
    viewInputState().requests.linearProtocolElement = nullptr;
}
