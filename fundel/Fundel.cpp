#include "fundel/Fundel.h"
#include "fundel/CommandLineSearch.h"

#include "platform/Binding.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

struct FundelState {
    std::recursive_mutex mutex;
    std::filesystem::path projectFolder;
    bool projectFolderSet = false;
    // Empty: the project folder.
    std::filesystem::path outputFolder;
    // The program's arguments as FDinit got them, the program's name left out.
    std::vector<std::string> arguments;
    platform::AppendOnlyFile log;
    // The log goes to the user's state folder whatever the output folder takes.
    bool logOutOfProject = false;
    // The log found is another run's: appended to, never begun anew.
    bool logAppends = false;
    bool logOpenTried = false;
    std::filesystem::path logPath;
    std::string logBuffer;
    std::string lastMessage;
    // Output files finished while a hold lives, each whole beside its target, in the order they
    // were finished.
    bool outputHeld = false;
    std::vector<platform::StagedFile> heldOutput;
    // The last output file that could not be made or written, for the message that names it.
    OutputFailure lastOutputFailure;
};

template <> struct platform::BindingName<FundelState> {
    static constexpr std::string_view text = "the basic functions (project folder and log)";
};

namespace {

constexpr const char* logFileName = "Common.log";

// The state of the newest living run; throws platform::NotBound while no FundelRun lives.
FundelState& state() {
    return platform::Binding<FundelState>::current();
}

std::filesystem::path projectFolderLocked(FundelState& s) {
    if (!s.projectFolderSet) {
        std::error_code ec;
        s.projectFolder = std::filesystem::current_path(ec);
        s.projectFolderSet = true;
    }
    return s.projectFolder;
}

std::filesystem::path outputFolderLocked(FundelState& s) {
    return s.outputFolder.empty() ? projectFolderLocked(s) : s.outputFolder;
}

platform::AppendOnlyFile openLogLocked(const FundelState& s) {
    return s.logAppends ? platform::AppendOnlyFile::continueAt(s.logPath)
                        : platform::AppendOnlyFile::beginAnew(s.logPath);
}

void writeLogLocked(FundelState& s, std::string_view utf8) {
    if (!s.logOpenTried) {
        s.logOpenTried = true;
        if (!s.logOutOfProject) {
            s.logPath = outputFolderLocked(s) / logFileName;
            s.log = openLogLocked(s);
        }
        if (!s.log.isOpen()) {
            const std::filesystem::path fallback = platform::userStateFolder();
            std::error_code ec;
            std::filesystem::create_directories(fallback, ec);
            s.logPath = fallback / logFileName;
            s.log = openLogLocked(s);
        }
        if (!s.log.isOpen()) {
            s.logPath.clear();
        }
    }
    if (!s.log.append(utf8)) {
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    }
}

void closeLogLocked(FundelState& s) {
    s.log.close();
    s.logOpenTried = false;
}

void dropHeldOutputLocked(FundelState& s) {
    for (const platform::StagedFile& file : s.heldOutput) {
        platform::dropStagedFile(file);
    }
    s.heldOutput.clear();
}

void flushBufferLocked(FundelState& s) {
    if (!s.logBuffer.empty()) {
        writeLogLocked(s, platform::windows1252ToUtf8(s.logBuffer));
        s.logBuffer.clear();
    }
}

std::string lookupVariable(const std::string& name, bool& known) {
    if (const char* value = std::getenv(name.c_str())) {
        known = true;
        return platform::utf8ToWindows1252(value);
    }
    if (name == "KSML_SYS") {
        known = true;
        return platform::utf8ToWindows1252(VORLANE_DATA_DIR);
    }
    known = false;
    return {};
}

} // namespace

FundelRun::FundelRun()
    : state_(std::make_unique<FundelState>()), binding_(std::make_unique<platform::Binding<FundelState>>(*state_)) {}

FundelRun::~FundelRun() {
    {
        std::lock_guard lock(state_->mutex);
        flushBufferLocked(*state_);
        closeLogLocked(*state_);
        dropHeldOutputLocked(*state_);
    }
    binding_.reset();
}

class ExportFile {
public:
    std::filesystem::path path;
    std::string name;
    std::string text;
    bool writing = true;
};

void FDinit(int argc, const char* const* argv) {
    {
        FundelState& s = state();
        std::lock_guard lock(s.mutex);
        s.arguments.clear();
        for (int i = 1; i < argc; ++i) {
            s.arguments.emplace_back(argv[i]);
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("/P=") && arg.size() > 3) {
            FDsetProjectFolder(std::filesystem::path(arg.substr(3)));
            return;
        }
    }
    std::error_code ec;
    FDsetProjectFolder(std::filesystem::current_path(ec));
}

bool FDhasArgumentStartingWith(std::string_view prefix) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    return std::any_of(s.arguments.begin(), s.arguments.end(),
                       [prefix](const std::string& argument) { return argument.starts_with(prefix); });
}

bool FDcommandLineContains(std::string_view text) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    std::string line;
    for (const std::string& argument : s.arguments) {
        line += line.empty() ? argument : " " + argument;
    }
    return line.find(text) != std::string::npos;
}

void FDsetProjectFolder(const std::filesystem::path& folder) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    std::filesystem::path normal = (ec ? folder : absolute).lexically_normal();
    // "x/" would otherwise keep its closing separator, which callers add themselves.
    if (normal.has_relative_path() && normal.filename().empty()) {
        normal = normal.parent_path();
    }
    if (s.projectFolderSet && normal == s.projectFolder) {
        return; // beginning the log anew would lose what the run has logged so far
    }
    s.projectFolder = std::move(normal);
    s.projectFolderSet = true;
    // The log belongs to the project: the next line opens it there.
    if (s.outputFolder.empty()) {
        closeLogLocked(s);
    }
}

std::filesystem::path FDgetProjectFolder() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    return projectFolderLocked(s);
}

void FDsetOutputFolder(const std::filesystem::path& folder) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    const std::filesystem::path absolute = folder.empty() ? folder : std::filesystem::absolute(folder, ec);
    const std::filesystem::path before = outputFolderLocked(s);
    s.outputFolder = (ec ? folder : absolute).lexically_normal();
    // The log goes with the run's files: a compilation into another folder leaves the project as
    // it was. The next line opens it there.
    if (outputFolderLocked(s) != before) {
        closeLogLocked(s);
    }
}

void FDkeepLogOutOfProject() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.logOutOfProject) {
        s.logOutOfProject = true;
        closeLogLocked(s);
    }
}

void FDappendToFoundLog() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    s.logAppends = true;
}

std::filesystem::path FDgetOutputFolder() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    return outputFolderLocked(s);
}

std::string FDgetenv(const char* name) {
    if (!name) {
        return platform::utf8ToWindows1252(FDgetProjectFolder().string());
    }
    bool known = false;
    return lookupVariable(name, known);
}

std::u16string FDgetenvW() {
    return platform::utf8ToUtf16(FDgetProjectFolder().string());
}

int FDSolveEnvironment(std::string& result, std::string_view text) {
    result.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string_view::npos) {
            break; // a lone "%" is part of the name
        }
        result.append(text.substr(pos, open - pos));
        bool known = false;
        const std::string value = lookupVariable(std::string(text.substr(open + 1, close - open - 1)), known);
        if (!known) {
            result.append(text.substr(open));
            return 0;
        }
        result.append(value);
        pos = close + 1;
    }
    result.append(text.substr(pos));
    return 1;
}

std::filesystem::path FDresolveFile(const char* name, bool forCreating) {
    if (!name) {
        return {};
    }
    return platform::resolveIn(FDgetProjectFolder(), name, forCreating).path;
}

namespace {

// Where a generated file is made, or read: what this run generated comes before an older copy in
// the project folder.
std::filesystem::path resolveGenerated(const char* name, bool forCreating) {
    if (!name) {
        return {};
    }
    const std::filesystem::path output = FDgetOutputFolder();
    if (forCreating) {
        return platform::resolveIn(output, name, true).path;
    }
    const std::filesystem::path project = FDgetProjectFolder();
    if (output != project) {
        std::filesystem::path generated = platform::resolveIn(output, name, false).path;
        std::error_code ec;
        if (!generated.empty() && std::filesystem::exists(generated, ec)) {
            return generated;
        }
    }
    return platform::resolveIn(project, name, false).path;
}

} // namespace

FILE* FDgetFile(const char* name, const char* mode, short /*flag*/, std::string* error) {
    if (!name || !mode) {
        return nullptr;
    }
    const std::string_view m = mode;
    const bool creates = m.find('w') != std::string_view::npos || m.find('a') != std::string_view::npos;
    const std::filesystem::path path = resolveGenerated(name, creates);
    if (path.empty()) {
        if (error) {
            *error = std::generic_category().message(ENOENT);
        }
        return nullptr;
    }
    // A project's file may be a FIFO or a link to a device or to any file of its user's: only a
    // regular file is opened, without waiting, and a link is never written through.
    return platform::openFileStream(path, mode, error);
}

bool FDistErrofFileSchreibbar() {
    // Asked at the start of every run, also of one that must not change the project.
    return platform::mayWriteIn(FDgetProjectFolder());
}

std::filesystem::path FDgetLogFilePath() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.logOpenTried) {
        return (s.logOutOfProject ? platform::userStateFolder() : outputFolderLocked(s)) / logFileName;
    }
    return s.logPath;
}

void FDaddToLogFile(std::string_view text) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    writeLogLocked(s, platform::windows1252ToUtf8(text));
}

void FDaddToLogFile(std::u16string_view text) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    writeLogLocked(s, platform::utf16ToUtf8(text));
}

void FDaddToLogFileBuffer(std::string_view text) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    s.logBuffer.append(text);
}

std::string FDgetLogFileBuffer() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    return s.logBuffer;
}

void FDflushLogFileBuffer() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    flushBufferLocked(s);
}

void FDlastLogFileMess(std::string_view text) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    s.lastMessage = text;
    writeLogLocked(s, platform::windows1252ToUtf8(text));
}

void FDkeepLastLogFileMess(std::string_view text) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    s.lastMessage = text;
}

std::string FDgetLastLogFileMess() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastMessage;
}

void FDCommon2Quellan(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    std::string out = platform::windows1252ToUtf8(line);
    // One message is one line for the reader on the other end.
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    out += '\n';
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void FDCloseQuellanFile() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    flushBufferLocked(s);
    std::fflush(stdout);
}

namespace {

void noteOutputFailure(std::string_view name, const std::filesystem::path& path, std::string reason) {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    s.lastOutputFailure = {std::string(name), path, std::move(reason)};
}

// The place of a new output file; empty (and a log line) when none can be made there.
std::filesystem::path outputPath(const char* name) {
    const std::string given = name ? name : "";
    const std::filesystem::path path = resolveGenerated(name, true);
    std::error_code ec;
    std::string reason;
    if (path.empty()) {
        reason = platform::resolveIn(FDgetOutputFolder(), given, true).error;
    } else if (std::filesystem::is_directory(path, ec)) {
        reason = std::generic_category().message(EISDIR);
    } else if (!platform::canCreateFilesIn(path.parent_path(), &reason)) {
        if (reason.empty()) {
            reason = "no file can be made in the folder";
        }
    } else {
        return path;
    }
    noteOutputFailure(given, path.empty() ? FDgetOutputFolder() / platform::toOsPath(given) : path, reason);
    FDaddToLogFile("Ausgabedatei \"" + given + "\" kann nicht angelegt werden\r\n");
    return {};
}

// Replaces the file whole, or, while a hold lives, writes it whole beside its target. The system's
// reason goes to `error` when it fails.
bool writeOutput(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
    FundelState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!s.outputHeld) {
            return platform::writeFileAtomic(path, bytes, &error);
        }
    }
    std::optional<platform::StagedFile> staged = platform::stageFileBeside(path, bytes, &error);
    if (!staged) {
        return false;
    }
    std::lock_guard lock(s.mutex);
    // A file finished twice while held counts with its later content.
    const auto earlier = std::find_if(s.heldOutput.begin(), s.heldOutput.end(),
                                      [&](const platform::StagedFile& file) { return file.target == staged->target; });
    if (earlier != s.heldOutput.end()) {
        platform::dropStagedFile(*earlier);
        s.heldOutput.erase(earlier);
    }
    s.heldOutput.push_back(std::move(*staged));
    return true;
}

// The reason goes along: a full disk is told as such, not left to look like a missing folder.
void logUnwritten(std::string_view name, const std::string& reason) {
    FDaddToLogFile("Ausgabedatei \"" + std::string(name) + "\" konnte nicht geschrieben werden (" + reason + ")\r\n");
}

} // namespace

ExportFile* newExportFile(const char* name) {
    // Found out now rather than when the file is finished, so that its writer can stop before it
    // has written anything.
    const std::filesystem::path path = outputPath(name);
    if (path.empty()) {
        return nullptr;
    }
    auto* file = new ExportFile;
    file->path = path;
    file->name = name;
    return file;
}

void FDaddToFile(ExportFile* file, std::string_view text) {
    if (file && file->writing) {
        file->text.append(text);
    }
}

void FDdisable_write(ExportFile* file) {
    if (file) {
        file->writing = false;
    }
}

void FDenable_write(ExportFile* file) {
    if (file) {
        file->writing = true;
    }
}

bool deleteExportFile(ExportFile* file) {
    if (!file) {
        return false;
    }
    std::string error;
    const bool ok = writeOutput(file->path, file->text, error);
    if (!ok) {
        noteOutputFailure(file->name, file->path, error);
        logUnwritten(file->name, error);
    }
    delete file;
    return ok;
}

void discardExportFile(ExportFile* file) {
    delete file;
}

std::string_view FDgetFileText(const ExportFile* file) {
    return file ? std::string_view(file->text) : std::string_view();
}

bool FDwriteOutputFile(const char* name, std::string_view bytes) {
    const std::filesystem::path path = outputPath(name);
    if (path.empty()) {
        return false;
    }
    std::string error;
    if (!writeOutput(path, bytes, error)) {
        noteOutputFailure(name, path, error);
        logUnwritten(name, error);
        return false;
    }
    return true;
}

bool FDwriteOutputFileAt(const std::filesystem::path& path, std::string_view bytes) {
    std::string error;
    if (!writeOutput(path, bytes, error)) {
        const std::string name = platform::utf8ToWindows1252(path.string());
        noteOutputFailure(name, path, error);
        logUnwritten(name, error);
        return false;
    }
    return true;
}

OutputFailure FDlastOutputFailure() {
    FundelState& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastOutputFailure;
}

OutputHold::OutputHold() : state_(&state()) {
    std::lock_guard lock(state_->mutex);
    if (state_->outputHeld) {
        throw std::logic_error("the run's output is already held");
    }
    state_->outputHeld = true;
}

OutputHold::~OutputHold() {
    std::lock_guard lock(state_->mutex);
    dropHeldOutputLocked(*state_);
    state_->outputHeld = false;
}

bool OutputHold::commit(std::string* unwritten) {
    std::vector<platform::StagedFile> files;
    {
        std::lock_guard lock(state_->mutex);
        files.swap(state_->heldOutput);
    }
    bool ok = true;
    for (const platform::StagedFile& file : files) {
        if (!ok) {
            platform::dropStagedFile(file);
            continue;
        }
        std::string error;
        if (!platform::putStagedFile(file, &error)) {
            ok = false;
            const std::string name = platform::utf8ToWindows1252(file.target.filename().string());
            noteOutputFailure(name, file.target, error);
            logUnwritten(name, error);
            if (unwritten) {
                *unwritten = name;
            }
        }
    }
    return ok;
}

void OutputHold::discard() {
    std::lock_guard lock(state_->mutex);
    dropHeldOutputLocked(*state_);
}
