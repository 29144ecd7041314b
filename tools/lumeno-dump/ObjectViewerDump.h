#pragma once

// The object viewer of the diagram library over the project's model file: a module definition's
// box tree drawn into a picture and listed, and what lies under given points.

#include "platform/DcTypes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ObjectViewerRequest {
    std::string definition;
    bool classDiagram = false;
    int depth = 3;
    bool uses = false;
    std::filesystem::path png;
    std::vector<platform::Point> hits;
};

// "X,Y": two whole decimal numbers; none for any other text.
std::optional<platform::Point> parseHitArgument(std::string_view text);
// A level count: a whole decimal number from 0; none for any other text.
std::optional<int> parseDepthArgument(std::string_view text);

// Reads the project's modul.xml (the current folder's), draws the definition's MODUL element at
// (0, 0) on white into the PNG file and prints per box in tree order its line, its element and
// function lines and, with `uses`, its element uses and code references; then per hit point the
// answer of the hit test with its users and references, and last the deepest level drawn. False,
// with a message on standard error naming the file or the definition, when the model cannot be
// read, holds no such definition or the picture cannot be written.
bool printObjectViewer(const ObjectViewerRequest& request);
