#pragma once

// The value dialog of a date element, in the layout of the time dialog.

#include "lumeno/elements/ETimDlg.h"

class EDatDlg {
public:
    using Controls = ETimDlg::Controls;

    // Mode 0 two-digit years, else four digits.
    explicit EDatDlg(int32_t mode) : mode(mode) {}
    virtual ~EDatDlg() = default;
    virtual int doModal() = 0;

    void onInit();
    void onNoValue() { controls.pickerEnabled = !controls.noValueChecked; }
    void onStandard();
    void onOk();

    std::string value;
    std::string standard;
    std::u16string info;
    std::u16string title;
    int32_t mode = 0;

    Controls controls;
};
