/*
 * Routes a mouse event on a module's surface to the object under the point, to a window's menu or
 * to the modules shown inside it. handleViewClick first walks the visible objects, records hits in
 * the shared input state and calls itself for modules shown by icons and full views, with the
 * point moved into their coordinates. For presses and right presses it then hands the recorded
 * field and object to runPopupMenu, which acts by object type. A result of 1 means the click was
 * taken and ends the search at each level; a right press that nobody takes ends in the module's
 * own menu.
 */
#include "lumeno/views/ModulClicks.h"

#include "lumeno/actionobj/VisActionIcon.h"
#include "lumeno/fields/VisDef.h"
#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/views/ViewInputState.h"
#include "interfaces/LumenoHost.h"
#include "platform/Codec.h"

#include <string>

namespace {

// The first two tell apart a press on an inoperable object while the host is offline (30034) and
// online (30035); the third answers a press on a signal icon's field that has no element.
constexpr int32_t runtimeNotOperable = 30034;
constexpr int32_t runtimeNotOperableOnline = 30035;
constexpr int32_t runtimeNoElement = 10038;

// Element fields drawn as a turning picture are dragged, not clicked.
constexpr int kindRotPicture = 37;

enum Event : int { press = 1, rightPress = 2, release = 3, doubleClick = 4 };

bool contains(const platform::Rect& rect, platform::Point point) {
    // Surface y grows upwards, so bottom is the smaller value: with top 0 and bottom -450, y =
    // -100 lies inside. Edges count as inside, so a point on a shared edge hits both objects.
    return rect.left <= point.x && point.x <= rect.right && rect.bottom <= point.y && point.y <= rect.top;
}

platform::Point minus(platform::Point a, platform::Point b) {
    return {a.x - b.x, a.y - b.y};
}

platform::Point plus(platform::Point a, platform::Point b) {
    return {a.x + b.x, a.y + b.y};
}

int elemDefKind(VisObj* object) {
    auto* field = dynamic_cast<VisElem*>(object);
    auto* def = field ? dynamic_cast<VisElemDef*>(field->getDefinition()) : nullptr;
    // 0 stands for anything that is not an element field with an element definition, so callers
    // can compare kinds without checking the type further.
    return def ? def->getKind() : 0;
}

std::string description(Modul& modul) {
    return platform::utf16ToWindows1252(modul.getDesc());
}

void logLine(const std::string& text) {
    errHandler().send(ErrHandler::Severity::Log, text);
}

// Where a menu opens: the point in the client area of the window (y down), shifted by the view's
// scroll position.
platform::Point menuPoint(const DrawContext& ctx, platform::Point surfacePoint) {
    // Point (50, -120) with scroll (10, 100) gives x = 50 - 10 = 40 and y = -(-120 + 100) = 20. A
    // view without element fields counts as not scrolled.
    const platform::Point scroll = ctx.view.elemFields ? ctx.view.elemFields->scrollPosition() : platform::Point{};
    return {surfacePoint.x - scroll.x, -(surfacePoint.y + scroll.y)};
}

// The windows' side of the view that got the input. A picture drawn for no window has none: its
// clicks open nothing, and where a window is missing the click logs it as for a closed one.
IconViewHost* windows(const DrawContext& ctx) {
    return ctx.view.iconViews;
}

IconViewHost* ownWindow(const DrawContext& ctx, Modul& modul, std::string_view surface, int16_t type) {
    IconViewHost* host = windows(ctx);
    return host ? host->ownWindow(&modul, surface, type) : nullptr;
}

// The number of a debug module's numbered surface, "1" to "10"; 0 for any other name.
int16_t surfaceNumber(std::string_view surface) {
    for (int16_t number = 1; number <= 10; ++number) {
        // The whole text must match, so "0", "01" and "11" give 0.
        if (surface == std::to_string(number)) {
            return number;
        }
    }
    return 0;
}

bool hasObjects(Modul* modul, int16_t type, std::string_view name) {
    Surface* surfaces = modul ? modul->getFirstSurface() : nullptr;
    // Looks for a first object rather than for the surface, so a surface that exists but is empty
    // counts as nothing to show.
    return surfaces && surfaces->findFirstVisObj(type, name);
}

void refreshViews(const DrawContext& ctx) {
    if (IconViewHost* host = windows(ctx)) {
        host->updateViews();
    }
}

// The module's menu when nothing took a right click.
void openModulMenu(Modul& modul, const DrawContext& ctx, platform::Point point, std::string_view surface,
                   int16_t type, IconViewHost* hostView, platform::Point hostOffset) {
    ViewInputState& input = viewInputState();
    const OpenViews& views = openViews();
    // The literal is split after the hex escape because such an escape runs on over following hex
    // digits and would swallow the "ff". The text is Windows-1252, as is what description returns.
    const std::string notOpened = "Konnte das Pop-Up Men\xfc von Modul " + description(modul) + " nicht \xf6" "ffnen!\r\n";
    if (modul.isDebugView != 0) {
        IconViewHost* host = windows(ctx);
        IconViewHost* window = nullptr;
        // A debug module's numbered surfaces are tried in their numbered windows first. When one
        // is found, the pressed object becomes the module's active object before the menu opens.
        // Any other surface, or a missing numbered window, falls back to the module's own window;
        // without that too, no menu opens and nothing is logged.
        if (const int16_t number = surfaceNumber(surface); number != 0 && host) {
            window = host->numberedWindow(&modul, number);
            if (window) {
                input.activeObjects[&modul] = views.pressedObject;
            }
        }
        if (!window) {
            window = ownWindow(ctx, modul, surface, type);
        }
        if (window) {
            window->showModulMenu(&modul, menuPoint(ctx, point));
        }
        return;
    }
    if (hostView) {
        // The point is relative to this module, while the menu opens in the outer window, so the
        // host offset is added before the conversion.
        hostView->showModulMenu(&modul, menuPoint(ctx, plus(point, hostOffset)));
        return;
    }
    if (IconViewHost* window = ownWindow(ctx, modul, surface, type)) {
        window->showModulMenu(&modul, menuPoint(ctx, point));
    } else {
        logLine(notOpened);
    }
}

// A right click on an icon: the menus of what lies under the point inside it, in `window`.
int rightClickIcon(Modul& modul, const DrawContext& ctx, VisIcon& icon, platform::Point point,
                   platform::Point hostOffset, IconViewHost* hostView, std::string_view surface, int16_t type,
                   bool signalIcon) {
    const platform::Point atIcon = minus(point, icon.offset);
    const std::string notOpened = "Cannot open the visualization of module " + description(modul) + " !\r\n";
    // A signal icon's own owner decides no debug rule: its module menu opens wherever it is.
    Modul* owner = signalIcon ? nullptr : &modul;
    if (hostView) {
        return clickModulIcon(ctx.view, icon, owner, IconClick::Right, atIcon, menuPoint(ctx, plus(point, hostOffset)),
                              *hostView);
    }
    IconViewHost* window = signalIcon ? nullptr : ownWindow(ctx, modul, surface, type);
    if (!window) {
        logLine(notOpened);
        // Counted as taken although no menu opened, so handleViewClick does not go on to open the
        // surrounding module's menu instead.
        return 1;
    }
    return clickModulIcon(ctx.view, icon, owner, IconClick::Right, atIcon, menuPoint(ctx, point), *window);
}

int runOther(Modul& modul, const DrawContext& ctx, VisObj* object, int32_t x, int32_t y, int event,
             platform::Point hostOffset, int16_t type, IconViewHost* hostView, std::string_view surface) {
    ViewInputState& input = viewInputState();
    if (event == press || event == rightPress) {
        // Remembered before the object gets its input, so the later release can reach it even if
        // the pointer has left it by then.
        input.awaitingRelease = object;
    } else if (event == release) {
        // Pressed on A and released on B: A gets its release here, and B is then treated as usual
        // below. If both are the same object, nothing is sent here, because the code below passes
        // the release to fields and displays and would otherwise deliver it twice.
        if (input.awaitingRelease && input.awaitingRelease != object) {
            input.awaitingRelease->onInput(ctx, x, y, release);
        }
        input.awaitingRelease = nullptr;
    }
    const bool field = object->getType() == VisType::Elem;
    // A press goes to an object of whatever type reaches this point; a release only to displays
    // here and to element fields further down.
    if (event == press || (event == release && object->getType() == VisType::Display)) {
        return object->onInput(ctx, x, y, event);
    }
    if (event == rightPress && field) {
        IconViewHost* window = nullptr;
        platform::Point at = menuPoint(ctx, {x, y});
        if (hostView) {
            window = hostView;
            at = menuPoint(ctx, plus({x, y}, hostOffset));
        } else {
            window = ownWindow(ctx, modul, surface, type);
        }
        if (!window) {
            logLine("Cannot open the element-pop-up menu in module " + description(modul) + " !\r\n");
            return 0;
        }
        window->showElementMenu(object, at);
        return 1;
    }
    if ((event == release || event == doubleClick) && field) {
        return object->onInput(ctx, x, y, event);
    }
    // Not taken. For a right press on anything but a field this lets handleViewClick carry on, in
    // the end to the module's menu.
    return 0;
}

} // namespace

int runPopupMenu(Modul& modul, const DrawContext& ctx, VisObj* object, int32_t x, int32_t y, int event,
                 platform::Point hostOffset, int16_t type, IconViewHost* hostView, std::string_view surface) {
    // Callers may pass null: nothing is done, and the views are not refreshed.
    if (!object) {
        return 0;
    }
    const platform::Point point{x, y};
    int result = 0;
    switch (object->getType()) {
    case VisType::Icon: {
        auto& icon = static_cast<VisIcon&>(*object);
        if (event == press) {
            // The icon's own refusals (nothing to show, access too low) end the click as they are.
            const bool refused =
                !hasObjects(icon.modul, Surface::SURFACE_VIS, icon.surfaceName) ||
                elementState().accessLevel < icon.accessLevel;
            IconViewHost* host = windows(ctx);
            if (refused || !host) {
                if (host) {
                    clickModulIcon(ctx.view, icon, &modul, IconClick::Left, {}, {}, *host);
                }
                // Returns past the refresh at the end and counts the click as taken, whatever the
                // icon answered and even without a window side.
                return 1;
            }
            result = clickModulIcon(ctx.view, icon, &modul, IconClick::Left, {}, {}, *host);
        } else if (event == rightPress) {
            result = rightClickIcon(modul, ctx, icon, point, hostOffset, hostView, surface, type, false);
        }
        break;
    }
    case VisType::Full:
        if (event == rightPress) {
            // The outer window wins over the module's own. If neither exists the result stays 0,
            // so the click can still fall through to the module's menu.
            IconViewHost* window = hostView ? hostView : ownWindow(ctx, modul, surface, type);
            if (window) {
                result = clickFullView(ctx.view, static_cast<VisIcon&>(*object), IconClick::Right,
                                       menuPoint(ctx, point), *window);
            }
        }
        break;
    case VisType::SigIcon: {
        auto& icon = static_cast<VisIcon&>(*object);
        if (event == press) {
            // The icon tests its content in its own coordinates, so its place on the surface is
            // taken off first.
            const platform::Point atIcon = minus(point, icon.offset);
            VisObj* hit = nullptr;
            icon.hitTest(ctx.view, static_cast<int16_t>(atIcon.x), static_cast<int16_t>(atIcon.y), hit);
            // An inoperable hit is treated as no hit: the press then opens the signal view, as one
            // on the icon's background does.
            if (hit && hit->isOperable() != 1) {
                hit = nullptr;
            }
            if (hit) {
                auto* field = dynamic_cast<VisElem*>(hit);
                // A field without an element has nothing to operate, so the user gets a message in
                // place of the input. The press still counts as taken.
                if (field && !field->getElement()) {
                    showRuntimeMessageNr(runtimeNoElement);
                } else {
                    hit->onInput(ctx, x, y, press);
                }
            } else {
                // With no objects on the signal surface there is no view to open; the press ends
                // here as taken, without a refresh.
                if (!hasObjects(icon.modul, Surface::SIGNAL, icon.surfaceName)) {
                    return 1;
                }
                if (IconViewHost* host = windows(ctx)) {
                    host->openSignalView(icon.modul, icon.surfaceName);
                }
            }
            result = 1;
        } else if (event == rightPress) {
            result = rightClickIcon(modul, ctx, icon, point, hostOffset, hostView, surface, type, true);
        }
        break;
    }
    case VisType::StatMach:
        // The position is dropped: the picture gets 0, 0 for each event, and its answer decides
        // whether the click was taken.
        result = object->onInput(ctx, 0, 0, event);
        break;
    default:
        result = runOther(modul, ctx, object, x, y, event, hostOffset, type, hostView, surface);
        break;
    }
    refreshViews(ctx);
    return result;
}

int handleViewClick(Modul& modul, const DrawContext& ctx, platform::Point point, int event, std::string_view surface,
                    int16_t type, IconViewHost* hostView, platform::Point hostOffset) {
    ViewInputState& input = viewInputState();
    OpenViews& views = openViews();
    // Reset first, so a click that hits nothing leaves this module without an active object.
    input.activeObjects[&modul] = nullptr;
    // What the click passes on to an inner module opens its menus here, or in this module's window.
    const auto outerWindow = [&]() { return hostView ? hostView : ownWindow(ctx, modul, surface, type); };

    Surface* surfaces = modul.getFirstSurface();
    VisObj* first = surfaces ? surfaces->findFirstVisObj(type, surface) : nullptr;
    // The walk does not stop at a hit. Where objects overlap, a later one overwrites the recorded
    // field or object, so the last hit in the list gets the click.
    for (VisObj* object = first; object; object = object->nextVisible()) {
        if (!contains(object->getRect(ctx.view), point)) {
            continue;
        }
        if (object->getType() == VisType::Elem && elemDefKind(object) == kindRotPicture) {
            // With nothing captured, the field is only recorded and the event ends: no input, no
            // menu. While another object holds the capture, the event ends too. Only the captured
            // field itself goes on and is treated like other fields.
            if (!views.capturedObject) {
                views.pressedField = object;
                input.pressedFieldPoint = point;
                input.pressedFieldOffset = hostOffset;
                return 0;
            }
            if (views.capturedObject != object) {
                return 0;
            }
        }
        if (object->isClickable() != 1) {
            continue;
        }
        // A right press passes even on an inoperable object, so its menu stays reachable.
        if (object->isOperable() != 1 && event != rightPress) {
            if (event == press) {
                auto* field = dynamic_cast<VisElem*>(object);
                // The message is left out for a field whose edit mode is below 1 when dmeOption is
                // set. Either way the walk goes on, so an operable object that overlaps this one
                // can still take the press.
                const bool quiet = field && field->editMode < 1 && systemSettings().dmeOption != 0;
                if (!quiet) {
                    showRuntimeMessageNr(lumenoHost().isOnline() ? runtimeNotOperableOnline : runtimeNotOperable);
                }
            }
            continue;
        }
        switch (object->getType()) {
        case VisType::Elem:
            views.pressedField = object;
            input.pressedFieldPoint = point;
            input.pressedFieldOffset = hostOffset;
            input.activeObjects[&modul] = object;
            break;
        case VisType::Icon:
        case VisType::SigIcon: {
            auto& icon = static_cast<VisIcon&>(*object);
            // Recorded before the inner call, which may replace it with a hit inside the shown
            // module. If that call finds nothing to record, the icon itself remains the pressed
            // object.
            views.pressedObject = object;
            input.pressedObjectPoint = point;
            input.pressedObjectOffset = hostOffset;
            input.activeObjects[&modul] = object;
            // A menu that the shown module opens in the outer window belongs where the icon shows
            // the object, so a right click carries the icon's place as the full view's does.
            const platform::Point offset = event == rightPress ? plus(hostOffset, icon.offset) : hostOffset;
            // With the icon at (100, -50), a click at (130, -70) reaches the shown module as (30,
            // -20). For a right press the offset (100, -50) goes along, so that adding it gives
            // (130, -70) again for the menu.
            if (icon.modul && handleViewClick(*icon.modul, ctx, minus(point, icon.offset), event, icon.surfaceName,
                                              Surface::SURFACE_ICON, outerWindow(), offset) == 1) {
                return 1;
            }
            break;
        }
        case VisType::Full: {
            auto& full = static_cast<VisIcon&>(*object);
            views.pressedObject = object;
            input.pressedObjectPoint = point;
            input.pressedObjectOffset = hostOffset;
            input.activeObjects[&modul] = object;
            // Other events, such as a double click, stay with the full view and are not passed
            // into the shown module.
            if (full.modul && (event == press || event == release || event == rightPress)) {
                const platform::Point offset = event == rightPress ? plus(hostOffset, full.offset) : platform::Point{};
                if (handleViewClick(*full.modul, ctx, minus(point, full.offset), event, full.surfaceName,
                                    Surface::SURFACE_VIS, outerWindow(), offset) == 1) {
                    return 1;
                }
            }
            break;
        }
        case VisType::ActionIcon:
            input.activeObjects[&modul] = object;
            // Actions run during the walk, and the icon is not recorded as pressed object, so
            // runPopupMenu is not called for it on account of this hit.
            if (event == press) {
                static_cast<VisActionIcon*>(object)->runActions(&modul);
            }
            break;
        default:
            views.pressedObject = object;
            input.pressedObjectPoint = point;
            input.pressedObjectOffset = hostOffset;
            input.activeObjects[&modul] = object;
            break;
        }
    }

    if (event == press || event == rightPress) {
        // Each clicked object with the point and host offset of the module that found it.
        struct Clicked {
            VisObj* object;
            platform::Point at;
            platform::Point offset;
        };
        // The field is offered the click before the object; if it takes it, the object gets
        // nothing.
        for (const Clicked& clicked : {Clicked{views.pressedField, input.pressedFieldPoint, input.pressedFieldOffset},
                                       Clicked{views.pressedObject, input.pressedObjectPoint,
                                               input.pressedObjectOffset}}) {
            VisObj* object = clicked.object;
            if (!object) {
                continue;
            }
            // While one object holds the capture, a press meant for another ends here, before the
            // module's menu can open.
            if (views.capturedObject && views.capturedObject != object) {
                return 0;
            }
            if (runPopupMenu(modul, ctx, object, clicked.at.x, clicked.at.y, event, clicked.offset, type, hostView,
                             surface) == 1) {
                return 1;
            }
        }
    }
    if (event == release && input.awaitingRelease) {
        VisObj* awaiting = input.awaitingRelease;
        // Cleared before the call, so input raised from within finds nothing waiting. A shown
        // module's call also runs first and clears it, so the release is delivered once, in that
        // module's coordinates.
        input.awaitingRelease = nullptr;
        awaiting->onInput(ctx, point.x, point.y, release);
    }
    // Reached only if no recorded object and no shown module took the right press and no capture
    // ended it.
    if (event == rightPress) {
        openModulMenu(modul, ctx, point, surface, type, hostView, hostOffset);
    }
    return 0;
}
