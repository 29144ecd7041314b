/*
 * Tells whether a type name is exactly "QLActElement", case included.
 */
#include "lumeno/import/QLActElement.h"

bool isQLActElement(std::string typeName) {
    return typeName == "QLActElement";
}
