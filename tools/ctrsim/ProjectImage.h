#pragma once

// A controller running a project: its status and parameter images laid out from the project's
// struct.lst as the program's serial link reads them, and its elements' values by name.
//
// Inputs and outputs (DI, DO, AI, AO, CNT, TI) lie in the status image at their offset; flags lie
// behind the IO block (at IOLen + offset in the second communication style, at the offset in the
// first, whose short answers carry no flag offset); parameters lie in the parameter image, which
// starts with its length; process, system and simulation values each in an image of their own,
// which the serial line does not carry; the other kinds, which the program exchanges no value of,
// have no place. A value is given and shown in the
// element's units: a scaled element ("20,0.1") holds the value divided by its scale.

#include "tools/ctrsim/SerialController.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ctrsim {

struct ProjectElement {
    std::string path;
    int type = 0;
    int kind = 0;
    int size = 0;
    // 0 the IO block, 1 the flag block, 2 the parameter image, 3 the process image, 4 the system
    // image, 5 the simulation's.
    int block = 0;
    int offset = 0;
    std::optional<int> bit;
    double scale = 1.0;
};

class ProjectImage {
public:
    // The elements of `folder`/struct.lst; nothing, with the reason in `error`, when it cannot be
    // read. Lines the list's reader refuses are named in `warnings` and left out.
    static std::optional<ProjectImage> load(const std::filesystem::path& folder, std::string& error,
                                            std::vector<std::string>& warnings);

    // Zeroed images of the list's sizes for controller target 0, the parameter length in front.
    SerialControllerState state(int memoryFormat, int comStyle) const;

    // Stores `value` (a number, or the text of a STRING element) as element `name` holds it.
    // False, with the reason in `error`, for an unknown name, a value that is no number or a
    // place outside the images.
    bool set(SerialControllerState& state, std::string_view name, std::string_view value, std::string& error) const;

    // The element's value as text ("%.10g", or the STRING's text); nothing when its place lies
    // outside the images.
    std::optional<std::string> value(const SerialControllerState& state, const ProjectElement& element) const;

    const std::vector<ProjectElement>& elements() const { return elements_; }

private:
    // The first byte of the element's place and its width, when the place lies inside the images.
    std::optional<std::pair<std::size_t, std::size_t>> place(const SerialControllerState& state,
                                                             const ProjectElement& element) const;

    std::vector<ProjectElement> elements_;
    int ioLength_ = 0;
    int flagLength_ = 0;
    int paramLength_ = 0;
    int processLength_ = 0;
    int systemLength_ = 0;
    int simulationLength_ = 0;
};

} // namespace ctrsim
