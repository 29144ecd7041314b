#pragma once

#include "interfaces/WindowPlacement.h"
#include "platform/DynamicLibrary.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Element;

// The host's event notifier: event kind, whether the element list goes with it, the event's text.
using EventNotifier = void (*)(int16_t kind, bool withElementList, const char16_t* text);

// One event of a "sysevent" element, waiting for the next update of all elements.
struct SystemEvent {
    uint8_t kind = 0;
    std::u16string text;
};

// BMA's value while the project leaves it unset: the pointer modules then sit in the top bank.
inline constexpr uint8_t arrayBitMaskUnset = 255;

// The settings that a key of the settings attributes or of a setting list sets, one member with its
// default per row of SettingKeys.def.
struct KeyedSettings {
#define KEY(list, key, type, member, initial, reading) type member = initial;
#define RATE(list, key, type, member, model, initial, reading) type member = initial, model = initial;
#define ALSO(list, key, member, reading)
#define ACTION(list, key, function)
#include "lumeno/run/SettingKeys.def"
};

// The one object of the system-wide settings of a project, with the defaults that hold until the
// model's settings and the project settings file change them. Keys in the comments: Acq, Ctr and
// Desk name the model's setting lists.
class SystemSettings : public KeyedSettings {
public:
    SystemSettings();
    ~SystemSettings();
    SystemSettings(const SystemSettings&) = delete;
    SystemSettings& operator=(const SystemSettings&) = delete;

    // --- Run-time objects ------------------------------------------------------------------------

    platform::DynamicLibrary simDll;   // the project's simulation library
    Element* rtcDateElement = nullptr; // the date element with assign type RTC, not owned
    Element* rtcTimeElement = nullptr; // the time element with assign type RTC, not owned

    // The VERSION attribute keeps its first maxVersionTextLength characters.
    static constexpr std::size_t maxVersionTextLength = 29;
    void setVersionText(std::string_view text);

    // --- Settings that follow from others or come from elsewhere --------------------------------

    // Context path of the settings element, the place of later reports about the settings.
    std::string settingsContext;
    // The export command named the documentation language: the model's LANG leaves it, so that
    // every text of the documentation comes in the language asked for.
    bool dokuLanguageAsked = false;
    // Context path of the attribute being applied; the origin of the defines made from it.
    std::string defineContext;
    int16_t typeSize = 4;               // Ctr NM= of a long or float type sets 4
    uint8_t elementIndexHigh = 0;       // Desk EI= of 100 or more
    int16_t parUploadLevel = -1;        // Desk PL=
    int16_t parDownloadLevel = -1;      // Desk PL=
    std::array<int16_t, 32> menuLevels; // Desk PM=, all -1
    uint8_t commaSeparator = 1;         // "," between CSV fields and "." in numbers; else ";" and ","
    uint8_t selectionTextInCsv = 1;     // CSV export writes selection texts
    uint8_t floatTrendValues = 0;       // trend values stored as float
    int16_t forceMode = 0;              // force (pseudo-diagnosis) mode
    uint8_t simEquations = 1;           // simulation uses the element equations
    int16_t desCompAuto = 0;            // design compilation ends without waiting for the user
    int16_t deleteWindowStates = 0;     // the window-state files are deleted at the end

    // Desktop size of this run, set by the main program before the plug-in is initialised.
    int16_t desktopWidth = 0;
    int16_t desktopHeight = 0;
    WindowPlacement windowPlacement;
    // -1 no window-state file was read, 0 it was read on a desktop of this size, 1 on another size.
    int16_t windowStateLoad = -1;

    // --- Run-time state -------------------------------------------------------------------------

    int16_t docLevel = 0;            // elements with a documentation level above it are left out
    int16_t hasModulPointer = 0;     // 1 once a module pointer exists
    int16_t textListLanguages = 0;   // languages of the element text lists
    int16_t maxStringLength = 0;     // the largest MaxChar of all string elements
    uint8_t callCodeWritten = 0;     // a function call was written as active code
    int16_t moduleTableRowCount = 0; // module-table rows written in the current target export
    int32_t stateCounter = 2;        // running number of the state-machine code generation
    EventNotifier eventNotifier = nullptr;
    std::vector<SystemEvent> eventList; // in the order queued

    // --- Accessors --------------------------------------------------------------------------------

    void setDokuLanguage(int16_t language) { dokuLanguage = language; }
    int16_t getDokuLanguage() const { return dokuLanguage; }
    int16_t getNumSubtexts() const { return numSubtexts; }
    int16_t getSystemLanguage() const { return systemLanguage; }
    int16_t getTooltipMode() const { return tooltipMode; }
    // Target n is enabled by bit n modulo 32 of the target mask.
    bool isTargetEnabled(int target) const;

    void setAcquisitionRate(int32_t rate) { acquisitionRate = rate; }
    void setStoreRate(int32_t rate) { storeRate = rate; }
    void setEventTolerance(int32_t tolerance) { eventTolerance = tolerance; }
    int32_t getAcquisitionRate() const { return acquisitionRate; }
    int32_t getStoreRate() const { return storeRate; }
    int32_t getEventTolerance() const { return eventTolerance; }
    int32_t getModelAcquisitionRate() const { return modelAcquisitionRate; }
    int32_t getModelStoreRate() const { return modelStoreRate; }
    int32_t getModelEventTolerance() const { return modelEventTolerance; }

    std::string getAboutBoxSurface() const { return aboutBoxSurface; }
    std::string getVdmBoxSurface() const { return vdmBoxSurface; }
    int16_t getBinaryAlignment() const { return binaryAlignment; }
    uint8_t getPointerSize() const { return pointerSize; }
    int16_t getCompressedMode() const { return compressedMode; }

    // The step of the trend graphs: compressed, burst or normal. Burst mode is a state of the
    // run-time system object, which the settings cannot see: its owner says whether it is on
    // (false while there is no such object).
    int32_t getGraphRate(bool burstMode) const;

    // The RATES section of the project settings file overrides the rates after the import; a value
    // that is not a number, or lies below the lowest rate the model may set, is logged and ignored.
    void readRates();
    void writeRates() const;

    // Graph steps below 1 ms are replaced by their defaults and reported.
    void checkGraphRates();
    // Raises the binary alignment to the next multiple of the target's data alignment.
    void alignBinaryAlignment();
    // Between two target exports; the marks on the model's templates are ModelRoots::resetForRun's.
    void resetForRun();
};

// The decimal digit at `position` of `text`, or -1.
int digitAt(std::string_view text, std::size_t position);

// The current run's settings.
SystemSettings& systemSettings();
// Null while the current run has none (its end has released them); throws platform::NotBound
// outside a run.
SystemSettings* systemSettingsIfAny();

// The system title: filled by the model's desk settings, handed to the module tree's root.
std::u16string& systemTitle();
// Tells the run's system title from its other texts.
struct SystemTitleTag;
