/*
 * Compares the whole type name exactly, with case.
 */
#include "lumeno/run/QLActElement.h"

bool isQLActElement(std::string typeName) {
    return typeName == "QLActElement";
}
