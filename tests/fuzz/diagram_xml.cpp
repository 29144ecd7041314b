// A state machine or an activity as the model holds it: read into a diagram, marked, drawn,
// listed with a hit test, rebuilt and freed.

#include "FuzzTarget.h"

#include "lumeno/import/DiagramXml.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "stavio/DiagramListing.h"
#include "stavio/Stavio.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The run holds the diagram library's state.
    const fuzz::FuzzRun run;
    const DiagramXmlText parsed = parseDiagramXml(fuzz::bytesOf(data, size), "diagram.xml");
    if (!parsed.root) {
        return 0;
    }
    const DomElement& element = *parsed.root;
    int handle = 0;
    fuzz::check(generateVisSM(&handle, &element, 0) == 0, "an element was refused");
    for (std::size_t i = 0; i < element.childCount(); ++i) {
        setActVisNode(handle, &element.child(i), 1);
        setActVisNode2(handle, &element.child(i));
    }
    platform::Bitmap picture = platform::Bitmap::create(320, 240).bitmap;
    platform::Dc dc(picture);
    int extent[2] = {-1, -1};
    drawVisSM(handle, &dc, extent, 1);
    fuzz::check(extent[0] >= 0 && extent[1] >= 0, "a drawing reported a negative extent");
    std::ostringstream listing;
    fuzz::check(printDiagram(listing, handle, platform::Point{extent[0] / 2, extent[1] / 2}), "no listing");

    const int built = handle;
    fuzz::check(generateVisSM(&handle, &element, 0) == 0 && handle == built, "a rebuild moved the diagram");
    drawVisSM(handle, &dc, extent, 1);
    SMCleanup();
    fuzz::check(stateHitTest2(handle, {0, 0}) == nullptr, "a freed diagram was still hit");
    return 0;
}
