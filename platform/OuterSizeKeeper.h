#pragma once

// A main window is given its outer size, border and caption included, as it was saved. The window
// manager tells the size of its border only after the window is on the screen; until then the
// toolkit takes the border for none, and the border would then be added around the inside given
// the whole size, so that the window grew by its border at every start. This keeps the outer size
// asked for until the border is known.

#include "platform/DcTypes.h"

#include <optional>

namespace platform {

class OuterSizeKeeper {
public:
    // The window was given `outer`; its inside (the window without the manager's border) is now
    // `inside`.
    void placed(Size outer, Size inside);
    // The window's size changed: the outer size to give it again, once, when its inside stayed but
    // the outer size changed (the border came round it). A changed inside is the user's or the
    // manager's own sizing, which the keeper leaves alone from then on.
    std::optional<Size> resized(Size outer, Size inside);
    // Maximised, full screen or closing: nothing more to keep.
    void release() { wanted_.reset(); }
    bool keeping() const { return wanted_.has_value(); }

private:
    std::optional<Size> wanted_;
    Size inside_{};
};

} // namespace platform
