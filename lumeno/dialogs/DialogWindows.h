#pragma once

// The windows of the value dialogs, the in-place editor, the calibration dialog, the surface choice
// and the structure panel: thin wx classes over the dialogs' rules, laid out in dialog units. A
// program that shows windows hands these makers to the run (its host's makers, the panel's and the
// signal view's choice); each dialog's parent is the program's top window.

#include "lumeno/dialogs/CStrukturPanel.h"
#include "lumeno/model/ModulWindows.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

class CKaliDlg;
class CSurfaceSelect;
struct SaveFileRequest;
class EBinDlg;
class EDatDlg;
class ElemEdit;
class ENumDlg;
class EStrDlg;
class ETimDlg;

std::unique_ptr<ENumDlg> makeNumDialogWindow();
std::unique_ptr<EBinDlg> makeBinDialogWindow();
std::unique_ptr<EStrDlg> makeStrDialogWindow();
std::unique_ptr<ETimDlg> makeTimeDialogWindow(int32_t mode);
std::unique_ptr<EDatDlg> makeDateDialogWindow(int32_t mode);
// The field's parent is the window that has the focus: the surface window just clicked.
std::unique_ptr<ElemEdit> makeInPlaceEditWindow();
std::unique_ptr<CKaliDlg> makeKaliDialogWindow();
std::unique_ptr<CSurfaceSelect> makeSurfaceSelectWindow(const std::string& titleKey);
std::unique_ptr<CStrukturPanel::Window> makeStrukturPanelWindow(CStrukturPanel& panel);
// A save dialog over the top window as the request describes it; an existing file that cannot be
// written is refused and asked again. None when the operator cancels.
std::optional<std::filesystem::path> askSaveFileWindow(const SaveFileRequest& request);

// The signal view's choice among several signal surfaces, in a surface choice window.
class SurfaceSelectChoice : public SurfaceChoice {
public:
    std::string choose(const std::string& titleKey, const std::vector<Entry>& entries) override;
};
