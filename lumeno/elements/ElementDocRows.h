#pragma once

// The documentation rows that the string, time and date elements share: a name cell over two
// rows, the information text, and the labelled value.

#include <string>
#include <string_view>

class Element;

void writeHtmlDocRows(Element& element, std::string_view label, std::u16string_view value, const std::string& location);
