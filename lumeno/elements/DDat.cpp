/*
 * Makes date templates, empty or copied, at the chain's end.
 */
#include "lumeno/elements/DDat.h"

Device* DDat::clone() const {
    DDat* copy = newDDat();
    copyTo(*copy);
    return copy;
}

DDat* newDDat() {
    return static_cast<DDat*>(&appendDevice(std::make_unique<DDat>()));
}
