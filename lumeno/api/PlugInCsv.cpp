// The main program's menus: the CSV export of a recording, the event text of a notification,
// project commands, printing and the views that the project settings and the model name.

#include "interfaces/PlugInServices.h"

#include "fundel/Fundel.h"
#include "interfaces/gid_vec.h"
#include "lumeno/api/CsvExport.h"
#include "lumeno/api/ProjectCommand.h"
#include "lumeno/elements/ENum.h"
#include "lumeno/model/Modul.h"
#include "lumeno/model/ModulWindows.h"
#include "lumeno/plugin/HostAccess.h"
#include "lumeno/plugin/RuntimeMessages.h"
#include "lumeno/run/ProjectIni.h"
#include "lumeno/run/RunModel.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/Trim.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

constexpr int32_t messageExportTitle = 30061;
constexpr int32_t messageExportDone = 30059;
constexpr int32_t messageCannotOpen = 10053;
constexpr int32_t messageCannotClose = 10054;
// The recording is read in pieces of this many records, until a piece comes back short. A piece is
// read in a few hundredths of a second, so that a request to end is looked at soon enough.
constexpr int32_t recordChunk = 8192;
constexpr std::size_t maxGroupListLength = 200;
constexpr uint16_t eventTextMask = 0x8000;
// The project's script after a CSV export, which gets the file and the separator.
constexpr const char* postExportScript = "export_post.sh";
constexpr const char* shell = "/bin/sh";
constexpr int16_t printSurfaceType = 3;
constexpr const char* mainSurface = "0";

CsvOptions csvOptions() {
    const SystemSettings& settings = systemSettings();
    return {settings.commaSeparator != 0, settings.selectionTextInCsv != 0, settings.unicode};
}

// Where the export writes: the caller's path, or the operator's choice; none when cancelled.
std::optional<std::filesystem::path> exportFile(const char* path) {
    if (path) {
        platform::ResolvedPath resolved = platform::resolveIn(FDgetProjectFolder(), path, true);
        return resolved.path.empty() ? platform::toOsPath(path) : resolved.path;
    }
    std::u16string title;
    getRuntimeMessageText(messageExportTitle, title, {}, {});
    SaveFileRequest request;
    request.title = std::move(title);
    request.filters = {{u"CSV (*.csv)", "*.csv"}};
    request.defaultExtension = ".csv";
    return lumenoHost().askSaveFileName(request);
}

// The export's text a block of records at a time, the header before the first block, so that a
// long recording is never held whole. It stops when the program is asked to end meanwhile: a long
// recording must not hold the end back, and a file cut short is never written.
class CsvPieces {
public:
    CsvPieces(rw_channel& channel, const std::vector<CsvColumn>& columns, const gid_vec& ids, uint16_t groupMask,
              const CsvOptions& options)
        : channel_(channel), columns_(columns), ids_(ids), groupMask_(groupMask), options_(options),
          recordSize_(8 + static_cast<std::size_t>(ids.getTotalLength())),
          text_(csvHeader(columns, groupMask, options)) {
        readBlock();
    }

    bool holdsRecords() const { return count_ > 0; }

    platform::Piece operator()(std::string_view& piece) {
        for (int32_t i = 0; i < count_; ++i) {
            if (lumenoHost().endRequested()) {
                return platform::Piece::stop;
            }
            text_ += csvLine(columns_, groupMask_, block_.record(i, recordSize_), options_);
        }
        piece_.swap(text_);
        text_.clear();
        piece = piece_;
        // A full block may be followed by more; a short one is the recording's end.
        if (count_ < recordChunk) {
            return platform::Piece::last;
        }
        first_ += count_;
        readBlock();
        return count_ > 0 ? platform::Piece::more : platform::Piece::last;
    }

private:
    void readBlock() {
        block_ = channel_.readRecords(ids_, first_, recordChunk, 1);
        count_ = block_.usableCount(recordSize_);
    }

    rw_channel& channel_;
    const std::vector<CsvColumn>& columns_;
    const gid_vec& ids_;
    const uint16_t groupMask_;
    const CsvOptions& options_;
    const std::size_t recordSize_;
    RecordBlock block_;
    int32_t first_ = 0;
    int32_t count_ = 0;
    std::string text_;
    std::string piece_;
};

void runPostExportScript(const std::filesystem::path& file, char separator) {
    const std::filesystem::path script = FDresolveFile(postExportScript, false);
    if (script.empty()) {
        return;
    }
    runProjectCommand(FDgetProjectFolder(), {shell, script.native(), file.native(), std::string(1, separator)});
}

// The value of an element as the event text shows it.
std::u16string eventValueText(Element& element) {
    if (auto* numeric = dynamic_cast<ENum*>(&element)) {
        const double x = numeric->getUnlimitedValue();
        if (numeric->isNoValue(x) || x == noFloatValue) {
            return u"---";
        }
        const int decimals = std::clamp(numeric->getDecimals(), 0, 20);
        return platform::windows1252ToUtf16(platform::formatC("%.*f", decimals, x));
    }
    return element.getValueText(0);
}

Modul* selectedModul() {
    Modul* focused = openViews().printModul;
    return focused ? focused : runModel().root.get();
}

// Where the print preview's window stands for a print surface: its position and size where the
// model sets them, else 50, 50 to 800, 600.
platform::Rect previewPlace(const Surface& surface) {
    platform::Rect place{50, 50, 800, 600};
    if (surface.posX != Surface::notSet) {
        place.left = std::abs(surface.posX);
    }
    if (surface.posY != Surface::notSet) {
        place.top = std::abs(surface.posY);
    }
    if (surface.sizeX != Surface::notSet) {
        place.right = place.left + std::abs(surface.sizeX);
    }
    if (surface.sizeY != Surface::notSet) {
        place.bottom = place.top + std::abs(surface.sizeY);
    }
    return place;
}

short openBoxModul(Modul* box, const std::string& surface) {
    if (!box || surface.empty()) {
        return 0;
    }
    box->openView(200, 200, 0, 0, surface);
    return 1;
}

} // namespace

void piWriteCSV(short groupMask, const char* path) {
    const std::optional<std::filesystem::path> file = exportFile(path);
    PlugInHost* host = pluginHost();
    rw_channel* channel = getHostChannel();
    if (!file || !host || !channel) {
        return;
    }
    const auto mask = static_cast<uint16_t>(groupMask);
    const CsvOptions options = csvOptions();
    // One list of every element of the export list, whatever its mask: the records' layout.
    const std::vector<Element*>& exportList = elementState().comTypeXElements;
    const std::unique_ptr<gid_vec, std::function<void(gid_vec*)>> ids(
        host->createGidVec(), [host](gid_vec* list) { host->deleteGidVec(list); });
    // The records' layout is the host's id list: a host that makes none cannot be exported from.
    if (!ids) {
        showRuntimeMessageNr(messageCannotOpen);
        return;
    }
    for (Element* element : exportList) {
        host->addGidVecId(ids.get(), element->getElementId());
    }
    const std::vector<CsvColumn> columns = csvColumns(exportList, *ids);
    CsvPieces pieces(*channel, columns, *ids, mask, options);
    if (!pieces.holdsRecords()) {
        return;
    }
    if (!platform::canCreateFilesIn(file->has_parent_path() ? file->parent_path() : std::filesystem::path("."))) {
        showRuntimeMessageNr(messageCannotOpen);
        return;
    }
    const std::optional<platform::StagedFile> staged = platform::stageFileBeside(*file, std::ref(pieces));
    if (!staged) {
        // Stopped for the program's end, which nobody is to be told about.
        if (!lumenoHost().endRequested()) {
            showRuntimeMessageNr(messageCannotClose);
        }
        return;
    }
    if (!platform::putStagedFile(*staged)) {
        showRuntimeMessageNr(messageCannotClose);
        return;
    }
    runPostExportScript(*file, options.comma ? ',' : ';');
    if (!path) {
        showRuntimeMessageNr(messageExportDone);
    }
}

short piGetAsciiExportMask(const char* list) {
    if (!list || std::strlen(list) > maxGroupListLength) {
        return 0;
    }
    uint32_t mask = 0;
    const std::string_view text(list);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\t\r\n, ", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty()) {
            const int32_t group = platform::atoiC(part);
            // The number counts modulo 32; bits above the 16 groups fall away below.
            // In unsigned arithmetic, so that the lowest number (a saturated "-99999999999") wraps
            // as the others do rather than overflow.
            const uint32_t bit = (static_cast<uint32_t>(group) - 1U) % 32U;
            mask |= 1U << bit;
        }
        start = end + 1;
    }
    return static_cast<short>(mask & 0xFFFFU);
}

std::u16string piGetEvtExport() {
    std::u16string text;
    for (Element* element : elementState().comTypeXElements) {
        if ((element->getComTypeX() & eventTextMask) == 0) {
            continue;
        }
        text += u"\n" + element->getDesc() + u":\t\t" + eventValueText(*element) + u" [" + element->getUnit(0) + u"]";
    }
    return text;
}

short piExecuteCmd(std::u16string_view folder, std::u16string_view command) {
    const std::vector<std::string> words = splitCommandWords(platform::utf16ToUtf8(command));
    // Simulation libraries and the event reporter take 1 for "started", whatever the command's exit
    // code (a non-zero one is a warning already) and also while it still runs. An end by a signal
    // leaves no exit code to speak of and answers -2.
    switch (startProjectCommand(std::filesystem::path(platform::utf16ToUtf8(folder)), words).kind) {
    case ProjectCommandEnd::Kind::NotStarted:
        return -1;
    case ProjectCommandEnd::Kind::Signalled:
        return -2;
    case ProjectCommandEnd::Kind::StillRunning:
    case ProjectCommandEnd::Kind::Exited:
        break;
    }
    return 1;
}

void piPrint(platform::Dc& dc, const char* purpose) {
    Modul* modul = selectedModul();
    if (!modul) {
        return;
    }
    Surface* surface = modul->findSurface(printSurfaceType, mainSurface);
    if (!surface || !surface->getFirstVisObj()) {
        return;
    }
    // The preview's device context is the one on a window: the preview draws as the screen does, a
    // printer's page asks its objects to draw for paper.
    const bool preview = purpose && std::strcmp(purpose, "PrinterPreview") == 0;
    OpenViews& views = openViews();
    if (preview && views.previewedModul != modul) {
        lumenoHost().placePrintPreview(previewPlace(*surface));
        views.previewedModul = modul;
    }
    ViewState view;
    view.modul = modul;
    view.surface = surface;
    view.printing = !preview;
    view.measureDc = &dc;
    // The page's mapping is the caller's: a printer's is in tenths of a millimetre.
    modul->printSurface(DrawContext{view, dc, 100});
}

short piIsSurfacePrintSelected() {
    const Modul* modul = selectedModul();
    return modul && modul->isSurfaceEmpty(mainSurface, printSurfaceType) == 0 ? 1 : 0;
}

void piOpenGrSurface() {
    const std::string setting = getProjectIniString("GENERAL", "GR_SURF", "NULL");
    const std::size_t comma = setting.find(',');
    Modul* root = runModel().root.get();
    if (setting == "NULL" || comma == std::string::npos || !root) {
        return;
    }
    Modul* modul = root->findModulByPath(std::string_view(setting).substr(0, comma));
    if (!modul) {
        return;
    }
    const std::string surface(platform::trimmed(std::string_view(setting).substr(comma + 1)));
    int16_t left = 0;
    int16_t top = 0;
    int16_t width = 0;
    int16_t height = 0;
    openModulSurface(modul, surface, 0, &left, &top, &width, &height, modul->isDebugView);
    // Opened as the start windows are: without the surface's enter actions.
    ModulWindowState& windows = modulWindowState();
    windows.interactiveOpen = false;
    modul->openView(left, top, width, height, surface);
    windows.interactiveOpen = true;
}

short piUserAboutbox() {
    return openBoxModul(runModel().aboutBox, systemSettings().getAboutBoxSurface());
}

short piUserVersDynMbox() {
    return openBoxModul(runModel().vdmBox, systemSettings().getVdmBoxSurface());
}
