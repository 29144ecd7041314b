/*
 * placed() arms the keeper, and resized() answers the outer size at most once per arming: it
 * clears wanted_ first, so the resize that follows gets no further answer.
 */
#include "platform/OuterSizeKeeper.h"

namespace platform {

void OuterSizeKeeper::placed(Size outer, Size inside) {
    wanted_ = outer;
    inside_ = inside;
}

std::optional<Size> OuterSizeKeeper::resized(Size outer, Size inside) {
    if (!wanted_) {
        return std::nullopt;
    }
    if (inside != inside_) {
        wanted_.reset();
        return std::nullopt;
    }
    if (outer == *wanted_) {
        // The border may still come.
        return std::nullopt;
    }
    const Size again = *wanted_;
    wanted_.reset();
    return again;
}

} // namespace platform
