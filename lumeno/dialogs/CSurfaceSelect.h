#pragma once

// The surface choice: a list of a module's surfaces, "name: description", kept sorted by name
// (byte-wise, equal names in the order added). The structure panel asks it which visualisation
// surface to open, the signal view which signal surface; it runs only for two entries or more.

#include "lumeno/model/ModulWindows.h"

#include <string>
#include <vector>

class CSurfaceSelect {
public:
    static constexpr int resourceId = 4169;
    static constexpr int idList = 1128;

    explicit CSurfaceSelect(std::string titleKey) : titleKey_(std::move(titleKey)) {}
    virtual ~CSurfaceSelect() = default;

    // The window's title from the dialog texts.
    std::u16string title() const;
    void addSurface(const std::string& name, const std::u16string& description);
    void selectFirst() { selected_ = lines_.empty() ? -1 : 0; }
    int count() const { return static_cast<int>(lines_.size()); }
    // The stored name of the selected entry; empty when none is selected.
    std::string selectedName() const;
    void select(int index) { selected_ = index >= 0 && index < count() ? index : -1; }
    int selected() const { return selected_; }
    const std::vector<std::u16string>& lines() const { return lines_; }

    // Runs the dialog's modal loop; valuedialog::idOk when the operator chose.
    virtual int doModal() = 0;

private:
    std::string titleKey_;
    std::vector<std::u16string> lines_;
    std::vector<std::string> names_;
    int selected_ = -1;
};

// The choice among entries: none for no entry, the one for one, the operator's for more; a
// choice that cannot be asked (no window) is none.
std::string chooseSurface(CSurfaceSelect* dialog, const std::vector<SurfaceChoice::Entry>& entries);
