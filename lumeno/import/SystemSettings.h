#pragma once

#include "interfaces/WindowPlacement.h"
#include "platform/DynamicLibrary.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Element;
class VisDef;

// The host's event notifier: event kind, whether the element list goes with it, the event's text.
using EventNotifier = void (*)(int16_t kind, bool withElementList, const char16_t* text);

// One event of a "sysevent" element, waiting for the next update of all elements.
struct SystemEvent {
    uint8_t kind = 0;
    std::u16string text;
};

// The one object of the system-wide settings of a project, with the defaults that hold until the
// model's settings and the project settings file change them. Setting keys in the comments: Acq,
// Ctr and Desk name the model's setting lists, upper-case words alone the settings attributes.
class SystemSettings {
public:
    SystemSettings();
    ~SystemSettings();
    SystemSettings(const SystemSettings&) = delete;
    SystemSettings& operator=(const SystemSettings&) = delete;

    // --- Model roots and run-time objects ---------------------------------------------------

    VisDef* displayDefinitionList = nullptr; // not owned
    platform::DynamicLibrary simDll;         // the project's simulation library
    Element* rtcDateElement = nullptr;       // the date element with assign type RTC, not owned
    Element* rtcTimeElement = nullptr;       // the time element with assign type RTC, not owned

    // --- Texts --------------------------------------------------------------------------------

    std::string aboutBoxSurface; // Desk AN=
    std::string vdmBoxSurface;   // Desk DN=
    // Context path of the settings element, the place of later reports about the settings.
    std::string settingsContext;
    // Context path of the attribute being applied; the origin of the defines made from it.
    std::string defineContext;
    std::string title;                     // TITLE
    std::string versionText;               // VERSION, at most maxVersionTextLength characters
    std::string typeName = "long";         // Ctr NM=
    std::string rootCtrID;                 // Desk RI=, DP=
    std::string rootSecondCtrID;           // Desk RV=
    std::string comDllName = "Serilo.dll"; // Acq CD=
    std::u16string disabledMenuItems;      // Desk MD=
    std::string indexTablePrefix;          // Ctr RP=

    static constexpr std::size_t maxVersionTextLength = 29;
    void setVersionText(std::string_view text);

    // --- Rates in milliseconds; the model value beside a current one keeps what the model set --

    int32_t acquisitionRate = 1000, modelAcquisitionRate = 1000; // Acq AR=, RATES
    int32_t storeRate = 1000, modelStoreRate = 1000;             // Acq SR=
    int32_t eventTolerance = 5000, modelEventTolerance = 5000;   // Acq ET=
    int32_t tGraLimit = 1000, modelTGraLimit = 1000;             // Acq TG=, RATES
    int32_t tGraCompressed = 1000, modelTGraCompressed = 1000;   // Acq CG=, RATES
    int32_t tGraBurst = 20, modelTGraBurst = 20;                 // Acq BG=
    int16_t displayRate = 500, modelDisplayRate = 500;           // Acq DR=, RATES
    int16_t parameterUpdate = 2, modelParameterUpdate = 2;       // Acq PU=, RATES
    int16_t intertaskRate = 100;                                 // Acq IR=
    int16_t permtaskRate = 10;                                   // Acq PR=
    int16_t stimulationRate = 100;                               // Acq ST=

    // --- Connection and recording -------------------------------------------------------------

    int32_t baudRate = 38400;       // Acq BR=
    int16_t comStyle = 1;           // Acq CS=
    int16_t burstMode = 0;          // Acq BM=
    int16_t comDllUsed = 0;         // Desk CD=
    int16_t burstButtonOption = 1;  // Desk BB=
    int32_t maxRecords = 10000;     // Desk MR=
    uint8_t selectLastRecord = 0;   // Desk SLR=
    uint8_t commaSeparator = 1;     // "," between CSV fields and "." in numbers; else ";" and ","
    uint8_t selectionTextInCsv = 1; // CSV export writes selection texts
    int16_t sysParsExport = 0;      // Desk SE=
    int16_t procsExport = 0;        // Desk PRE=
    uint8_t floatTrendValues = 0;   // trend values stored as float

    // --- Controller target and code generation ------------------------------------------------

    int16_t binaryAlignment = 2;   // Ctr BA=
    uint8_t pointerSize = 2;       // Ctr OPS=
    int16_t byteOrder = 1;         // Ctr MF=: 1 little-endian, 2 big-endian
    int16_t typeSize = 4;          // Ctr NM=
    int32_t targetMask = 1;        // Desk NE=: bit n enables the n-th export target
    int16_t nameLength = 5;        // Ctr NL=
    int16_t numSubtexts = 0;       // Ctr NS=
    int16_t systemTexts = 1;       // Ctr ST=
    int16_t unicode = 0;           // Ctr UC=: 1 two bytes per character, 2 UTF-8, else one byte
    int16_t embHmiRequired = 1;    // Ctr EH=
    int16_t emOption = 1;          // Ctr EM=
    int16_t eaOption = 1;          // Ctr EA=
    int16_t fmOption = 1;          // Ctr FM=
    int16_t vmOption = 1;          // Ctr VM=
    int16_t xmlExport = 0;         // Ctr GX=
    int16_t elementIndexMode = -1; // Desk EI=, DP=: 0 or more exports the element indices
    uint8_t elementIndexHigh = 0;  // Desk EI= of 100 or more
    int16_t ceOption = 0;          // Ctr CE=
    int16_t ioBlockSize = 0;       // Ctr BL=
    int16_t unOption = 0;          // Ctr UN=
    int16_t floatSupport = 0;      // Ctr FP=
    int16_t pointerTableSize = 0;  // Ctr PE=
    uint8_t ulong4Offsets = 0;     // Ctr UU=
    uint8_t esmOption = 0;         // Ctr ESM=
    uint8_t ukeOption = 0;         // Ctr UKE=
    int16_t warningLevel = 1;      // Ctr WL=
    uint8_t canOpenType = 0;       // Ctr COT=
    uint8_t arrayBitMask = 255;    // Ctr BMA=
    uint8_t canOpenObjects = 1;    // Ctr MCO=
    uint8_t smmOption = 0;         // Ctr SMM=
    uint8_t sotOption = 0;         // Ctr SOT=
    uint8_t soiOption = 0;         // Ctr SOI=
    uint8_t ssbOption = 0;         // Ctr SSB=
    int32_t moduleSplit = 0;       // Ctr SMC=
    int32_t rssOption = 0;         // Ctr RSS=
    uint8_t nepOption = 0;         // Ctr NEP=
    uint8_t eaiOption = 0;         // Ctr EAI=
    uint8_t aisOption = 0;         // Ctr AIS=
    uint8_t atpOption = 0;         // Ctr ATP=
    uint8_t emaOption = 0;         // Ctr EMA=
    uint8_t ceAccess = 0;          // Ctr CEA=
    uint8_t fvsStatus = 0;         // Ctr FVS=
    uint8_t debugIds = 0;          // Debug
    uint8_t docTextOption = 1;     // Desk DEX=
    uint8_t indexKinds = 0;        // Desk DP=: 1 system parameters, 2 parameters, 4 process data

    // --- Visualisation and user interface -----------------------------------------------------

    int16_t dokuLanguage = 1;           // LANG
    int16_t systemLanguage = 0;         // SYSLANG: 0 German, otherwise English
    int16_t stdLanguage = -1;           // Ctr SL=
    int16_t compressedMode = 0;         // Desk CM=
    int16_t tooltipMode = 0;            // Desk TT=: 0 none, 1 tooltips, 2 with the element name
    uint8_t viewOption = 0;             // WK
    uint8_t editOption = 1;             // ES
    int16_t initialZoom = 5;            // ZX
    int16_t tabWidth = 0;               // TAB
    int16_t docTableOption = 0;         // Desk DT=
    int16_t calibrationLevel = 0;       // Desk PK=
    int16_t linearProtocolLevel = 0;    // Desk LP=
    int16_t parUploadLevel = -1;        // Desk PL=
    int16_t parDownloadLevel = -1;      // Desk PL=
    std::array<int16_t, 32> menuLevels; // Desk PM=, all -1
    int16_t langDecimalPoint = 0;       // Desk LD=
    // Colours as 0x00BBGGRR: the usual desktop's button face and window text.
    uint32_t backgroundColor = 0x00F0F0F0; // BKCOL, Desk BC=
    uint32_t foregroundColor = 0x00000000; // FGCOL
    int32_t surfaceTransparentColor = -1;  // Desk TB=; -1 none
    int16_t teOption = 1;                  // Desk TE=
    int16_t nsOption = 0;                  // Desk NS=
    int16_t pnOption = 0;                  // Desk PN=
    int16_t sdOption = 0;                  // Desk SD=
    int16_t inPlaceEdit = 0;               // Desk DE=
    int16_t fullScreenOnly = 0;            // Desk FS=
    int16_t toolbarVisible = 1;            // Desk TV=
    int16_t zaOption = 0;                  // Desk ZA=
    int16_t aedOption = 0;                 // Desk AED=
    int16_t compressionLevel = 6;          // Desk PCL=
    uint8_t dmeOption = 0;                 // Desk DME=
    uint8_t snsOption = 1;                 // Desk SNS=
    uint8_t dtdOption = 0;                 // Desk DTD=
    int16_t forceMode = 0;                 // force (pseudo-diagnosis) mode
    uint8_t simEquations = 1;              // simulation uses the element equations
    int16_t desCompAuto = 0;               // design compilation ends without waiting for the user
    int16_t deleteWindowStates = 0;        // the window-state files are deleted at the end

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

    // The step of the trend graphs: compressed, burst or normal.
    int32_t getGraphRate() const;

    // The RATES section of the project settings file overrides the rates after the import; a value
    // that is not a number, or lies below the lowest rate the model may set, is logged and ignored.
    void readRates();
    void writeRates() const;

    // Graph steps below 1 ms are replaced by their defaults and reported.
    void checkGraphRates();
    // Raises the binary alignment to the next multiple of the target's data alignment.
    void alignBinaryAlignment();
    // Between two target exports.
    void resetForRun();
};

// The decimal digit at `position` of `text`, or -1.
int digitAt(std::string_view text, std::size_t position);

// The current run's settings.
SystemSettings& systemSettings();

// The system title: filled by the model's desk settings, handed to the module tree's root.
std::u16string& systemTitle();
