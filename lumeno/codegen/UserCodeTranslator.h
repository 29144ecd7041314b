#pragma once

// Takes the model's code on its way into module.c and the numbered module files: the parts are
// collected as they come and written, translated, when the target is finished. This one hands the
// code on as it stands; the translation of the user-code notation replaces it.

#include <string>
#include <string_view>

class ExportFile;

class UserCodeTranslator {
public:
    // The file that translateAndWrite writes into; not owned. Null: the code is collected only.
    void setOutputFile(ExportFile* file) { file_ = file; }
    ExportFile* outputFile() const { return file_; }
    void addCode(std::string_view code) { code_ += code; }
    // What was collected and not yet written.
    const std::string& code() const { return code_; }
    // Writes what was collected into the output file and lets go of it.
    void translateAndWrite();

private:
    ExportFile* file_ = nullptr;
    std::string code_;
};
