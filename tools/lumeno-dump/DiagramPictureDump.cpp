/*
 * Draws the state machines and activities of a module definition through the diagram library and
 * prints a listing of each. drawDefinitionDiagrams prepares the folder and the names to mark, then
 * hands every diagram's DOM tree to drawOne. There the order matters: the diagram is built, laid
 * out, marked, drawn and saved, and its listing is printed last. One failed diagram makes the
 * overall result false but does not stop the others.
 */
#include "DiagramPictureDump.h"

#include "interfaces/DomElement.h"
#include "lumeno/model/Activity.h"
#include "lumeno/model/ActivityList.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/model/StateMachine.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "stavio/DiagramListing.h"
#include "stavio/Stavio.h"

#include <iostream>
#include <memory>
#include <system_error>

namespace {

constexpr int32_t pictureSide = 2100;

// The elements of the tree from `element` on whose Name is one of `names`.
void collectNamed(const DomElement& element, const std::vector<std::u16string>& names,
                  std::vector<const DomElement*>& found) {
    if (const auto name = element.attribute(u"Name")) {
        for (const std::u16string& wanted : names) {
            if (*name == wanted) {
                found.push_back(&element);
                // One match is enough; an element is collected once even when `names` holds its
                // name twice.
                break;
            }
        }
    }
    // Goes on below a matching element too, so that nested elements of the same name are all
    // found.
    for (std::size_t i = 0; i < element.childCount(); ++i) {
        collectNamed(element.child(i), names, found);
    }
}

bool drawOne(const std::string& name, const std::shared_ptr<const DomElement>& element,
             const std::filesystem::path& folder, const std::vector<std::u16string>& active,
             std::optional<platform::Point> hit) {
    int handle = 0;
    // The null test comes first, because a diagram without a DOM tree has nothing to build from.
    // Any result but 0 means that no diagram was built.
    if (!element || generateVisSM(&handle, element.get(), 0) != 0) {
        std::cerr << "lumeno-dump: the diagram of \"" << platform::windows1252ToUtf8(name) << "\" was not built\n";
        return false;
    }
    // Placed as the documentation and the debug view place it.
    layoutVisSM(handle);
    // Pointers into the tree of `element`, which must stay alive while they are used.
    std::vector<const DomElement*> marked;
    collectNamed(*element, active, marked);
    for (const DomElement* node : marked) {
        // Set before drawVisSM, so that the marks are in place when the picture is drawn.
        setActVisNode(handle, node, 1);
    }
    platform::BitmapResult picture = platform::Bitmap::create(pictureSide, pictureSide);
    if (!picture.ok()) {
        std::cerr << "lumeno-dump: " << picture.error << '\n';
        return false;
    }
    {
        platform::Dc dc(picture.bitmap);
        dc.fillRect({0, 0, pictureSide, pictureSide}, platform::Brush::solid(platform::rgb(255, 255, 255)));
        int size[2] = {0, 0};
        drawVisSM(handle, &dc, size, 1);
    }
    const std::filesystem::path file = folder / platform::windows1252ToUtf8(pictureFileName(name) + ".png");
    // When saving fails, the listing is not printed either.
    if (const platform::SaveResult saved = picture.bitmap.savePng(file); !saved.ok()) {
        std::cerr << "lumeno-dump: " << saved.error << '\n';
        return false;
    }
    printDiagram(std::cout, handle, hit);
    return true;
}

} // namespace

bool drawDefinitionDiagrams(std::string_view definition, const std::filesystem::path& folder,
                            const std::vector<std::string>& active, std::optional<platform::Point> hit) {
    const ModulDef* def = findModulDef(definition);
    if (!def) {
        std::cerr << "lumeno-dump: no module definition \"" << definition << "\"\n";
        return false;
    }
    std::error_code error;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "lumeno-dump: the folder \"" << folder.string() << "\" could not be made: " << error.message()
                  << '\n';
        return false;
    }
    std::vector<std::u16string> names;
    for (const std::string& name : active) {
        // Converted once here, because the Name attributes are compared as UTF-16.
        names.push_back(platform::utf8ToUtf16(name));
    }
    bool done = true;
    for (const StateMachineList* s = def->getFirstStateMachineList(); s; s = s->getNext()) {
        for (const StateMachine* m = s->getFirstMachine(); m; m = m->getNextMachine()) {
            // drawOne stands to the left of && so that it runs even after a failure. If the second
            // of three diagrams fails, the third is still drawn and `done` stays false.
            done = drawOne(m->Name, m->diagram, folder, names, hit) && done;
        }
    }
    if (const ActivityList* sections = def->getFirstActivityList()) {
        sections->walkActivities([&](Activity& a, ModulDef*) {
            done = drawOne(a.name, a.document, folder, names, hit) && done;
        });
    }
    // Still true when the definition has neither state machines nor activities.
    return done;
}
