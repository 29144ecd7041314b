#pragma once

// The plug-in's mode word `ModeFlags`: one bit per job of the run. The main program builds it
// between loading the library and initialising it, one piCmd call per command-line switch; from
// then on the import, the views, the generators and the services only read it. Bits are or-ed in
// and never cleared.

#include <cstdint>
#include <string>
#include <string_view>

enum ModeFlag : uint16_t {
    MODE_VISUALIZE = 0x001,
    MODE_EXPORT_HTML = 0x002,
    MODE_EXPORT_CTR = 0x004,
    MODE_EXPORT_JPG = 0x008,
    MODE_EXPORT_XML = 0x010,
    MODE_EXPORT_JAVA = 0x020,
    MODE_IMPORT_XML = 0x040,
    MODE_SIMULATE = 0x080,
    MODE_NOEMB = 0x100,
    MODE_EXPORT_QHTML = 0x200,
    MODE_REC_FILE = 0x400, // for the main program only; nothing in the plug-in tests it
    MODE_NOSTATUS = 0x800,
};

// The export modes: no window-state file, no start views, fatal messages to the error handler
// instead of a box.
inline constexpr uint16_t MODES_EXPORT = MODE_EXPORT_CTR | MODE_EXPORT_HTML | MODE_EXPORT_QHTML | MODE_EXPORT_XML;
// The jobs that run without a display: the export modes and the Java and picture exports, whose
// progress goes to standard error.
inline constexpr uint16_t MODES_HEADLESS = MODES_EXPORT | MODE_EXPORT_JAVA | MODE_EXPORT_JPG;
// A visible, operated run.
inline constexpr uint16_t MODES_RUNNING = MODE_VISUALIZE | MODE_NOEMB | MODE_SIMULATE;
// The simulation library is started and stepped.
inline constexpr uint16_t MODES_SIMULATION = MODE_SIMULATE | MODE_NOEMB;

uint16_t modeFlags();
// True when any of `bits` is set.
bool hasMode(uint16_t bits);
inline bool isExportMode() {
    return hasMode(MODES_EXPORT);
}
inline bool isRunningMode() {
    return hasMode(MODES_RUNNING);
}
inline bool isSimulationMode() {
    return hasMode(MODES_SIMULATION);
}
void setModeFlag(uint16_t bits);

// The project path given on the command line, against which the picture conversions of the
// design compilation resolve their file names. Kept whole, however long.
const std::string& commandPath();
void setCommandPath(std::string_view path);

// A surface asks the main program for another mode; the main program fetches it when it next looks.
void requestModusChange(int16_t code);
// The pending request, which is cleared; 0 when there is none.
int16_t takeModusChangeRequest();

// What a run keeps of its jobs: the mode word and the command path.
struct ModeState {
    uint16_t ModeFlags = 0;
    std::string commandPath;
    // The main program's mode that an operated surface asked for (1 to 5), 0 for none.
    int16_t modusChangeRequest = 0;
};
// The current run's.
ModeState& modeState();
