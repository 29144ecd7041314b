#include "lumeno/dialogs/CSurfaceSelect.h"

#include "lumeno/elements/ValueDialog.h"
#include "platform/Codec.h"

#include <algorithm>

std::u16string CSurfaceSelect::title() const {
    return valuedialog::caption(titleKey_);
}

void CSurfaceSelect::addSurface(const std::string& name, const std::u16string& description) {
    const auto at = std::upper_bound(names_.begin(), names_.end(), name);
    const auto index = at - names_.begin();
    // Each byte of the name becomes one character, as the list shows it. A surface without a
    // description is listed by its name alone, not as a name and a colon before nothing.
    std::u16string line = platform::windows1252ToUtf16(name);
    if (!description.empty()) {
        line += u": " + description;
    }
    lines_.insert(lines_.begin() + index, std::move(line));
    names_.insert(at, name);
}

std::string CSurfaceSelect::selectedName() const {
    return selected_ >= 0 && selected_ < count() ? names_[static_cast<std::size_t>(selected_)] : std::string();
}

std::string chooseSurface(CSurfaceSelect* dialog, const std::vector<SurfaceChoice::Entry>& entries) {
    if (entries.size() < 2) {
        return entries.empty() ? std::string() : entries.front().name;
    }
    if (!dialog) {
        return {};
    }
    for (const SurfaceChoice::Entry& entry : entries) {
        dialog->addSurface(entry.name, entry.description);
    }
    dialog->selectFirst();
    return dialog->doModal() == valuedialog::idOk ? dialog->selectedName() : std::string();
}
