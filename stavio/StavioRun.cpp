#include "stavio/StavioRun.h"

#include "fundel/Fundel.h"
#include "platform/Binding.h"
#include "platform/Paths.h"
#include "stavio/diagram/DiagramLibrary.h"

template <> struct platform::BindingName<DiagramLibrary> {
    static constexpr std::string_view text = "the diagram library's run";
};

namespace {

// The palette lies beside the program on the desktop this system came from; here the tool
// folder stands in for that place. A folder copied from Windows may spell the name in another case.
std::filesystem::path paletteFile() {
    return platform::resolveIn(platform::toOsPath(FDgetenv("KSML_SYS")), "256coltab.bmp", false).path;
}

} // namespace

StavioRun::StavioRun()
    : library_(std::make_unique<DiagramLibrary>(paletteFile())),
      binding_(std::make_unique<platform::Binding<DiagramLibrary, DiagramLibrary>>(*library_)) {}

StavioRun::~StavioRun() = default;

DiagramLibrary& diagramLibrary() {
    return platform::Binding<DiagramLibrary>::current();
}

bool diagramLibraryBound() {
    return platform::Binding<DiagramLibrary>::isBound();
}
