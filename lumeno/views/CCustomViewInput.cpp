// The view's input, focus, commands and private messages. Until they are filled, every handler
// leaves the view as it is; the close button's command already ends the box.

#include "lumeno/views/CCustomView.h"

void CCustomView::OnLButtonDown(uint32_t /*flags*/, platform::Point /*point*/) {}

void CCustomView::OnRButtonDown(uint32_t /*flags*/, platform::Point point) {
    setLastRightClick(point);
}

void CCustomView::OnLButtonUp(uint32_t /*flags*/, platform::Point /*point*/) {}

void CCustomView::OnLButtonDblClk(uint32_t /*flags*/, platform::Point /*point*/) {}

void CCustomView::OnMouseMove(uint32_t /*flags*/, platform::Point /*point*/) {}

void CCustomView::OnChar(uint32_t /*character*/, uint32_t /*repeat*/, uint32_t /*flags*/) {}

void CCustomView::OnKeyDown(uint32_t /*key*/, uint32_t /*repeat*/, uint32_t /*keyData*/) {}

void CCustomView::OnKeyUp(uint32_t /*key*/, uint32_t /*repeat*/, uint32_t /*flags*/) {}

void CCustomView::OnSetFocus() {}

void CCustomView::OnMove(int32_t /*x*/, int32_t /*y*/) {}

bool CCustomView::OnCommand(int32_t id) {
    switch (id) {
    case closeButtonCommand:
        OnButtonClick();
        return true;
    case openInfoWinCommand:
        OnOpenInfoWin();
        return true;
    case initFlagsCommand:
        OnInitFlags();
        return true;
    case openDebugCommand:
        OnOpenDebug();
        return true;
    case openKaliCommand:
        OnOpenKali();
        return true;
    case initParGloCommand:
        OnInitParGlo();
        return true;
    case openLinearCommand:
        OnOpenLinear();
        return true;
    case openSignalCommand:
        OnOpenSignal();
        return true;
    case resetSurfaceCommand:
        OnResetSurface();
        return true;
    case openTaskviewCommand:
        OnOpenTaskview();
        return true;
    case initProcGloCommand:
        OnInitProcGlo();
        return true;
    case openDesignCommand:
        OnOpenDesign();
        return true;
    case openEnergyCommand:
        OnOpenEnergy();
        return true;
    default:
        return false;
    }
}

void CCustomView::OnOpenInfoWin() {}

void CCustomView::OnInitFlags() {}

void CCustomView::OnOpenDebug() {}

void CCustomView::OnOpenKali() {}

void CCustomView::OnInitParGlo() {}

void CCustomView::OnOpenLinear() {}

void CCustomView::OnOpenSignal() {}

void CCustomView::OnResetSurface() {}

void CCustomView::OnOpenTaskview() {}

void CCustomView::OnInitProcGlo() {}

void CCustomView::OnOpenDesign() {}

void CCustomView::OnOpenEnergy() {}

int CCustomView::OnDeltaposSpinNumber(int32_t /*delta*/) {
    return 0;
}

bool CCustomView::OnPrivateMessage(uint32_t message) {
    return message >= zoomOutMessage && message <= focusOffMessage;
}

void CCustomView::DrawFocusRect(platform::Dc& /*dc*/) {}

void CCustomView::ClearFocusRect() {}

VisObj* CCustomView::getClickVisObj(platform::Point /*point*/, platform::Rect* /*rect*/) {
    return nullptr;
}

void OpenModul(Modul* /*modul*/) {}

void OpenEnergy(Modul* /*modul*/) {}

void OpenSignal(Modul* /*modul*/) {}
