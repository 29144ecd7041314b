#pragma once

// The defines whose values are known only at the end of a target's compilation, and the writer
// that hands every define of the run's list to its file: the option header's body, project.io or
// project.tio.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// What the defines of a target are made of. The code writer's generators and the model tree fill
// the counts; the settings come from the run.
struct GlobalDefineInputs {
    int32_t databaseRows = 0;
    // The longest target text over the controller languages, in characters; none without a table.
    std::optional<int32_t> longestCtrText;
    int32_t gammaCount = 0;
    int32_t analogInputs = 0;
    int32_t analogOutputs = 0;
    int32_t counters = 0;
    // The images' sizes, taken before the alignment and checksum members are declared.
    int32_t ioImageSize = 0;
    int32_t flagImageSize = 0;
    int32_t paramImageSize = 0;
    int32_t procImageSize = 0;
    int32_t systemImageSize = 0;
    int32_t remanentOffset = 8;
    int32_t timerRemanentOffset = 0;
    // The embedded HMI's largest needs over all controller surfaces.
    int32_t maxObjects = 0;
    int32_t maxBarFields = 0;
    int32_t maxMenuItems = 0;
    int32_t maxEditSelection = 0;
    // -1 without embedded displays.
    int32_t maxDisplayNumber = -1;
    // Bits per pixel of the newest display definition; none without one.
    std::optional<int32_t> displayBitsPerPixel;
    int32_t globalActionKeys = 0;
    // The controller-language masks 0 to 4 as decimal texts.
    std::array<std::string, 5> languageMasks{"0", "0", "0", "0", "0"};
    // Ctr BA, UC, FP, UN, EM, NS, FVS; SM and HT of the language settings; Desk AL.
    int32_t binaryAlignment = 2;
    int32_t unicode = 0;
    int32_t floatSupport = 0;
    int32_t unitConversion = 0;
    int32_t eepromMessage = 1;
    int32_t subtexts = 0;
    bool singleStep = false;
    int32_t saveMenuPosition = 1;
    bool helpTexts = true;
    int32_t alignment = 2;
};

// Adds the final defines to the run's list in their fixed order, each by its rule: most replace
// the data of a define of their name and keep its flags, a few are added only when the model has
// not made them.
void addGlobalDefines(const GlobalDefineInputs& inputs);

// The lines of the run's defines, newest first, by where they go.
struct DefineLines {
    std::string optionHeader;
    std::string projectIo;
    std::string projectTio;
};
// With the embedded HMI off, DIAG_ON and ___DEBUG___ cannot be had: each is reported at the
// settings' place and left out. Each define written is logged.
DefineLines writeDefineList(bool embeddedHmi, const std::string& settingsContext);

// `size` rounded up to a multiple of the alignment (below 1 counts as 1).
int32_t roundedUp(int32_t size, int32_t alignment);
