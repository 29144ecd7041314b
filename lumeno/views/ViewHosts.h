#pragma once

// The view's side of its objects' seams: what the module icons and the module's click handling ask
// of the windows (IconViewHost) and what the element fields ask (ElemFieldHost). The view makes
// one and hands it to its view state; its window shows the menus and makes the spin buttons.

#include "lumeno/fields/VisElem.h"
#include "lumeno/fields/VisIcon.h"
#include "lumeno/views/ModulMenus.h"

#include <vector>

class SurfaceView;
class ViewState;

class ViewHosts : public IconViewHost, public ElemFieldHost {
public:
    // Becomes the icon and field host of `state`, the view state of `view`.
    ViewHosts(SurfaceView& view, ViewState& state);
    ViewHosts(const ViewHosts&) = delete;
    ViewHosts& operator=(const ViewHosts&) = delete;

    // --- IconViewHost --------------------------------------------------------------------------
    void openModulSurface(Modul* modul, std::string_view surfaceName) override;
    void showElementMenu(VisObj* object, platform::Point at) override;
    void showModulMenu(Modul* modul, platform::Point at) override;
    void showModulInfo(Modul* modul) override;
    IconViewHost* ownWindow(Modul* modul, std::string_view surfaceName, int16_t type) override;
    IconViewHost* numberedWindow(Modul* modul, int16_t number) override;
    void openSignalView(Modul* modul, std::string_view surfaceName) override;
    void updateViews() override;

    // --- ElemFieldHost -------------------------------------------------------------------------
    std::unique_ptr<SpinControl> makeSpinControl(const platform::Rect& rect) override;
    void addTool(int32_t id, const platform::Rect& rect, std::u16string_view text) override;
    void updateTool(int32_t id, const platform::Rect& rect, std::u16string_view text) override;
    platform::Point scrollPosition() const override;

private:
    // Shows the menu in the view's window; the access level is the same afterwards.
    void showMenu(const std::vector<MenuEntry>& entries, platform::Point at);

    SurfaceView& view_;
    ViewState& state_;
};

// The icon host of a view, which its state names; null for none.
IconViewHost* iconHostOf(SurfaceView* view);
