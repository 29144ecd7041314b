// The element services of the plug-in: look-ups by path, the range check of an entered value, the
// value intake of each data exchange and the refresh of the views, the trend window, the clock
// elements, the protocol element table and the feed of the emulated device display.

#include "interfaces/PlugInServices.h"

#include "fundel/Fundel.h"
#include "interfaces/ElementValueCodec.h"
#include "lumeno/api/ElementPath.h"
#include "lumeno/api/ParameterProtocol.h"
#include "lumeno/codegen/EmbDisplay.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/elements/ListedLayout.h"
#include "lumeno/export/ParamXmlExport.h"
#include "lumeno/fields/VisDisplay.h"
#include "lumeno/import/ParamFileReader.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/PlugInSystem.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/ModeFlags.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/ProjectIni.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/RunTimeLog.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/VisState.h"
#include "lumeno/views/ViewInputState.h"
#include "platform/Clock.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

constexpr int numericElement = 1;
constexpr int binaryElement = 2;
constexpr int stringElement = 3;
constexpr int32_t messageValueRefused = 30069;
constexpr int32_t messageWindowRefused = 10057;
constexpr int32_t messageProtocolWritten = 30064;
constexpr int32_t messageProtocolNotWritten = 30065;
// The file cannot be opened for writing.
constexpr int32_t messageParameterFileNotWritten = 10053;
constexpr std::size_t timeStampLength = 8;
// The title of the parameter file's save dialog: numbered text 34 ("TEXT34"), counted from 0 here.
constexpr int numberedSaveTitle = 33;
// The assign types whose elements a protocol logs, in the order of the table.
constexpr int16_t protocolAssignTypes[] = {6, 7, 8, 9, 16, 31, 20, 18, 19, 24};
constexpr std::size_t rtcTextLength = 11;

// Refuses the value: the standard value as `standardText`, a line end and the path go with
// message 30069.
short refuse(const std::string& standardText, std::string_view path) {
    showRuntimeMessageText(messageValueRefused, standardText + "\n" + std::string(path));
    return 1;
}

bool hasNoStandardValue(Element& element) {
    const auto* number = dynamic_cast<const ENum*>(&element);
    return number && number->isNoValue(element.getStdValue());
}

short checkNumeric(Element& element, std::string_view path, std::string_view text) {
    const int32_t decimals = element.getDecimals();
    // A value may begin with a digit or "-" only: "+5" is no entry of a value.
    const bool signOk = !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '-');
    // The number at the text's start, 0 when there is none: the value in the controller's steps.
    const double entered = platform::atofC(text);
    // Held to the element's range and to what its bytes hold as the list lays them out: a number
    // beyond them is refused, never wrapped into one that passes, and so is one whose bytes every
    // link would read as no value (-2147483647 steps of the controller's integer).
    ValueLayout layout = listedLayout(element);
    layout.decimals = 0;
    const double value = divideByTens(entered, decimals);
    const bool fitsType = !storedBounds(layout) || encodeElementValue(layout, entered);
    if (signOk && fitsType && value >= element.getLow() && value <= element.getHigh()) {
        return 0;
    }
    // A standard value without value is named as the model names it, never as a number.
    const double standard = element.getStdValue();
    return refuse(hasNoStandardValue(element) ? std::string("NOVALUE")
                                              : platform::formatC("%.*f", std::clamp(decimals, 0, 20), standard),
                  path);
}

short checkBinary(Element& element, std::string_view path, std::string_view text) {
    const int selections = element.getNumSel();
    const uint32_t bits = static_cast<uint32_t>(std::min(std::abs(selections), 32));
    const uint32_t limit = selections < 0 ? (bits == 32 ? 0xFFFFFFFFU : (1U << bits) - 1U)
                                          : static_cast<uint32_t>(selections - 1);
    // Cut to 32 bits as the controller's unsigned value.
    const auto value = static_cast<uint32_t>(platform::truncateToInt64(platform::atofC(text)));
    if (value <= limit) {
        return 0;
    }
    const auto standard = static_cast<uint32_t>(platform::truncateToInt64(element.getStdValue()));
    return refuse(platform::formatC("%X", standard), path);
}

// The model is loaded while the module tree stands.
Modul* loadedRoot() {
    return runModel().root.get();
}

// The newest definition heads the list.
const EmbDisplay* firstEmbDisplay() {
    const std::list<EmbDisplay>& displays = embDisplayList();
    return displays.empty() ? nullptr : &displays.front();
}

// Every run binds the display library's emulation; null only where a test took it away.
DisplayEmulation* displayEmulation() {
    return visState().displayEmulation;
}

} // namespace

double piGetElemSV(const char* path, std::string& text) {
    Element* element = findElementByPath(path);
    if (!element) {
        return -1;
    }
    if (element->getElemType() == numericElement) {
        // Without a value the standard value has no number: the caller gets none, as for an element
        // without a standard value, rather than the no-value marker read as a number.
        if (hasNoStandardValue(*element)) {
            return -1;
        }
        const int32_t whole =
            platform::truncateToInt32(multiplyByTens(element->getStdValue(), element->getDecimals()));
        text = std::to_string(whole);
        return whole;
    }
    if (element->getElemType() == binaryElement) {
        const auto value = static_cast<uint32_t>(platform::truncateToInt64(element->getStdValue()));
        text = std::to_string(value);
        return value;
    }
    return -1;
}

std::u16string piGetElemSVText(const char* path) {
    Element* element = findElementByPath(path);
    return element && element->getElemType() == stringElement ? element->getStdValueText() : std::u16string();
}

std::u16string piGetElemDesc(const char* path) {
    Element* element = findElementByPath(path);
    return element ? element->getDesc() : std::u16string();
}

short piGetElemForcedTyp(const char* name) {
    Modul* root = loadedRoot();
    if (!root || !name) {
        return -1;
    }
    Element* element = root->findElementRef(name);
    if (!element) {
        element = root->findElementInTree(name);
    }
    return element ? element->getForcedType() : int16_t{-1};
}

short piElemBereichPrfg(const char* path, std::u16string_view valueText) {
    Element* element = findElementByPath(path);
    if (!element) {
        return 0;
    }
    const std::string text = platform::utf16ToWindows1252(valueText);
    switch (element->getElemType()) {
    case numericElement:
        return checkNumeric(*element, path, text);
    case binaryElement:
        return checkBinary(*element, path, text);
    default:
        return 0;
    }
}

void piUpdateAllElements(std::span<const uint8_t> block) {
    Modul* root = loadedRoot();
    if (!root) {
        return;
    }
    HostAccess& host = hostAccess();
    host.valueBlock = block.size() >= timeStampLength ? block.subspan(timeStampLength) : std::span<const uint8_t>();
    if (PlugInSystem* system = plugInSystem()) {
        system->noteDataBlock(block);
    }
    root->readAllFromImage();
    host.valueBlock = {};

    SystemSettings& settings = systemSettings();
    // The notifier may queue further events; those wait for the next block.
    std::vector<SystemEvent> events;
    events.swap(settings.eventList);
    if (settings.eventNotifier) {
        for (const SystemEvent& event : events) {
            settings.eventNotifier(event.kind, true, event.text.c_str());
        }
    }
    root->evalAllOutputEquations();
    if (hasMode(MODE_SIMULATE)) {
        root->evalSimEquations();
    }
}

void piUpdateVis() {
    Modul* root = loadedRoot();
    if (!root) {
        return;
    }
    PlugInSystem* system = plugInSystem();
    if (system && system->beginUpdate() == 0) {
        system->stepTimeAxis();
        system->endUpdate();
    }
    root->updateShownValues();
    root->updateViews();
    if (system) {
        system->setUpdateAll(false);
    }
}

void piClearModul() {
    if (Modul* root = runModel().root.get()) {
        root->clearViews();
    }
}

void piOpenFile() {
    if (PlugInSystem* system = plugInSystem()) {
        system->markFileOpened();
    }
}

void piSetRtcTime(std::string text) {
    if (Element* element = systemSettings().rtcTimeElement) {
        std::string cut = text.substr(0, rtcTextLength);
        element->setValueFromText(cut);
    }
}

void piSetRtcDate(std::string text) {
    if (Element* element = systemSettings().rtcDateElement) {
        std::string cut = text.substr(0, rtcTextLength);
        element->setValueFromText(cut);
    }
}

void piSetGrStartEnd(int32_t startMs, int32_t startDate, int32_t endMs, int32_t endDate, bool fixed) {
    PlugInSystem* system = plugInSystem();
    if (!system) {
        return;
    }
    if (!system->setFixedWindow({startMs, startDate}, {endMs, endDate}, fixed)) {
        showRuntimeMessageNr(messageWindowRefused);
    }
}

void piSetDisplaytext(short column, short row, const char* text, short width, short lines) {
    if (!text || width <= 0 || lines <= 0) {
        return;
    }
    const EmbDisplay* display = firstEmbDisplay();
    const int16_t lineHeight = display ? static_cast<int16_t>(display->cy) : int16_t{8};
    if (DisplayEmulation* emulation = displayEmulation()) {
        const std::size_t length = static_cast<std::size_t>(width) * static_cast<std::size_t>(lines);
        const std::string_view block(text, ::strnlen(text, length));
        emulation->setText(column, row, block, width, lines, lineHeight);
    }
}

void piSetDisplayPixel(short x, short y) {
    if (DisplayEmulation* emulation = displayEmulation()) {
        emulation->setPixel(x, y);
    }
}

short piGetDispOrientation() {
    DisplayEmulation* emulation = displayEmulation();
    return emulation ? emulation->orientation() : int16_t{0};
}

short piIsDisplayGrafic() {
    const EmbDisplay* display = firstEmbDisplay();
    // A display whose pictures go to the controller draws graphics, not only characters.
    return display && display->expBmp > 0 ? 1 : 0;
}

void piClearDisplay() {
    const EmbDisplay* display = firstEmbDisplay();
    if (!display) {
        return;
    }
    if (DisplayEmulation* emulation = displayEmulation()) {
        emulation->clear(static_cast<int16_t>(display->number));
    }
}

void piSwitchPlaybackScreen(bool playback) {
    if (DisplayEmulation* emulation = displayEmulation()) {
        emulation->switchPlayback(playback);
    }
}

void piWriteParameterProt(const char* path) {
    Modul* root = loadedRoot();
    const std::filesystem::path file =
        path ? platform::resolveIn(FDgetProjectFolder(), path, true).path : std::filesystem::path();
    if (file.empty() || !platform::writeFileAtomic(file, root ? parameterProtocol(*root) : std::string())) {
        showRuntimeMessageNr(messageProtocolNotWritten);
        return;
    }
    showRuntimeMessageNr(messageProtocolWritten);
}

int piImportParXml(const char* file, parHeader& header, std::vector<parValue>& values) {
    if (!file) {
        return static_cast<int>(ParamFileResult::NotFound);
    }
    const platform::ResolvedPath resolved = platform::resolveIn(FDgetProjectFolder(), file, false);
    return static_cast<int>(readParamFile(resolved.path.empty() ? platform::toOsPath(file) : resolved.path, header, values));
}

void piExportParXml(const parHeader& header, const std::vector<parValue>& values) {
    printLaufzeit("create PAR-xml-export");
    if (values.empty()) {
        // A set without values would give a file that restores nothing.
        FDaddToLogFile("XML-Export: keine Parameter, keine Datei geschrieben\r\n");
        return;
    }
    const std::string folder = getProjectIniString("General", "PATH", "C:\\");
    const std::optional<std::filesystem::path> file = lumenoHost().askSaveFileName(
        parameterFileRequest(platform::windows1252ToUtf16(getNumberedVisText(numberedSaveTitle)), folder,
                             getProjectIniString("General", "PARFILE", "C:\\parameter.xml"), FDgetProjectFolder()));
    if (!file) {
        return;
    }
    if (!writeParameterXml(*file, header, values)) {
        // The operator must not take the set for saved, nor find the file remembered as the last one.
        showRuntimeMessageNr(messageParameterFileNotWritten);
        return;
    }
    printLaufzeit("save PAR-xml-export");
    // The folder the operator saved into is the one to offer next time; the folder offered now (a
    // default of another system when the project never named one) is no setting of the project.
    writeProjectIniString(u"General", u"PATH", platform::utf8ToUtf16(file->parent_path().string()));
    writeProjectIniString(u"General", u"PARFILE", platform::utf8ToUtf16(file->string()));
}

short piBuildProtElemTab() {
    ElementState& elements = elementState();
    Modul* root = loadedRoot();
    if (!elements.protElemList.empty() || !root) {
        return 0;
    }
    for (const int16_t type : protocolAssignTypes) {
        root->addProtElements(type);
    }
    return 0;
}

short piGetProtElem(short n, std::string& name) {
    const std::vector<ProtElemEntry>& table = elementState().protElemList;
    if (n < 0 || static_cast<std::size_t>(n) >= table.size()) {
        name.clear();
        return 0;
    }
    name = table[static_cast<std::size_t>(n)].name;
    return static_cast<short>(table[static_cast<std::size_t>(n)].bits);
}

short piGetProtElem2(short key1, short value, short key2, std::string& name) {
    const std::vector<ProtElemEntry>& table = elementState().protElemList;
    if (table.empty()) {
        name.clear();
        return static_cast<short>(std::abs(static_cast<int32_t>(value)) * 8);
    }
    // The keys an element gives when it adds itself: its protocol kind and its data offset.
    for (const ProtElemEntry& entry : table) {
        if (entry.kind == key1 && entry.offset == key2) {
            name = entry.name;
            return static_cast<short>(entry.bits);
        }
    }
    return 0;
}

std::string piGetSystemDatum() {
    const platform::LocalTime now = platform::clock().localTime();
    return platform::formatC("%02d.%02d.%04d", now.day, now.month, now.year);
}
