#pragma once

// Libraries loaded by name at run time. Callers name them as the Windows build did ("X.dll"); the
// Linux file beside it is found from that name.

#include <string>

namespace platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library, binding all its symbols at once. A name ending in ".dll" (any letter case)
    // stands for "X.so", "libX.so" and "libx.so" in the same folder, tried in that order. A name
    // without a folder is looked for beside the running program first, then where the loader
    // looks. A library loaded before is unloaded first. False on failure; error() says why.
    bool load(const std::string& name);
    void unload();
    bool loaded() const noexcept { return handle_ != nullptr; }
    // The loader's handle, for a caller that binds names of its own; null while nothing is loaded.
    void* handle() const noexcept { return handle_; }

    // The address of an exported symbol, or nullptr (error() then says why).
    void* symbol(const std::string& name);

    const std::string& error() const noexcept { return error_; }
    // What the loader said of each file the last failed load tried, its path first; empty after a
    // load that worked.
    const std::string& loadFailures() const noexcept { return loadFailures_; }

private:
    void* handle_ = nullptr;
    std::string error_;
    std::string loadFailures_;
};

} // namespace platform

namespace platform {

// The address of a symbol that the running program or a library it has loaded exports; nullptr
// when none does.
void* processSymbol(const std::string& name);

} // namespace platform

namespace platform {

// The address of a symbol that the library of the loader's `handle` exports; nullptr for a null
// handle or a name it does not export.
void* librarySymbol(void* handle, const std::string& name);

} // namespace platform
