#pragma once

// The last word of a process that crashes: on a fault signal (access violation, bus error,
// arithmetic fault, illegal instruction, trap) or an abort it appends one report to the log file
// and to standard error: "\nERROR : Detected Exception in <module> at RVA 0x<offset>\n", the
// fault's description, "\n". Then the signal's default action ends the process as it would have
// without the reporter (a core dump where the system keeps them). The handler uses only calls that
// are safe inside a signal handler, and runs on a stack of its own, so a stack overflow is
// reported too.

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// Installs the handlers once per process; later calls change nothing.
void installCrashReporter();
// The file the report is appended to (the log file); none: standard error alone. A path longer
// than the reporter keeps is ignored.
void setCrashReportFile(const std::filesystem::path& file);

// The report's text for a signal, its code, the module and the offset in it; what the handler
// writes, for tests.
std::string crashReportText(int signal, int code, const char* module, uintptr_t offset);

} // namespace platform
