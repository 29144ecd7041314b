#pragma once

// Running lumeno-dump as the program it is, for the tests of its views.

#include "support/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

struct Outcome {
    int exitCode = -1;
    // Standard output without the lines that the run sends to the modelling tool.
    std::string out;
    std::string err;
    // The lines for the modelling tool ("[COMMON]\t..."), in their order.
    std::vector<std::string> toolLines;
};

// The lines for the modelling tool taken out of standard output.
void separateToolLines(Outcome& outcome);

// The sample imports without a line for the modelling tool.
bool nothingReported(const Outcome& outcome);

// Runs lumeno-dump on the project folder without a shell, its output and errors kept in files
// outside the project folder.
Outcome runDump(const std::filesystem::path& project, const std::vector<std::string>& switches);
// The same with `input` as the program's standard input (--calls).
Outcome runDumpWithInput(const std::filesystem::path& project, const std::vector<std::string>& switches,
                         const std::string& input);
// Runs `program`, a full path, the same way, with `switches` as its arguments.
Outcome runTool(const std::string& program, const std::vector<std::string>& switches);
// The same with `folder` as the program's current folder.
Outcome runToolIn(const std::filesystem::path& folder, const std::string& program,
                  const std::vector<std::string>& switches);

// The value of an XPath expression over the file, as xmllint gives it, without a final line feed.
std::string xpathValue(const std::filesystem::path& file, const std::string& expression);

// Makes `project` the model of tools/modelgen grown to a hundred pumps and compiles it into `out`:
// modelgen's outcome when it failed, else the compilation's.
Outcome compileGrownModel(const std::filesystem::path& project, const std::filesystem::path& out);

// How often `part` stands in `text`.
std::size_t occurrences(const std::string& text, const std::string& part);

// The lines of `text` that answer a call of --calls ("<export> -> ..."), each with its line feed.
std::string answers(const std::string& text);

// A copy of the sample project, so that the run's log stays out of the source tree.
void copySample(const TempFolder& folder);

// The project's model with its first `from` made `to`; a failure of the test when it holds none.
void editModel(const TempFolder& project, const std::string& from, const std::string& to);
