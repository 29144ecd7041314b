#pragma once

// The diagram library's state for one run of the plug-in: the diagrams it has built (their
// handles index them), the node counter and layout cursor of the diagram being built or drawn,
// and its colours, fonts and marker pen. While a StavioRun exists the library's entry points work
// on it; its end frees its diagrams and gives back the run it replaced. Without any, the entry
// points do nothing and answer as for a handle they do not know (-1 or null).

#include "interfaces/Export.h"

#include <memory>

struct DiagramLibrary;

namespace platform {
template <typename Part, typename Tag> class Binding;
}

class STAVIO_API StavioRun {
public:
    // Reads the palette file of the tool folder ("256coltab.bmp"); without it every numbered
    // colour is black.
    StavioRun();
    ~StavioRun();
    StavioRun(const StavioRun&) = delete;
    StavioRun& operator=(const StavioRun&) = delete;

    DiagramLibrary& library() { return *library_; }

private:
    std::unique_ptr<DiagramLibrary> library_;
    std::unique_ptr<platform::Binding<DiagramLibrary, DiagramLibrary>> binding_;
};
