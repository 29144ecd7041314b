#pragma once

#include <string>

// The actual-value elements of the model (current time, date, module name ...) are told apart
// by their element type name "QLActElement".
bool isQLActElement(std::string typeName);
