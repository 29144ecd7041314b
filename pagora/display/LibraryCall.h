#pragma once

// How an export reaches the library's run: never throwing across the C boundary, doing nothing and
// answering the result type's zero while no run is bound, and logging what went wrong.

#include "fundel/Fundel.h"
#include "pagora/display/PagoraLibrary.h"
#include "platform/ExportGuard.h"

#include <string>
#include <string_view>
#include <type_traits>

// The report of an export whose work threw.
inline void logLibraryFailure(std::string_view why) {
    FDaddToLogFile("Display library: " + std::string(why) + "\r\n");
}

template <typename R, typename F> R guarded(F&& f) noexcept {
    if constexpr (std::is_void_v<R>) {
        platform::guardExport(
            [&] {
                if (pagoraLibraryBound()) {
                    f(pagoraLibrary());
                }
            },
            logLibraryFailure);
    } else {
        return platform::guardExport(
            R{}, [&]() -> R { return pagoraLibraryBound() ? f(pagoraLibrary()) : R{}; }, logLibraryFailure);
    }
}
