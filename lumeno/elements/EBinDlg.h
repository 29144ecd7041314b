#pragma once

// The value editor of a binary element as the element sees it: the element fills the fields, runs
// the editor and, when the operator confirmed, reads the value back. The window itself belongs to
// the user interface, which the run's host makes (LumenoHost::makeBinDialog); without one (headless
// runs) the editor never opens and counts as cancelled.

#include <cstdint>
#include <string>
#include <vector>

class DBin;

class EBinDlg {
public:
    static constexpr int idOk = 1;
    static constexpr int idCancel = 2;
    static constexpr int resourceId = 4154;
    static constexpr int idInfoLabel = 1064;
    static constexpr int idInfo = 1046;
    static constexpr int idLastStateLabel = 1063;
    static constexpr int idLastState = 1049;
    static constexpr int idValueLabel = 1044;
    static constexpr int idList = 1051;
    static constexpr int idFirstBox = 1087;
    static constexpr int idStandard = 1119;

    // What the dialog's window shows; it reads the choice and the boxes back before a handler.
    struct Controls {
        std::u16string caption;
        std::u16string okText, cancelText, valueLabel, lastStateLabel, infoLabel, standardText;
        std::u16string info, lastState;
        // Single selection: the lines of the list and the chosen one.
        bool listVisible = true;
        std::vector<std::u16string> lines;
        int chosenLine = 0;
        // Bit selection: the 32 boxes.
        struct Box {
            std::u16string caption;
            bool checked = false;
            bool visible = false;
        };
        Box boxes[32];
        // Pixels by which the dialog's bottom and its three buttons move up.
        int shrinkPixels = 0;
        bool standardEnabled = true;
        bool standardVisible = true;
    };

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

    // --- What the dialog's window calls -------------------------------------------------------

    void onInit();
    void onStandard();
    void onOk();

    Controls controls;

private:
    bool isOffered(int32_t entry) const;
    // The line of `entry` in the list: the first line when it is not offered.
    int lineOf(int32_t entry) const;
    std::u16string selText(int32_t entry) const;
    std::u16string descText(int32_t entry) const;
    int32_t bitCount() const;

    bool noValueAllowed_ = true;
};

// Every written "\r\n" (four characters), then every written "\r" and "\n" (two characters) of
// `text` becomes one blank: editor labels have a single line.
void replaceEscapedLineBreaks(std::u16string& text);
