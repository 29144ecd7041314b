#pragma once

// The basic-functions library: the project folder and the files in it, the log file with its
// buffer and last message, the lines to the modelling tool, and the output files of generated text.
//
// Narrow texts are Windows-1252, wide texts UTF-16. The log file is UTF-8; callers put their own
// line ends into the texts.

#include "interfaces/Export.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// --- The state of a run -----------------------------------------------------------------------

struct FundelState; // what a FundelRun owns; only Fundel.cpp knows it
namespace platform {
template <typename Part, typename Tag> class Binding;
}

// The basic-functions state of a run: project folder, log file, log buffer and last message.
// The functions below that use the project folder, the log or standard output work on the newest
// living run's and throw platform::NotBound (a std::logic_error) while none lives: a program makes
// its FundelRun first thing and ends it last, tests make one each. A run made while another lives
// takes its place, and gives the earlier one back when it ends.
//
// A run starts with no project folder (the working folder until one is set), no log file and an
// empty buffer. When it ends, the texts still in its log buffer are written to its log, so that
// nothing kept back is lost; then its log file is closed. Runs are meant to end in the reverse
// order of their making; one that ends earlier is taken out of the chain all the same. Threads
// that log must have stopped before their run ends.
class FUNDEL_API FundelRun {
public:
    FundelRun();
    ~FundelRun();
    FundelRun(const FundelRun&) = delete;
    FundelRun& operator=(const FundelRun&) = delete;

private:
    std::unique_ptr<FundelState> state_;
    std::unique_ptr<platform::Binding<FundelState, FundelState>> binding_;
};

// --- Project folder -------------------------------------------------------------------------

// Takes the project folder from the first argument that begins with "/P=", else the working folder.
FUNDEL_API void FDinit(int argc, const char* const* argv);
// Whether an argument that FDinit got (the program's name not counted) begins with `prefix`.
// Case-sensitive, and only at an argument's start: a path holding "/EXPCTR" is no switch.
FUNDEL_API bool FDhasArgumentStartingWith(std::string_view prefix);
FUNDEL_API void FDsetProjectFolder(const std::filesystem::path& folder);
FUNDEL_API std::filesystem::path FDgetProjectFolder();

// The folder in which the generated files are made, and the run's log with them; the project folder
// until one is set. An empty path gives it back to the project folder.
FUNDEL_API void FDsetOutputFolder(const std::filesystem::path& folder);
FUNDEL_API std::filesystem::path FDgetOutputFolder();

// With no name: the project folder as narrow text without a closing separator. With a name: the
// environment variable of that name ("" when unset); the tool folder "KSML_SYS" falls back to the
// data folder that came with the program.
FUNDEL_API std::string FDgetenv(const char* name = nullptr);
// The project folder as UTF-16.
FUNDEL_API std::u16string FDgetenvW();

// Replaces each "%NAME%" of `text` by the environment variable's value (the tool folder as
// FDgetenv gives it). Answers 1 on success; anything else when a variable is unknown or a "%" is
// left open, `result` then holding the text as far as it got.
FUNDEL_API int FDSolveEnvironment(std::string& result, std::string_view text);

// Opens a file with a C file mode ("rb", "r", "r+b", "w+b", "wb" ...): a mode that creates opens
// it in the output folder; one that reads looks there first, then in the project folder. The name
// may use "\" and need not match the letter case on disk. Only a regular file is opened, and
// without waiting (a FIFO or a device is refused); a mode that creates replaces a symbolic link in
// the file's place rather than writing through it, and "r+" refuses one. Null when it cannot be
// opened, with the reason in `error` when given: missing, or what the file is instead ("is a named
// pipe, not a file").
FUNDEL_API FILE* FDgetFile(const char* name, const char* mode, short flag = 0, std::string* error = nullptr);

// The path of a file of the project folder; empty when the name cannot be resolved.
FUNDEL_API std::filesystem::path FDresolveFile(const char* name, bool forCreating);

// True when files can be created in the project folder.
FUNDEL_API bool FDistErrofFileSchreibbar();

// --- Log ------------------------------------------------------------------------------------

// "Common.log" in the output folder (the project folder unless the run writes its files elsewhere);
// when that cannot be written, the same name in the user's state folder, and standard error when
// neither can. The file is begun anew by the first line of each run and of each other project or
// output folder that the run is given.
FUNDEL_API std::filesystem::path FDgetLogFilePath();
// For a run that must leave the project byte for byte: its log goes to the user's state folder,
// where it goes when the project cannot be written, begun anew by the next line.
FUNDEL_API void FDkeepLogOutOfProject();
// For a run that may find another run's log where its own would go (a second start while the one
// instance runs): its lines are appended, the log it finds is never begun anew.
FUNDEL_API void FDappendToFoundLog();

FUNDEL_API void FDaddToLogFile(std::string_view text);
FUNDEL_API void FDaddToLogFile(std::u16string_view text);

// Texts kept back and written to the log together when the run ends (or FDflushLogFileBuffer).
FUNDEL_API void FDaddToLogFileBuffer(std::string_view text);
FUNDEL_API std::string FDgetLogFileBuffer();
FUNDEL_API void FDflushLogFileBuffer();

// Writes the text to the log and keeps it as the run's last message.
FUNDEL_API void FDlastLogFileMess(std::string_view text);
// Keeps the text as the run's last message without writing it, for a message whose log entry is
// the line that reports it.
FUNDEL_API void FDkeepLastLogFileMess(std::string_view text);
FUNDEL_API std::string FDgetLastLogFileMess();

// --- Lines to the modelling tool ---------------------------------------------------------------

// One line on standard output, which the modelling tool that started the program reads.
FUNDEL_API void FDCommon2Quellan(std::string_view line);
// Ends the run's output: the log buffer is written out and standard output flushed.
FUNDEL_API void FDCloseQuellanFile();

// --- Output files of generated text ------------------------------------------------------------

class ExportFile;

// A new output file in the output folder. Its text is collected and replaces the file when it is
// finished, so a run that breaks off never leaves half a file. Null when the name is unusable, a
// folder stands under that name or the output folder takes no new files.
FUNDEL_API ExportFile* newExportFile(const char* name);
FUNDEL_API void FDaddToFile(ExportFile* file, std::string_view text);
// Texts added while writing is disabled are dropped.
FUNDEL_API void FDdisable_write(ExportFile* file);
FUNDEL_API void FDenable_write(ExportFile* file);
// Writes and frees the file; false (and a log line) when it could not be written. While an
// OutputHold lives, the file is only written beside its target (see there).
FUNDEL_API bool deleteExportFile(ExportFile* file);
// Frees the file without writing it: what was there before stays as it was.
FUNDEL_API void discardExportFile(ExportFile* file);
// The text collected so far; empty for no file.
FUNDEL_API std::string_view FDgetFileText(const ExportFile* file);

// The last output file of the run that could not be made or written (newExportFile,
// deleteExportFile, FDwriteOutputFile, OutputHold::commit): the name it was asked by, its path and
// the system's reason. All empty while none failed.
struct OutputFailure {
    std::string name;
    std::filesystem::path path;
    std::string reason;
};
FUNDEL_API OutputFailure FDlastOutputFailure();

// Writes a whole output file of that name in the output folder, as an ExportFile would be: the old
// file stays whole until the new one is complete, and while an OutputHold lives it is held back.
// False (and a log line) when it could not be written.
FUNDEL_API bool FDwriteOutputFile(const char* name, std::string_view bytes);
// The same for a file at a path of the caller's choice.
FUNDEL_API bool FDwriteOutputFileAt(const std::filesystem::path& path, std::string_view bytes);

// --- Holding a compilation's output back -------------------------------------------------------

// While a hold lives, every output file that is finished (deleteExportFile, FDwriteOutputFile) is
// written whole into a temporary file beside its target, and the target stays as it was: commit()
// puts all of them in place, discard() removes them. What is still held when the hold ends is
// removed, so a compilation that fails or ends early leaves the files of the last one that
// succeeded, and one that is killed leaves at most the temporary files. One hold at a time, made
// and ended while the run lives.
class FUNDEL_API OutputHold {
public:
    OutputHold();
    ~OutputHold();
    OutputHold(const OutputHold&) = delete;
    OutputHold& operator=(const OutputHold&) = delete;

    // Puts the files held so far in place, in the order they were finished; the hold goes on for
    // the files after them. False when one could not be put there: `unwritten`, when given, gets
    // its name; it and the files not yet put stay as they were (a log line says so).
    bool commit(std::string* unwritten = nullptr);
    // Removes the files held so far; their targets stay as they were.
    void discard();

private:
    FundelState* state_;
};
