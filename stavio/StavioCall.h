#pragma once

// How the diagram library's exports reach the run: never throwing across the C boundary. Without a
// bound run, or when the work throws, nothing more is done and the export answers `otherwise`,
// which is what it answers for a handle it does not know; what was thrown is logged.

#include "fundel/Fundel.h"
#include "platform/ExportGuard.h"
#include "stavio/diagram/DiagramLibrary.h"

#include <string>
#include <string_view>

inline void logDiagramFailure(std::string_view why) {
    FDaddToLogFile("Diagram library: " + std::string(why) + "\r\n");
}

template <typename R, typename F> R onDiagrams(R otherwise, F&& f) noexcept {
    return platform::guardExport(
        otherwise, [&]() -> R { return diagramLibraryBound() ? f(diagramLibrary()) : otherwise; }, logDiagramFailure);
}

template <typename F> void onDiagrams(F&& f) noexcept {
    platform::guardExport(
        [&] {
            if (diagramLibraryBound()) {
                f(diagramLibrary());
            }
        },
        logDiagramFailure);
}
