#include "platform/DynamicLibrary.h"

#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

bool endsWithDll(const std::string& fileName) {
    if (fileName.size() <= 4) {
        return false;
    }
    std::string extension = fileName.substr(fileName.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".dll";
}

// The file names that may hold the library that the caller knows as `fileName`.
std::vector<std::string> fileCandidates(const std::string& fileName) {
    if (!endsWithDll(fileName)) {
        return {fileName};
    }
    const std::string stem = fileName.substr(0, fileName.size() - 4);
    std::string lowerStem = stem;
    std::transform(lowerStem.begin(), lowerStem.end(), lowerStem.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<std::string> names{stem + ".so", "lib" + stem + ".so"};
    if (lowerStem != stem) {
        names.push_back("lib" + lowerStem + ".so");
    }
    return names;
}

std::filesystem::path programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

// Full names first: dlopen treats a name with '/' as a path and one without as a search.
std::vector<std::string> loadCandidates(const std::string& name) {
    const std::string::size_type slash = name.rfind('/');
    std::vector<std::string> candidates;
    if (slash != std::string::npos) {
        const std::string folder = name.substr(0, slash + 1);
        for (const std::string& file : fileCandidates(name.substr(slash + 1))) {
            candidates.push_back(folder + file);
        }
        return candidates;
    }
    const std::vector<std::string> files = fileCandidates(name);
    const std::filesystem::path besideProgram = programFolder();
    if (!besideProgram.empty()) {
        for (const std::string& file : files) {
            candidates.push_back((besideProgram / file).native());
        }
    }
    candidates.insert(candidates.end(), files.begin(), files.end());
    return candidates;
}

// Why the file at `candidate`, a path with a folder, is there but is no regular file; nothing when
// it is one, or when it is not there (the loader says so in its own words).
std::optional<std::string> notARegularFile(const std::string& candidate) {
    if (candidate.find('/') == std::string::npos) {
        return std::nullopt;
    }
    std::error_code absent;
    if (!std::filesystem::exists(candidate, absent)) {
        return std::nullopt;
    }
    return withRegularFile(candidate, [](const std::filesystem::path&, std::uint64_t) {});
}

} // namespace

DynamicLibrary::~DynamicLibrary() {
    unload();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)),
      loadFailures_(std::move(other.loadFailures_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        unload();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
        loadFailures_ = std::move(other.loadFailures_);
    }
    return *this;
}

bool DynamicLibrary::load(const std::string& name) {
    unload();
    error_.clear();
    loadFailures_.clear();
    // Every failed try is reported: "not found" for the wrong names says little next to a missing
    // dependency of the right one.
    std::string failures;
    for (const std::string& candidate : loadCandidates(name)) {
        // The loader opens a named pipe and waits for a writer for ever: a file of a folder is
        // loaded only when it is a regular file, as every other file a project holds.
        if (const std::optional<std::string> notLoadable = notARegularFile(candidate)) {
            if (!failures.empty()) {
                failures += "; ";
            }
            failures += candidate + ": " + *notLoadable;
            continue;
        }
        handle_ = dlopen(candidate.c_str(), RTLD_NOW);
        if (handle_) {
            return true;
        }
        const char* why = dlerror();
        if (!failures.empty()) {
            failures += "; ";
        }
        failures += why ? why : candidate;
    }
    error_ = name + ": " + failures;
    loadFailures_ = std::move(failures);
    return false;
}

void DynamicLibrary::unload() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::symbol(const std::string& name) {
    if (!handle_) {
        error_ = name + ": no library loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name.c_str());
    if (const char* why = dlerror()) {
        error_ = why;
        return nullptr;
    }
    return address;
}

} // namespace platform

namespace platform {

void* processSymbol(const std::string& name) {
    return ::dlsym(RTLD_DEFAULT, name.c_str());
}

} // namespace platform

namespace platform {

void* librarySymbol(void* handle, const std::string& name) {
    return handle ? ::dlsym(handle, name.c_str()) : nullptr;
}

} // namespace platform
