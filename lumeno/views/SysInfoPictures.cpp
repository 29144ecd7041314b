#include "lumeno/views/SysInfoPictures.h"

#include "lumeno/elements/Element.h"
#include "lumeno/export/DocOutput.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/SurfacePicture.h"
#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/run/DocLanguage.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/views/CCustomView.h"
#include "platform/Clock.h"
#include "platform/Codec.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int16_t docMarkPending = -1;
constexpr int16_t docMarkWritten = 1;

bool keptInName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (std::isalnum(byte) || c == '_');
}

// The instance name as the pictures' names begin with it.
std::string pictureNamePrefix(std::string_view instanceName) {
    std::string name(instanceName);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !keptInName(c); }, '_');
    return name;
}

// The module's pictures, sorted by surface number text, as the HTML entries that show them.
std::u16string picturesOf(Modul& modul, std::set<std::string>& used) {
    std::vector<std::pair<std::string, std::u16string>> entries;
    for (Surface* surface = modul.getFirstSurface(); surface; surface = surface->getNext()) {
        if (surface->getType() != Surface::SURFACE_VIS) {
            continue;
        }
        const std::string number = surface->getName();
        SurfaceView* view = modul.openView(0, 0, 0, 0, number);
        CCustomView* shown = view ? view->customView() : nullptr;
        if (!shown) {
            continue;
        }
        // Two pictures taken within one tick would share a file: the later one takes the next
        // number that is free.
        uint32_t ticks = platform::clock().tickCount();
        std::string name = surfacePictureName(modul.getName(), ticks);
        while (!used.insert(name).second) {
            name = surfacePictureName(modul.getName(), ++ticks);
        }
        std::u16string html;
        shown->saveWindow(name.c_str(), html);
        entries.emplace_back(number, std::move(html));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::u16string joined;
    for (const auto& [number, html] : entries) {
        joined += html;
    }
    return joined;
}

void writeOne(Modul& modul, std::set<std::string>& used) {
    ModulDef* definition = modul.getDefinition();
    if (!definition || definition->docMark != docMarkPending) {
        return;
    }
    const std::u16string joined = picturesOf(modul, used);
    if (!joined.empty()) {
        if (HtmlVisMenu* menu = docOutput().visMenu) {
            menu->writeVisMenuAll(u"<br><H3>" + documentationDialogText("Modul", u"Modul") + u": " +
                                  escapeHtml(platform::windows1252ToUtf16(modul.getCName())) + u"</H3>" + joined);
        }
    }
    definition->docMark = docMarkWritten;
}

} // namespace

std::string surfacePictureName(std::string_view instanceName, uint32_t ticks) {
    std::string name(instanceName);
    if (!std::all_of(name.begin(), name.end(), keptInName)) {
        name = pictureNamePrefix(instanceName);
        errHandler().send(ErrHandler::Severity::Warning,
                          {ErrHandler::freeText, "The pictures of module \"" + std::string(instanceName) +
                                                     "\" are named \"" + name + "\": letters, digits and \"_\" only"},
                          "");
    }
    return name + std::to_string(ticks) + ".";
}

namespace {

// This module, its sub-modules, then its next siblings with theirs, without nesting a call per
// level.
template <typename F> void forEachModule(Modul& modul, F&& f) {
    std::vector<Modul*> pending{&modul};
    while (!pending.empty()) {
        Modul* next = pending.back();
        pending.pop_back();
        f(*next);
        if (next->getNext()) {
            pending.push_back(next->getNext());
        }
        if (next->getFirstChild()) {
            pending.push_back(next->getFirstChild());
        }
    }
}

} // namespace

void showStandardValues(Modul& modul) {
    forEachModule(modul, [](Modul& each) {
        for (Element* element = each.getFirstElement(); element; element = element->getNext()) {
            element->showStandardValue();
        }
    });
}

void writeSysInfoDoc(Modul& modul) {
    // No controller sends values to a documentation run: a surface shows what the element tables
    // list, of its own module's elements and of any other module's it shows.
    showStandardValues(modul);
    std::set<std::string> used;
    forEachModule(modul, [&](Modul& each) { writeOne(each, used); });
}
