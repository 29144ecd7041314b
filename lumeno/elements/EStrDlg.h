#pragma once

// The value dialog of a text element. A written "//" is a line break of the text: the dialog shows
// it as one and gives it back as "//", so that a text the operator did not change comes back as it
// went in.

#include "lumeno/elements/ValueDialog.h"

#include <cstdint>
#include <string>

class EStrDlg {
public:
    static constexpr int resourceId = 4156;
    static constexpr int idInfoLabel = 1064;
    static constexpr int idInfo = 1046;
    static constexpr int idValueLabel = 1044;
    static constexpr int idEdit = 1053;

    struct Controls {
        std::u16string caption;
        std::u16string okText, cancelText, valueLabel, infoLabel;
        std::u16string info;
        std::u16string editText;
        int32_t editLimit = 0;
    };

    virtual ~EStrDlg() = default;
    virtual int doModal() = 0;

    void onInit();
    void onOk();

    int32_t maxChar = 0;
    std::u16string title;
    std::u16string info;
    // In: the current text; out: the edited one.
    std::u16string value;

    Controls controls;
};
