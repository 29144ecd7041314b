/*
 * Turns a window's mouse and key events into module clicks and display keys. Clicks reach the
 * module with a code: 1 for a left press or a drag move, 2 for a right press, 3 for a release and
 * 4 for a double click. The run's OpenViews carries a drag from call to call: a press clears the
 * pressed objects before the module handles it, a move binds one of them as captured, and the
 * release unbinds it. Keys go through viewKeyCode, whose answer decides whether the display's
 * queue gets them too.
 */
#include "lumeno/views/ViewInput.h"

#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/Element.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/model/Modul.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/views/ModulClicks.h"
#include "lumeno/views/ViewFocus.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/views/ViewInputState.h"
#include "lumeno/views/ViewKeys.h"

namespace {

// Element fields drawn as a moving or a turning picture follow a drag.
constexpr int kindLinePicture = 36;
constexpr int kindRotPicture = 37;

void clickModul(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type, platform::Point at,
                int code) {
    handleViewClick(modul, ctx, at, code, surface, type, nullptr, {});
}

// A null object, another kind of object or a field without an element definition ends as kind 0,
// which does not follow a drag.
bool followsDrag(VisObj* object) {
    auto* field = dynamic_cast<VisElem*>(object);
    auto* def = field ? dynamic_cast<VisElemDef*>(field->getDefinition()) : nullptr;
    const int kind = def ? def->getKind() : 0;
    return kind == kindLinePicture || kind == kindRotPicture;
}

// Binds the drag to `object` and moves it, unless another object is bound already.
void drag(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type, platform::Point at,
          VisObj* object) {
    OpenViews& views = openViews();
    if (!views.capturedObject) {
        views.capturedObject = object;
    }
    if (views.capturedObject == object) {
        // The move is sent as a plain click with code 1 and not through pressButton, which would
        // clear the pressed object that the next move needs.
        clickModul(ctx, modul, surface, type, at, 1);
    }
}

// Every run binds the display library's key queues; a test may take them away.
DisplayKeyQueue* displayKeys() {
    return elemFieldState().keys;
}

} // namespace

// With offsets (5, 10), the device point (30, 40) becomes (35, -50).
platform::Point surfacePointOf(platform::Point device, platform::Point moduleOffset) {
    return {device.x + moduleOffset.x, -device.y - moduleOffset.y};
}

void pressButton(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type, platform::Point at,
                 int code) {
    OpenViews& views = openViews();
    // Cleared before the click is handled, so that a press that finds nothing leaves no object of
    // an earlier press to be dragged.
    views.pressedField = nullptr;
    views.pressedObject = nullptr;
    views.clickedModul = &modul;
    clickModul(ctx, modul, surface, type, at, code);
}

void releaseLeftButton(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type,
                       platform::Point at) {
    // Unbound before the module sees the release, so its handling already finds no captured
    // object.
    openViews().capturedObject = nullptr;
    clickModul(ctx, modul, surface, type, at, 3);
}

void doubleClickLeft(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type,
                     platform::Point at) {
    clickModul(ctx, modul, surface, type, at, 4);
    clickModul(ctx, modul, surface, type, at, 1);
}

void dragLeft(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type, platform::Point at) {
    OpenViews& views = openViews();
    views.clickedModul = &modul;
    // Both tests may pass in one move. The field comes first and binds the drag, after which drag
    // ignores the display.
    if (VisObj* field = views.pressedField; field && followsDrag(field)) {
        drag(ctx, modul, surface, type, at, field);
    }
    if (VisObj* object = views.pressedObject; object && object->getType() == VisType::Display) {
        drag(ctx, modul, surface, type, at, object);
    }
}

void pressKey(const DrawContext& ctx, Modul* modul, std::string_view surface, int32_t virtualKey, int32_t keyData,
              bool leftControl, bool shift) {
    const ViewKeyCode key = viewKeyCode(virtualKey, keyData, leftControl, shift);
    if (!modul || !modul->embDisplay) {
        return;
    }
    modul->handleKeyDown(ctx, key.code, surface);
    // A plain letter is not marked for the display here; it arrives through typeToDisplay as a
    // typed character.
    if (key.toDisplay) {
        if (DisplayKeyQueue* keys = displayKeys()) {
            keys->putKeyInQueue(static_cast<int16_t>(modul->embDisplay->number), key.code);
        }
    }
}

void releaseKey(Modul* modul) {
    if (modul && modul->embDisplay) {
        if (DisplayKeyQueue* keys = displayKeys()) {
            keys->releaseKey(static_cast<int16_t>(modul->embDisplay->number));
        }
    }
}

void typeToDisplay(Modul* modul, int32_t character) {
    // Tab is left out because pressKey has already queued it; it would otherwise arrive twice.
    if (character != '\t' && openViews().displayInputMode && modul && modul->embDisplay) {
        if (DisplayKeyQueue* keys = displayKeys()) {
            keys->putKeyInQueue(static_cast<int16_t>(modul->embDisplay->number), static_cast<int16_t>(character));
        }
    }
}

void spinStep(const ViewState& view, VisObj* firstVisible, platform::Point at, bool down) {
    // Only the first visible object at the point counts: if it is no element field, nothing is
    // stepped, even with a field beneath it.
    auto* field = dynamic_cast<VisElem*>(visibleObjectAt(view, firstVisible, at));
    if (!field || !field->getElement()) {
        return;
    }
    field->onSpinChange(spinStepValue(*field->getElement(), down));
}
