#pragma once

// The structure panel: a small modeless window with the tree of the module instances. A double
// click opens a visualisation surface of the module (asking among several), activating a surface
// window selects its module. The tree is filled once, when the window is made; the window itself
// belongs to the user interface and exists only in the interactive modes.

#include "lumeno/run/WindowStateList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSurfaceSelect;
class Modul;

class CStrukturPanel {
public:
    static constexpr int resourceId = 101;
    static constexpr int idTree = 1124;
    static constexpr int iconId = 4167;
    // The image of a module whose surface window was activated.
    static constexpr int activeImage = 2;

    struct Item {
        std::u16string text;
        int32_t number = 0;
        // The parent item's index; -1 at the root level.
        int parent = -1;
        int image = 0;
        bool selected = false;
        bool expanded = false;
    };

    // What shows the panel: the window, made by the user interface.
    class Window {
    public:
        virtual ~Window() = default;
        virtual void setTitle(const std::u16string& title) = 0;
        virtual void showNormal() = 0;
        // The items changed (selection, images, expansion).
        virtual void refresh() = 0;
        // Where the window stands on the screen; none before it stands.
        virtual std::optional<WindowStateRect> place() const { return std::nullopt; }
        // Puts the window there, as place() gave it.
        virtual void moveTo(const WindowStateRect& /*rect*/) {}
    };
    using WindowMaker = std::function<std::unique_ptr<Window>(CStrukturPanel& panel)>;
    using SelectMaker = std::function<std::unique_ptr<CSurfaceSelect>()>;

    CStrukturPanel() = default;
    ~CStrukturPanel();
    CStrukturPanel(const CStrukturPanel&) = delete;
    CStrukturPanel& operator=(const CStrukturPanel&) = delete;

    // True: the window is made when it does not exist (its tree filled from `root`), titled
    // "StructPanel" and shown; false: the window goes.
    void open(bool show, Modul* root);
    bool isVisible() const { return window_ != nullptr; }
    // Titles the window anew in the dialog texts' language, after a switch of it.
    void retitle();
    // Where the window stands; none without a window.
    std::optional<WindowStateRect> place() const;
    // Puts the window where an earlier run's place() had it; a rectangle without size is no place.
    void moveTo(const WindowStateRect& rect);

    // Fills the tree from `root`: module pointers and all below them left out, a module whose
    // definition has Type 3 left out with its sub-modules lifted to its level; numbers in the
    // order the items are made.
    void fill(Modul* root);
    const std::vector<Item>& items() const { return items_; }
    std::vector<Item>& items() { return items_; }
    // The item's tree number of a module; -1 when it has none.
    int32_t treeNumber(const Modul* modul) const;

    // A double click on item `item`: opens a visualisation surface of its module, the debug
    // module's "0" when it has none; then the item's expansion toggles.
    void openSurface(int item);
    // A surface window of `modul` was activated: every item of its number is selected, image 2.
    void selectModul(const Modul* modul);

    // How the window and the surface choice are made; unset, none is.
    WindowMaker makeWindow;
    SelectMaker makeSelect;

private:
    void fillFrom(Modul* first, int parent);
    Modul* findModul(Modul* first, int32_t number) const;

    Modul* root_ = nullptr;
    std::vector<Item> items_;
    std::map<const Modul*, int32_t> numbers_;
    std::unique_ptr<Window> window_;
};
