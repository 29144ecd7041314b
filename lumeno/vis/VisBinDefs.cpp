/*
 * Fills the picture definitions from model attributes, looking up each named picture at once with
 * the definition's origin.
 */
#include "lumeno/vis/VisBinDefs.h"

#include "lumeno/plugin/ErrHandler.h"
#include "lumeno/vis/VisPict.h"
#include "platform/Numbers.h"

int VisBinDefIcon::setAttr(std::string_view attribute, std::string_view value) {
    if (attribute == "ID") {
        name = value;
    } else if (attribute == "BKImg") {
        bkImage = findVisPict(value, origin);
    } else if (attribute == "DelImg") {
        delImage = findVisPict(value, origin);
    } else if (attribute == "count") {
        // Stored as given; it is not derived from the number of names in ImgList.
        imageCount = platform::atoiC(value);
    } else if (attribute == "ImgList") {
        std::size_t slot = 0;
        std::size_t at = value.find_first_not_of(' ');
        while (at != std::string_view::npos) {
            // The last name has no space behind it, so npos is brought down to the text's size.
            // For "up  down" the names span 0 to 2 and 4 to 8.
            const std::size_t end = std::min(value.find(' ', at), value.size());
            // Tested before the write: a 251st name is reported and dropped, and the first 250
            // stay.
            if (slot == images.size()) {
                errHandler().sendMessage("ImgList: more than 250 pictures", origin, ErrHandler::freeText);
                break;
            }
            images[slot++] = findVisPict(value.substr(at, end - at), origin);
            at = value.find_first_not_of(' ', end);
        }
    }
    return 0;
}

int VisDefLine::setAttr(std::string_view attribute, std::string_view value) {
    if (attribute == "ID") {
        name = value;
    } else if (attribute == "BKImg") {
        bkImage = findVisPict(value, origin);
    } else if (attribute == "RotLinImg") {
        movingImage = findVisPict(value, origin);
    }
    return 0;
}
