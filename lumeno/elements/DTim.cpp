/*
 * Makes time templates, empty or copied, at the chain's end.
 */
#include "lumeno/elements/DTim.h"

Device* DTim::clone() const {
    DTim* copy = newDTim();
    copyTo(*copy);
    return copy;
}

DTim* newDTim() {
    return static_cast<DTim*>(&appendDevice(std::make_unique<DTim>()));
}
