// A main window keeps the outer size it was given when the window manager's border comes round it
// after it is shown, and leaves alone what the user sizes.

#include "platform/OuterSizeKeeper.h"

#include <gtest/gtest.h>

using platform::OuterSizeKeeper;
using platform::Size;

TEST(OuterSizeKeeper, GivesTheOuterSizeAgainOnceTheBorderCameRoundTheSameInside) {
    OuterSizeKeeper keeper;
    keeper.placed({1024, 768}, {1024, 768});
    // The toolkit's own size event of the placing, before the border is known.
    EXPECT_EQ(keeper.resized({1024, 768}, {1024, 768}), std::nullopt);
    // A border of 1 px each side, a caption of 24 px: the toolkit added it round the same inside.
    EXPECT_EQ(keeper.resized({1026, 793}, {1024, 768}), (Size{1024, 768}));
    // The window is given its size again and its inside shrinks by the border; nothing more to do.
    EXPECT_EQ(keeper.resized({1024, 768}, {1022, 743}), std::nullopt);
    EXPECT_FALSE(keeper.keeping());
    EXPECT_EQ(keeper.resized({1030, 800}, {1028, 775}), std::nullopt);
}

TEST(OuterSizeKeeper, LeavesAloneWhatTheUserOrTheManagerSizesAndWhatIsReleased) {
    struct Case {
        const char* what;
        Size outer;
        Size inside;
        bool release;
    };
    const Case cases[] = {
        {"the user dragged the window's corner", {900, 700}, {898, 675}, false},
        {"the manager fitted the window to a smaller screen", {1026, 600}, {1024, 575}, false},
        {"the window was maximised", {1280, 1000}, {1024, 768}, true},
    };
    for (const Case& c : cases) {
        OuterSizeKeeper keeper;
        keeper.placed({1024, 768}, {1024, 768});
        if (c.release) {
            keeper.release();
        }
        EXPECT_EQ(keeper.resized(c.outer, c.inside), std::nullopt) << c.what;
        EXPECT_FALSE(keeper.keeping()) << c.what;
        // A border that comes later does not bring the old size back.
        EXPECT_EQ(keeper.resized({c.outer.cx + 2, c.outer.cy + 25}, c.inside), std::nullopt) << c.what;
    }
}
