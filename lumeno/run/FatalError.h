#pragma once

// Errors from which neither the import nor an export can go on: a file that cannot be opened, an
// undefined picture, a broken formula. Each ends the run, through the host's main loop or at once.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The format of a fatal error code, "%s" marking the place of its text; none for a code without one.
std::optional<std::string_view> fatalFormat(int16_t code);

// The message of a fatal error: its code's format with the text in the place of "%s"; codes
// without a format of their own give the text itself.
std::string formatFatalError(int16_t code, const std::string& text);

// A code of 0 and above is a model-check message number, formatted from its numbered text; a
// negative code is formatted by formatFatalError. Keeps the message as the run's last message,
// hands it to the error handler in the export modes (to the operator as run-time message 10028 in
// the others), whose line is its one entry in the log, and asks the run's host to quit with exit
// code 1 (LumenoHost::requestQuit). With
// `endProcess` the process ends at once, after the log is written out.
void reportFatalError(int16_t code, const std::string& text, std::string context, bool endProcess);
// The same with the message made by the caller, e.g. its code's format followed by a reason.
void reportFatalMessage(std::string message, std::string context, bool endProcess);

// Ends the run on an output file named `name` that could not be made or written (-31): its code's
// message, then the file's full path and the system's reason; the path is the message's place.
void reportUnwrittenFile(const std::string& name);

// Asks the run's host to end its loop with `exitCode`; the request stays in the run as well.
void requestQuit(int exitCode);
// The exit code of the last quit request, for a host whose loop starts after the request came.
std::optional<int> requestedQuitCode();

// What a run keeps of its end: whether the host's loop was asked to end.
struct QuitState {
    std::mutex mutex;
    std::optional<int> requested;
};
// The current run's.
QuitState& quitState();

// Makes the error handler's file errors end the run through reportFatalError.
void connectFatalErrorReporter();
