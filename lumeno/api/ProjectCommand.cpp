/*
 * Runs a project's commands as child processes and turns the way they end into a result or a
 * number. With the words of a command text, startProjectCommand finds the program, starts it,
 * waits a bounded time and reports failures to the error handler; runProjectCommand only folds
 * that answer into one int. A child that outlasts the wait moves into the current run's
 * runningCommands, so that path needs a run in place.
 */
#include "lumeno/api/ProjectCommand.h"

#include "lumeno/api/PlugInRun.h"
#include "lumeno/plugin/ErrHandler.h"
#include "platform/Process.h"

#include <algorithm>

namespace {

std::string commandText(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

std::filesystem::path programIn(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path program(name);
    if (program.is_absolute()) {
        return program;
    }
    if (name.find('/') != std::string::npos) {
        return folder / program;
    }
    // The error_code overload keeps a failing lookup from throwing; it counts as not there, and
    // the bare name goes on to the PATH search.
    std::error_code error;
    const std::filesystem::path local = folder / program;
    return std::filesystem::is_regular_file(local, error) ? local : program;
}

// Commands that outlived their wait are kept until they end, so none is left a zombie; each new
// command first lets go of those that ended meanwhile.
void keepRunning(platform::Process process) {
    std::vector<platform::Process>& running = PlugInRun::current().runningCommands;
    // A wait of 0 ms polls instead of blocking on commands still at work.
    std::erase_if(running,
                  [](platform::Process& p) { return p.wait(0).state != platform::ProcessStatus::State::Running; });
    running.push_back(std::move(process));
}

} // namespace

std::vector<std::string> splitCommandWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that a quoted nothing still counts: run "a b"c "" gives run,
    // a bc and an empty word.
    bool inWord = false;
    bool quoted = false;
    for (const char c : command) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(std::move(word));
                // A moved-from string has no specified content, so it is emptied before the next
                // word.
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    return words;
}

ProjectCommandEnd startProjectCommand(const std::filesystem::path& folder, const std::vector<std::string>& words,
                                      uint32_t waitMs) {
    using Kind = ProjectCommandEnd::Kind;
    // Guards front() and begin() + 1 below, which need at least one word.
    if (words.empty()) {
        return {Kind::NotStarted};
    }
    const std::vector<std::string> arguments(words.begin() + 1, words.end());
    platform::Process process = platform::Process::start(programIn(folder, words.front()), arguments, folder);
    const platform::ProcessStatus status = process.wait(waitMs);
    switch (status.state) {
    case platform::ProcessStatus::State::NotStarted:
        errHandler().send(ErrHandler::Severity::Log,
                          "Befehl nicht gestartet: " + commandText(words) + " (" + status.error + ")\r\n");
        return {Kind::NotStarted};
    case platform::ProcessStatus::State::Running:
        keepRunning(std::move(process));
        return {Kind::StillRunning};
    case platform::ProcessStatus::State::Signalled:
        errHandler().send(ErrHandler::Severity::Warning,
                          commandText(words) + ": ended by signal " + std::to_string(status.signal));
        return {Kind::Signalled};
    case platform::ProcessStatus::State::Exited:
        break;
    }
    if (status.exitCode != 0) {
        errHandler().send(ErrHandler::Severity::Warning,
                          commandText(words) + ": exit code " + std::to_string(status.exitCode));
    }
    return {Kind::Exited, status.exitCode};
}

// POSIX exit codes run from 0 to 255, so -1 and -2 stay apart from them; a command ending with 3
// gives 3.
int runProjectCommand(const std::filesystem::path& folder, const std::vector<std::string>& words, uint32_t waitMs) {
    const ProjectCommandEnd end = startProjectCommand(folder, words, waitMs);
    switch (end.kind) {
    case ProjectCommandEnd::Kind::NotStarted:
        return -1;
    case ProjectCommandEnd::Kind::StillRunning:
    case ProjectCommandEnd::Kind::Signalled:
        return -2;
    case ProjectCommandEnd::Kind::Exited:
        break;
    }
    return end.exitCode;
}
