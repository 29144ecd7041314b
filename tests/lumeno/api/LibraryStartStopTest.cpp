#include "fundel/Fundel.h"
#include "interfaces/WindowPlacement.h"
#include "platform/DynamicLibrary.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

// Whether `call` fails because no run of the library is bound, naming what it asked for.
template <typename Call> bool failsForWantOfARun(Call call) {
    try {
        call();
    } catch (const std::logic_error& error) {
        return std::string(error.what()).find("no run is bound for the plug-in library's") != std::string::npos;
    }
    return false;
}

// The shared library as the main program loads it: loading makes nothing, piStartLibrary makes
// the library's run and piStopLibrary ends it. Twice over in one process, so that a start after a
// stop and an unload begins clean.
TEST(LibraryStartStop, LoadingMakesNothingAndTheRunLivesFromStartToStop) {
    const TempFolder dir;
    const FundelRun fundel; // the main program's
    FDsetProjectFolder(dir.path());
    WindowPlacement placed;
    placed.normalRight = 640;
    placed.normalBottom = 480;

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        platform::DynamicLibrary library;
        ASSERT_TRUE(library.load(std::string(TEST_BIN_DIR) + "/liblumeno.so")) << library.error();
        const auto start = reinterpret_cast<int (*)()>(library.symbol("piStartLibrary"));
        const auto stop = reinterpret_cast<int (*)()>(library.symbol("piStopLibrary"));
        const auto setPlacement = reinterpret_cast<void (*)(const WindowPlacement*)>(
            library.symbol("_Z20piSetWindowPlacementPK15WindowPlacement"));
        const auto getPlacement =
            reinterpret_cast<void (*)(WindowPlacement*)>(library.symbol("_Z20piGetWindowPlacementP15WindowPlacement"));
        ASSERT_TRUE(start && stop && setPlacement && getPlacement) << library.error();

        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "loading wrote nothing, not even the log";
        WindowPlacement seen;
        EXPECT_TRUE(failsForWantOfARun([&] { getPlacement(&seen); }));
        EXPECT_EQ(stop(), -1) << "a stop without a start is refused";

        ASSERT_EQ(start(), 0);
        EXPECT_EQ(start(), -1) << "a second start while the run lives is refused";
        getPlacement(&seen);
        EXPECT_EQ(seen, WindowPlacement()) << "each start begins from the defaults";
        setPlacement(&placed);
        getPlacement(&seen);
        EXPECT_EQ(seen, placed);
        EXPECT_EQ(stop(), 0);

        EXPECT_TRUE(failsForWantOfARun([&] { getPlacement(&seen); }));
        EXPECT_EQ(stop(), -1);
        library.unload();
    }
}

} // namespace
