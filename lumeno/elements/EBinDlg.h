#pragma once

// The value editor of a binary element as the element sees it: the element fills the fields, runs
// the editor and, when the operator confirmed, reads the value back. The window itself belongs to
// the user interface, which the run's host makes (LumenoHost::makeBinDialog); without one (headless
// runs) the editor never opens and counts as cancelled.

#include <cstdint>
#include <string>

class DBin;

class EBinDlg {
public:
    static constexpr int idOk = 1;
    static constexpr int idCancel = 2;

    virtual ~EBinDlg() = default;

    // Runs the editor; idOk when the operator confirmed a value, idCancel otherwise. The chosen
    // value is handed back in `value`, not as the answer: a position of 2 must not read as a
    // cancel.
    virtual int doModal() = 0;

    std::string displayName;
    std::u16string desc;
    std::u16string info;
    // The current value as text, its written line breaks made blanks.
    std::u16string valueText;
    // In: the current selection or bit mask; out: the position of the chosen line among the
    // offered selections, or the bit mask. 2^63 stands for no value either way.
    double value = -1.0;
    // The standard selection or bit mask, 2^63 for no value.
    double standard = 0.0;
    // The source of the entry texts; not owned.
    const DBin* device = nullptr;
    // Above 0 the number of selections; else a bit set of |numSel| bits.
    int32_t numSel = 0;
    // Bit i (taken modulo 32) set: entry i is offered.
    uint32_t offeredMask = 0;
};

// Every written "\r\n" (four characters), then every written "\r" and "\n" (two characters) of
// `text` becomes one blank: editor labels have a single line.
void replaceEscapedLineBreaks(std::u16string& text);
