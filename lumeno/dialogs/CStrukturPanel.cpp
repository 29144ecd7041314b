/*
 * Keeps the tree of module instances as a flat list of items and links it with the surface windows
 * in both directions. fill walks the model and gives each listed module a number, which serves as
 * the key between the model, the items and the window's tree. openSurface goes from an item to its
 * module and opens a surface of it; selectModul goes from an activated module back to its item.
 * The window is told to refresh after either one changes the items.
 */
#include "lumeno/dialogs/CStrukturPanel.h"

#include "lumeno/dialogs/CSurfaceSelect.h"
#include "lumeno/elements/ValueDialog.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/model/SurfaceDescription.h"
#include "lumeno/plugin/RunBinding.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewWindow.h"
#include "lumeno/views/ViewCommands.h"
#include "platform/Codec.h"

namespace {

constexpr int16_t modulPointer = 3;
constexpr int16_t liftedDefinitionType = 3;
constexpr int32_t defaultFrameSize = 200;

// Opens a surface of `modul` where the last run left it; without a state 200 x 200 at the next place
// of the window area, not at its corner over the windows opened before.
SurfaceView* openAtSavedPlace(Modul& modul, const std::string& surface) {
    int16_t left = nextFramePlace;
    int16_t top = nextFramePlace;
    int16_t width = defaultFrameSize;
    int16_t height = defaultFrameSize;
    openModulSurface(&modul, surface, 0, &left, &top, &width, &height, modul.isDebugView);
    return modul.openView(left, top, width, height, surface);
}

} // namespace

CStrukturPanel::~CStrukturPanel() {
    // The callback holds this panel's address and is set only while a window exists, so it has to
    // go with the panel. The binding is tested first because the open views may already be unbound
    // when the panel is destroyed.
    if (window_ && RunBinding<OpenViews>::isBound()) {
        openViews().modulActivated = nullptr;
    }
}

void CStrukturPanel::open(bool show, Modul* root) {
    if (!show) {
        if (window_) {
            openViews().modulActivated = nullptr;
        }
        window_.reset();
        return;
    }
    if (!window_) {
        if (!makeWindow) {
            return;
        }
        // The items have to stand before the window is made, because its tree is built from them
        // in the constructor. A window that already exists keeps its tree, and `root` is then
        // ignored.
        fill(root);
        if (!items_.empty()) {
            items_.front().expanded = true;
        }
        window_ = makeWindow(*this);
        if (!window_) {
            return;
        }
        openViews().modulActivated = [this](const Modul* modul) { selectModul(modul); };
    }
    retitle();
    window_->showNormal();
}

void CStrukturPanel::retitle() {
    if (window_) {
        window_->setTitle(valuedialog::caption("StructPanel"));
    }
}

std::optional<WindowStateRect> CStrukturPanel::place() const {
    return window_ ? window_->place() : std::nullopt;
}

void CStrukturPanel::moveTo(const WindowStateRect& rect) {
    if (window_ && rect.right > rect.left && rect.bottom > rect.top) {
        window_->moveTo(rect);
    }
}

void CStrukturPanel::fill(Modul* root) {
    root_ = root;
    items_.clear();
    numbers_.clear();
    fillFrom(root, -1);
}

void CStrukturPanel::fillFrom(Modul* first, int parent) {
    // Siblings in a loop, sub-modules by nesting: the tree is as deep as the model, its rows as
    // long as they like.
    for (Modul* m = first; m; m = m->getNext()) {
        if (m->smType == modulPointer) {
            continue;
        }
        // A module that gets no item passes its parent's index on, so its sub-modules hang where
        // it would have stood.
        int item = parent;
        const ModulDef* definition = m->getDefinition();
        if (definition && definition->getType() != liftedDefinitionType) {
            Item entry;
            entry.text = platform::windows1252ToUtf16(m->getName());
            // The number equals the item's index, and a parent is stored before its children; the
            // window's tree relies on that order.
            entry.number = static_cast<int32_t>(items_.size());
            entry.parent = parent;
            numbers_[m] = entry.number;
            items_.push_back(entry);
            item = entry.number;
        }
        fillFrom(m->getFirstChild(), item);
    }
}

int32_t CStrukturPanel::treeNumber(const Modul* modul) const {
    const auto found = numbers_.find(modul);
    return found == numbers_.end() ? -1 : found->second;
}

// Searches depth first, each module before its sub-modules. A module without an item answers -1 to
// treeNumber, so `number` has to be an item's own number, from 0 up.
Modul* CStrukturPanel::findModul(Modul* first, int32_t number) const {
    for (Modul* m = first; m; m = m->getNext()) {
        if (treeNumber(m) == number) {
            return m;
        }
        if (Modul* inner = findModul(m->getFirstChild(), number)) {
            return inner;
        }
    }
    return nullptr;
}

void CStrukturPanel::openSurface(int item) {
    if (item < 0 || item >= static_cast<int>(items_.size())) {
        return;
    }
    Modul* modul = findModul(root_, items_[static_cast<std::size_t>(item)].number);
    if (modul) {
        std::vector<SurfaceChoice::Entry> entries;
        for (Surface* s = modul->getFirstSurface(); s; s = s->getNext()) {
            if (s->getType() == Surface::SURFACE_VIS) {
                entries.push_back({s->getName(), shownSurfaceDescription(*modul, *s)});
            }
        }
        std::unique_ptr<CSurfaceSelect> select = entries.size() >= 2 && makeSelect ? makeSelect() : nullptr;
        bool cancelled = false;
        std::string chosen;
        if (entries.size() >= 2) {
            chosen = chooseSurface(select.get(), entries);
            // An empty answer counts as cancelled, also when no selection dialog could be made;
            // the debug view is then not opened in its place.
            cancelled = chosen.empty();
        } else if (!entries.empty()) {
            chosen = entries.front().name;
        }
        if (!chosen.empty()) {
            openAtSavedPlace(*modul, chosen);
        } else if (Modul* debug = cancelled ? nullptr : modul->getDebugView()) {
            takeActiveViewTitle(openAtSavedPlace(*debug, "0"));
        }
    }
    Item& entry = items_[static_cast<std::size_t>(item)];
    entry.expanded = !entry.expanded;
    if (window_) {
        window_->refresh();
    }
}

void CStrukturPanel::selectModul(const Modul* modul) {
    const int32_t number = treeNumber(modul);
    if (number < 0) {
        return;
    }
    for (Item& item : items_) {
        if (item.number == number) {
            item.selected = true;
            item.image = activeImage;
        } else {
            // The image stays as it is, so modules activated earlier keep activeImage.
            item.selected = false;
        }
    }
    if (window_) {
        window_->refresh();
    }
}
