#pragma once

// How an export reaches the library's run: never throwing across the C boundary, doing nothing and
// answering the result type's zero while no run is bound, and logging what went wrong.

#include "fundel/Fundel.h"
#include "pagora/display/PagoraLibrary.h"

#include <exception>
#include <string>
#include <type_traits>

template <typename R, typename F> R guarded(F&& f) {
    try {
        if (pagoraLibraryBound()) {
            return f(pagoraLibrary());
        }
    } catch (const std::exception& error) {
        try {
            FDaddToLogFile(std::string("Display library: ") + error.what() + "\r\n");
        } catch (...) {
        }
    } catch (...) {
    }
    if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}
