// A module's windows: where the views of its surfaces open, from the window states of the last
// run and the surfaces' own settings.

#include "lumeno/model/ModulWindows.h"

#include "interfaces/CLang.h"
#include "lumeno/model/Modul.h"
#include "lumeno/plugin/DlgTexts.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/run/WindowStateList.h"
#include "platform/Codec.h"
#include "platform/DynamicLibrary.h"

#include <algorithm>
#include <vector>
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/VisObj.h"

int16_t openModulSurface(Modul* modul, std::string_view surfaceNumber, int16_t type, int16_t* left, int16_t* top,
                         int16_t* width, int16_t* height, int16_t moduleView) {
    if (!modul) {
        return 0;
    }
    Surface* surface = modul->findSurface(type, surfaceNumber);
    const bool autoOpen = surface && surface->autoOpen;
    const WindowStateKey key{modul->getCName(), std::string(surfaceNumber), type, moduleView};
    const auto giveOut = [&](const WindowStateRect& rect) {
        *left = rect.left;
        *top = rect.top;
        *width = static_cast<int16_t>(rect.right - rect.left);
        *height = static_cast<int16_t>(rect.bottom - rect.top);
    };
    WindowStateList& list = windowStateList();
    // A state recorded in this run (a view closed and opened again) wins over the file's.
    if (WindowState* state = findWindowState(list.head.get(), key)) {
        giveOut({state->left, state->top, state->right, state->bottom, state->zoom});
        state->setOpen(1);
        return 1;
    }
    const std::optional<WindowStateEntry> entry = findWindowStateEntry(list.fileText, key);
    if (!entry) {
        return 0;
    }
    if (entry->hasZoom && surface && surface->getFirstVisObj()) {
        surface->getFirstVisObj()->setDiagramZoom(entry->rect.zoom);
    }
    const bool open = entry->open || autoOpen;
    storeWindowState(key, entry->rect, open ? 1 : 0);
    giveOut(entry->rect);
    return open ? 1 : 2;
}

ModulWindowState& modulWindowState() {
    return RunBinding<ModulWindowState>::current();
}

std::string Modul::composeViewTitle(std::string_view surfaceNumber, std::string_view appended) {
    std::string title;
    Modul* named = this;
    if (isDebugView != 0) {
        const bool energy = surfaceNumber.find("Energy") != std::string_view::npos;
        const CLang* menu = hostMenuTexts();
        const std::u16string prefix = menu ? menu->getText(energy ? "EnergyView" : "ModulDebug") : std::u16string();
        // The menu table's texts narrowed as the title bar of the original took them.
        for (const char16_t c : prefix) {
            title += static_cast<char>(c & 0xFF);
        }
        title += ": ";
        if (outer_) {
            named = outer_;
        }
    }
    title += named->getFullNameNarrow(systemSettings().viewOption != 0 ? 3 : 4);
    title += appended;
    if (!outer_) {
        std::u16string info = platform::windows1252ToUtf16(title);
        info.resize(std::min<std::size_t>(info.size(), 99));
        modulWindowState().rootInfo = std::move(info);
    }
    return title;
}

namespace {

// The simulation library's entry that learns of each embedded display a module got.
using NewScreenEntry = void (*)(int16_t number, int16_t sizeY, int16_t sizeX, int16_t expBmp, const char* instance);

void announceDisplay(const EmbDisplay& display, const std::string& instance) {
    platform::DynamicLibrary& library = systemSettings().simDll;
    if (hasMode(MODE_EXPORT_CTR) || !library.loaded()) {
        return;
    }
    if (auto* newScreen = reinterpret_cast<NewScreenEntry>(library.symbol("NewScreen"))) {
        newScreen(static_cast<int16_t>(display.number), static_cast<int16_t>(display.sy),
                  static_cast<int16_t>(display.sx), static_cast<int16_t>(display.expBmp), instance.c_str());
    }
}

} // namespace

void Modul::assignEmbDisplay() {
    std::list<EmbDisplay>& assigned = modulWindowState().assignedDisplays;
    // A module, then the walk of its next sibling, then that of its first sub-module: the siblings
    // of a chain come before all their sub-modules, whose chains follow from the last sibling's.
    std::vector<Modul*> chain;
    for (Modul* modul = this; modul; modul = modul->getNext()) {
        chain.push_back(modul);
        if (modul->embDisplay || modul->arraySize != 1) {
            continue;
        }
        const std::list<EmbDisplay>& definitions = embDisplayList();
        const EmbDisplay* chosen = nullptr;
        for (const EmbDisplay& definition : definitions) {
            if ((definition.getOwner() && definition.getOwner() == modul->definition_) ||
                (!definition.getOwner() && !modul->outer_)) {
                chosen = &definition;
                break;
            }
        }
        if (!chosen && !definitions.empty() && assigned.empty()) {
            chosen = &definitions.front();
        }
        if (chosen) {
            int32_t number = 0;
            for (const EmbDisplay& display : assigned) {
                number = std::max(number, display.number + 1);
            }
            EmbDisplay& copy = assigned.emplace_front(*chosen);
            copy.number = number;
            announceDisplay(copy, modul->getName());
            modul->setEmbDisplay(&copy);
        }
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->firstChild_) {
            (*it)->firstChild_->assignEmbDisplay();
        }
    }
}
