// A simulation library for the tests and the demo, in place of the one that the modelling tool
// generates from a model. It exports the entry points the plug-in binds and writes one line per
// call, "<name> <arguments>", to the file that $SIMLIB_TRACE names (nothing when it is unset); the
// polls of simIsRunning are left out, their number being the caller's timing. A parameter image
// sent to it is written, as far as its head's length says, to the file that $SIMLIB_PARAMS names.
// The calibration blocks it holds live in the file that $SIMLIB_KALI names, when set: a line
// "<element>\t<the block in hex>" for each block, the last line of an element the one it holds;
// each block set is added as such a line.
// Its parameters start with the head of the project whose folder it lies in, as those of a library
// generated from that project do.
// A step runs 50 ms on a thread of its own. Built twice: sim.so with every entry point, and
// sim-partial.so without simReset and html_sim (SIMLIB_PARTIAL).

#include "interfaces/SimDll.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#define SIMLIB_API extern "C" __attribute__((visibility("default")))

namespace {

struct DocTable {
    std::string definition;
    int32_t surface = 0;
    std::string elements;
};

// What the library keeps between calls; one per loaded library, ended when it is unloaded.
struct Simulation {
    std::mutex traceMutex;
    std::thread step;
    std::atomic<bool> running{false};
    int16_t singleMode = 0;
    int16_t trace = 0;
    uint16_t level = 0;
    int burstGraphAsked = 0;
    SimExitFunction exitFunction = nullptr;
    SimCommandCallback command = nullptr;
    // The linearisation tables that SimSetKaliData stored, by element name.
    std::mutex kaliMutex;
    std::map<std::string, std::vector<uint8_t>> kali;
    // The documentation tables that AddDokTabLine made, in the order of their first lines.
    std::mutex docMutex;
    std::vector<DocTable> docTables;

    ~Simulation() { joinStep(); }

    void joinStep() {
        if (step.joinable()) {
            step.join();
        }
    }
};

Simulation simulation;

std::string text(const char* value) {
    return value ? std::string(value) : std::string("(null)");
}

// Wide texts as far as they are ASCII; other characters as "?".
std::string text(const char16_t* value) {
    if (!value) {
        return "(null)";
    }
    std::string out;
    for (; *value; ++value) {
        out += *value < 0x80 ? static_cast<char>(*value) : '?';
    }
    return out;
}

template <typename T> std::string word(const T& value) {
    // Images and buffers (char*) show as pointers; only the texts given in are written out.
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, const char16_t*>) {
        return text(value);
    } else if constexpr (std::is_pointer_v<T>) {
        return value ? "ptr" : "null";
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
        return std::to_string(static_cast<int>(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

template <typename... Args> void trace(const char* name, const Args&... args) {
    const char* path = std::getenv("SIMLIB_TRACE");
    if (!path || !*path) {
        return;
    }
    std::string line = name;
    ((line += ' ', line += word(args)), ...);
    line += '\n';
    const std::lock_guard lock(simulation.traceMutex);
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs(line.c_str(), file);
        std::fclose(file);
    }
}

void writeName(char* buffer, int32_t capacity, const std::string& name) {
    if (!buffer || capacity <= 0) {
        return;
    }
    const std::size_t length = std::min<std::size_t>(name.size(), static_cast<std::size_t>(capacity - 1));
    name.copy(buffer, length);
    buffer[length] = '\0';
}

// 1 for an image, 0 when $SIMLIB_REFUSE names it ("status", "param", "system", in any list).
int32_t accepts(const char* buffer, const char* image, int32_t size) {
    const char* refused = std::getenv("SIMLIB_REFUSE");
    if (refused && std::strstr(refused, buffer)) {
        return 0;
    }
    return image && size > 0 ? 1 : 0;
}

// What a generated library copies into its parameters, kept where the tests can compare it. The
// head's first short (the PC's order) is the image's length; the images handed in are larger than
// any such length.
void keepParameters(const char* image) {
    const char* path = std::getenv("SIMLIB_PARAMS");
    if (!path || !*path || !image) {
        return;
    }
    const auto length = static_cast<int16_t>(static_cast<uint8_t>(image[0]) | static_cast<uint8_t>(image[1]) << 8);
    if (length <= 0) {
        return;
    }
    if (std::FILE* file = std::fopen(path, "wb")) {
        std::fwrite(image, 1, static_cast<std::size_t>(length), file);
        std::fclose(file);
    }
}

// The number that the text at `at` begins with, in C's notation (decimal, 0x hexadecimal); 0 for none.
int16_t numberAt(const std::string& text, std::size_t at) {
    return at < text.size() ? static_cast<int16_t>(std::strtol(text.c_str() + at, nullptr, 0)) : 0;
}

// The value of the model's define `name` in `model` (the text of modul.xml); 0 when it has none.
int16_t defineOf(const std::string& model, const std::string& name) {
    const std::size_t named = model.find("Name=\"" + name + "\"");
    if (named == std::string::npos) {
        return 0;
    }
    const std::size_t begin = model.rfind('<', named);
    const std::size_t end = model.find('>', named);
    const std::size_t data = model.find("Data=\"", begin);
    if (begin == std::string::npos || model.compare(begin, 7, "<DEFINE") != 0 || data == std::string::npos ||
        data > end) {
        return 0;
    }
    return numberAt(model, data + 6);
}

// The head that a library generated from the project puts in front of its parameters: the
// parameter length (the controllers' ParamLen in struct.lst, summed), the device id, the parameter
// version (the model's DEVICE_ID and VERS_PARAM) and the first controller's alignment correction,
// in the PC's order. Nothing when the library's folder holds no struct.lst.
void layDownParameterHead(char* image, int32_t size) {
    Dl_info self{};
    if (!image || size < 8 || dladdr(reinterpret_cast<void*>(&layDownParameterHead), &self) == 0 || !self.dli_fname) {
        return;
    }
    const std::string library = self.dli_fname;
    const std::string folder = library.substr(0, library.find_last_of('/') + 1);
    // The project's files may be FIFOs or links to devices: only regular files are read, so that
    // the program that loaded the library is never held waiting.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(folder + "struct.lst", ignored) ||
        !std::filesystem::is_regular_file(folder + "modul.xml", ignored)) {
        return;
    }
    std::ifstream list(folder + "struct.lst");
    if (!list) {
        return;
    }
    int16_t head[4] = {};
    bool firstCorrection = true;
    for (std::string line; std::getline(list, line) && line.find("--------") == std::string::npos;) {
        const std::size_t digits = line.find_first_not_of(" \t");
        if (line.find("ParamLen") != std::string::npos) {
            head[0] = static_cast<int16_t>(head[0] + numberAt(line, digits));
        } else if (line.find("Param_align_corr") != std::string::npos && firstCorrection) {
            head[3] = numberAt(line, digits);
            firstCorrection = false;
        }
    }
    std::ifstream modelFile(folder + "modul.xml", std::ios::binary);
    const std::string model((std::istreambuf_iterator<char>(modelFile)), std::istreambuf_iterator<char>());
    head[1] = defineOf(model, "DEVICE_ID");
    head[2] = defineOf(model, "VERS_PARAM");
    for (std::size_t i = 0; i < 4; ++i) {
        image[2 * i] = static_cast<char>(head[i] & 0xFF);
        image[2 * i + 1] = static_cast<char>((head[i] >> 8) & 0xFF);
    }
}

} // namespace

SIMLIB_API void SetString(int32_t offset, const char* value, int32_t size, int32_t area) {
    trace("SetString", offset, value, size, area);
}

// The stored value as the size code says; a bit's byte for a bit number.
SIMLIB_API void ChangeSignal(int32_t offset, const void* value, int32_t sizeCode, int32_t area) {
    std::string shown = "null";
    if (value) {
        char bytes[8] = {};
        const std::size_t width = sizeCode == -8 ? 8 : sizeCode == -4 ? 4 : sizeCode == -2 ? 2 : 1;
        std::memcpy(bytes, value, width);
        char hex[24];
        if (width == 8) {
            double number;
            std::memcpy(&number, bytes, 8);
            std::snprintf(hex, sizeof hex, "%g", number);
        } else {
            uint32_t number = 0;
            for (std::size_t i = width; i-- > 0;) {
                number = number << 8 | static_cast<uint8_t>(bytes[i]);
            }
            std::snprintf(hex, sizeof hex, "0x%0*X", static_cast<int>(width * 2), number);
        }
        shown = hex;
    }
    trace("ChangeSignal", offset, shown.c_str(), sizeCode, area);
}

SIMLIB_API int32_t setParamBuf(char* image, int32_t size) {
    trace("setParamBuf", image, size);
    const int32_t accepted = accepts("param", image, size);
    if (accepted) {
        layDownParameterHead(image, size);
    }
    return accepted;
}
SIMLIB_API int32_t setSystemBuf(char* image, int32_t size) {
    trace("setSystemBuf", image, size);
    return accepts("system", image, size);
}
SIMLIB_API void setSimSema(SimSema* lock) {
    trace("setSimSema", lock);
}
SIMLIB_API int32_t setStatusBuf(char* image, int32_t size) {
    trace("setStatusBuf", image, size);
    return accepts("status", image, size);
}
SIMLIB_API void setTimeZoom(int32_t factor) {
    trace("setTimeZoom", factor);
}
// Only the main program binds it.
SIMLIB_API void setSimRTC(int32_t time, int32_t date) {
    trace("setSimRTC", time, date);
}

// One table per surface of a definition, its handle its place in the list plus one, so that it is
// never 0; the table keeps the element list of its first line.
SIMLIB_API int32_t AddDokTabLine(const char* definition, int32_t surface, uint16_t page, uint16_t html,
                                 const char16_t* heading, const int16_t* numbers, const char* elements) {
    trace("AddDokTabLine", definition, surface, page, html, heading, numbers, elements);
    const std::lock_guard lock(simulation.docMutex);
    auto& tables = simulation.docTables;
    const auto found = std::find_if(tables.begin(), tables.end(), [&](const DocTable& table) {
        return table.definition == text(definition) && table.surface == surface;
    });
    if (found != tables.end()) {
        return static_cast<int32_t>(found - tables.begin()) + 1;
    }
    tables.push_back({text(definition), surface, elements ? elements : ""});
    return static_cast<int32_t>(tables.size());
}

SIMLIB_API void setPasswort(uint16_t level) {
    simulation.level = level;
    trace("setPasswort", level);
}

// A table's element list as its first line gave it; a handle of no table names none (one blank).
SIMLIB_API void SIM_GetDtElements(void* table, char* out, int32_t capacity) {
    trace("SIM_GetDtElements", table, capacity);
    const std::lock_guard lock(simulation.docMutex);
    const auto& tables = simulation.docTables;
    const auto handle = reinterpret_cast<intptr_t>(table);
    const bool known = handle >= 1 && static_cast<std::size_t>(handle) <= tables.size();
    writeName(out, capacity, known ? tables[static_cast<std::size_t>(handle) - 1].elements : std::string(" "));
}

SIMLIB_API void SimSetDokuLang(uint16_t language) {
    trace("SimSetDokuLang", language);
}

// Like a simulation whose first burst has not ended yet: no burst graph at the first question, then
// one of 4 s.
SIMLIB_API int64_t SimGetBurstGraTime(void) {
    trace("SimGetBurstGraTime");
    return simulation.burstGraphAsked++ == 0 ? 0 : 4000;
}

SIMLIB_API void SimDraw(cairo_t* context) {
    trace("SimDraw", context);
}
SIMLIB_API void SimResetSurface(void) {
    trace("SimResetSurface");
}
SIMLIB_API void InitializeFlags(void) {
    trace("InitializeFlags");
}
SIMLIB_API void InitializeProc(void) {
    trace("InitializeProc");
}
SIMLIB_API void setMode(uint16_t mode) {
    trace("setMode", mode);
}
SIMLIB_API void Sim_UninstallApiDll(void) {
    trace("Sim_UninstallApiDll");
}
SIMLIB_API void SimMinMaxReset(void) {
    trace("SimMinMaxReset");
}

SIMLIB_API int16_t SimGetActTaskState(int16_t task, int16_t* first, int16_t* second, int16_t* third, int16_t* fourth,
                                      char* name, int32_t capacity) {
    trace("SimGetActTaskState", task, capacity);
    int16_t* values[] = {first, second, third, fourth};
    for (int16_t i = 0; i < 4; ++i) {
        if (values[i]) {
            *values[i] = static_cast<int16_t>(task * 10 + i + 1);
        }
    }
    writeName(name, capacity, "Task" + std::to_string(task));
    return task;
}

SIMLIB_API void sendParamData(char* image) {
    trace("sendParamData", image);
    keepParameters(image);
}
SIMLIB_API void sendSystemData(char* image) {
    trace("sendSystemData", image);
}
SIMLIB_API void sendProcData(char* image) {
    trace("sendProcData", image);
}
SIMLIB_API void getProcData(char* image) {
    trace("getProcData", image);
}
SIMLIB_API void getParamData(char* image) {
    trace("getParamData", image);
}
SIMLIB_API void start_sim(void) {
    trace("start_sim");
}
SIMLIB_API void SimExecCFunc(uint8_t function) {
    trace("SimExecCFunc", function);
}

SIMLIB_API void SimGetKaliStd(int16_t kind, const char* element, int16_t* first, int16_t* second, int16_t* third,
                              int16_t* fourth) {
    trace("SimGetKaliStd", kind, element);
    int16_t* values[] = {first, second, third, fourth};
    for (int16_t i = 0; i < 4; ++i) {
        if (values[i]) {
            *values[i] = static_cast<int16_t>(i + 1);
        }
    }
}

SIMLIB_API void SimGetPhysWert(int16_t kind, const char* element, int32_t* value) {
    trace("SimGetPhysWert", kind, element);
    if (value) {
        *value = kind;
    }
}

// A calibration block is 104 bytes; the library keeps what was set or stored for each element and
// answers it back, zeros for an element that has none.
constexpr std::size_t kaliBlockSize = 104;

// The block that the last line of `element` in $SIMLIB_KALI holds; empty when none does.
std::vector<uint8_t> storedKali(const std::string& element) {
    const char* path = std::getenv("SIMLIB_KALI");
    std::ifstream file(path && *path ? path : "");
    std::vector<uint8_t> block;
    for (std::string line; std::getline(file, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || line.compare(0, tab, element) != 0 ||
            line.size() - tab - 1 < 2 * kaliBlockSize) {
            continue;
        }
        block.clear();
        for (std::size_t i = 0; i < kaliBlockSize; ++i) {
            block.push_back(static_cast<uint8_t>(std::strtoul(line.substr(tab + 1 + 2 * i, 2).c_str(), nullptr, 16)));
        }
    }
    return block;
}

void storeKali(const std::string& element, const uint8_t* data) {
    const char* path = std::getenv("SIMLIB_KALI");
    if (!path || !*path) {
        return;
    }
    std::string line = element + '\t';
    for (std::size_t i = 0; i < kaliBlockSize; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", data[i]);
        line += hex;
    }
    std::ofstream(path, std::ios::app) << line << '\n';
}

SIMLIB_API int16_t SimGetKaliData(int16_t kind, const char* element, uint8_t* data) {
    trace("SimGetKaliData", kind, element, data);
    if (data) {
        const std::lock_guard lock(simulation.kaliMutex);
        auto found = simulation.kali.find(text(element));
        if (found == simulation.kali.end()) {
            if (std::vector<uint8_t> stored = storedKali(text(element)); !stored.empty()) {
                found = simulation.kali.emplace(text(element), std::move(stored)).first;
            }
        }
        if (found != simulation.kali.end()) {
            std::memcpy(data, found->second.data(), kaliBlockSize);
        } else {
            std::memset(data, 0, kaliBlockSize);
        }
    }
    return kind;
}

SIMLIB_API void SimSetKaliData(int16_t kind, const char* element, uint8_t* data) {
    trace("SimSetKaliData", kind, element, data);
    if (data) {
        const std::lock_guard lock(simulation.kaliMutex);
        simulation.kali[text(element)].assign(data, data + kaliBlockSize);
        storeKali(text(element), data);
    }
}

SIMLIB_API void SimSysmem2com(void) {
    trace("SimSysmem2com");
}

SIMLIB_API void SetQlCallCommon(void* context, SimCommandCallback callback) {
    simulation.command = callback;
    trace("SetQlCallCommon", context, callback);
}

SIMLIB_API void end_sim(void) {
    simulation.joinStep();
    trace("end_sim");
}

SIMLIB_API void SimGetBurstRate(void) {
    trace("SimGetBurstRate");
}

SIMLIB_API int64_t SimGetBurstTime(void) {
    trace("SimGetBurstTime");
    return 1500;
}

SIMLIB_API void SimGetBurstConfig(void** config) {
    trace("SimGetBurstConfig");
    if (config) {
        *config = nullptr;
    }
}

SIMLIB_API void SimSetExitFunction(SimExitFunction exitFunction) {
    simulation.exitFunction = exitFunction;
    trace("SimSetExitFunction", exitFunction);
}

SIMLIB_API void simTrace(void) {
    simulation.trace = simulation.trace != 0 ? 0 : 1;
    trace("simTrace");
}

SIMLIB_API void simSingleMode(void) {
    simulation.singleMode = simulation.singleMode != 0 ? 0 : 1;
    trace("simSingleMode");
}

SIMLIB_API int16_t simIsSingleModeActive(void) {
    trace("simIsSingleModeActive");
    return simulation.singleMode;
}

SIMLIB_API int16_t isDiagModus(void) {
    trace("isDiagModus");
    return 0;
}

SIMLIB_API void SIM_GetDtLine(void* table, int32_t* line, char* first, char* second, char* third, int32_t capacity) {
    trace("SIM_GetDtLine", table, line ? *line : -1, capacity);
    writeName(first, capacity, "");
    writeName(second, capacity, "");
    writeName(third, capacity, "");
}

SIMLIB_API void NewScreen(int16_t number, int16_t sizeY, int16_t sizeX, int16_t expBmp, const char* instance,
                          int32_t reserved) {
    trace("NewScreen", number, sizeY, sizeX, expBmp, instance, reserved);
}

SIMLIB_API void VererbeDokTab(const char* derived, const char* base) {
    trace("VererbeDokTab", derived, base);
}

SIMLIB_API void AddModToDef(const char* definition, const char16_t* instance, uint16_t flags) {
    trace("AddModToDef", definition, instance, flags);
}

SIMLIB_API void AddDokTabInstanceNr(const char* definition, uint16_t count) {
    trace("AddDokTabInstanceNr", definition, count);
}

#ifndef SIMLIB_PARTIAL
SIMLIB_API void html_sim(int32_t language) {
    trace("html_sim", language);
}
#endif

SIMLIB_API void simDoSingleStep(void) {
    trace("simDoSingleStep");
    simulation.joinStep();
    simulation.running = true;
    simulation.step = std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        simulation.running = false;
    });
}

SIMLIB_API bool simIsRunning(void) {
    return simulation.running;
}

#ifndef SIMLIB_PARTIAL
SIMLIB_API void simReset(void) {
    simulation.joinStep();
    trace("simReset");
}

// Every entry point has the type the plug-in binds it with.
#define SIMLIB_CHECK_TYPE(name, type) static_assert(std::is_same_v<decltype(&name), type>, #name);
SIM_DLL_ENTRIES(SIMLIB_CHECK_TYPE)
#undef SIMLIB_CHECK_TYPE
#endif
