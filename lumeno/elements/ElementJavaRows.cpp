// An element's row in the Java export of the surfaces: its number there, where its value lies in
// the controller's data and, for a number, its kind and range. The writer puts the row into the
// declaration, initialisation and read sections of the element's kind.

#include "lumeno/codegen/JavaExport.h"
#include "lumeno/elements/Assign.h"
#include "lumeno/elements/EBin.h"
#include "lumeno/elements/EDat.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/EStr.h"
#include "lumeno/elements/ETim.h"
#include "platform/Numbers.h"

#include <string>

namespace {

// An analog channel's place is its channel number, the first field of its struct.lst text; other
// numbers lie at their offset in the image.
bool placedByChannel(int16_t assignType) {
    return assignType == 8 || assignType == 9 || assignType == 10;
}

} // namespace

void Element::writeSummaryLine(JavaExport* exporter) {
    if (!exporter) {
        return;
    }
    const Assign* assign = getAssign();
    const int offset = assign ? assign->getDataOffset() : 0;
    const int16_t type = assign ? assign->getType() : 0;
    const int number = getVisNumber();
    const std::string listed = getStructListText();
    if (auto* numeric = dynamic_cast<ENum*>(this)) {
        const std::string place = placedByChannel(type) ? listed.substr(0, listed.find(',')) : std::to_string(offset);
        exporter->addNumberElement(platform::formatC("e_%d, %s, %d, %d, %.3f, %.3f", number, place.c_str(), 0,
                                                     static_cast<int>(type), numeric->getLow(), numeric->getHigh()));
        return;
    }
    const std::string line = platform::formatC("e_%d, %d, %s", number, offset, listed.c_str());
    if (dynamic_cast<EBin*>(this)) {
        exporter->addBinaryElement(line);
    } else if (dynamic_cast<EStr*>(this)) {
        exporter->addStringElement(line);
    } else if (dynamic_cast<ETim*>(this)) {
        exporter->addTimeElement(line);
    } else if (dynamic_cast<EDat*>(this)) {
        exporter->addDateElement(line);
    }
}
