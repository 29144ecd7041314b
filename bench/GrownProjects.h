#pragma once

// The sample project grown to a scale, one per scale, each in a temporary folder of its own (beside
// which a documentation goes); removed when the benchmark ends.

#include "tools/modelgen/ModelGen.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>

class GrownProjects {
public:
    // `name` names the temporary folders.
    explicit GrownProjects(std::string name) : name_(std::move(name)) {}
    ~GrownProjects() {
        std::error_code ec;
        for (const auto& [scale, folder] : folders_) {
            std::filesystem::remove_all(folder.parent_path(), ec);
        }
    }
    GrownProjects(const GrownProjects&) = delete;
    GrownProjects& operator=(const GrownProjects&) = delete;

    const std::filesystem::path& of(int scale) {
        auto found = folders_.find(scale);
        if (found == folders_.end()) {
            std::string pattern = (std::filesystem::temp_directory_path() / (name_ + "-XXXXXX")).string();
            if (!mkdtemp(pattern.data())) {
                throw std::runtime_error("no temporary folder");
            }
            const std::filesystem::path folder = std::filesystem::path(pattern) / "project";
            if (!writeModelProject(folder, scale)) {
                throw std::runtime_error("the sample model could not be grown");
            }
            found = folders_.emplace(scale, folder).first;
        }
        return found->second;
    }

private:
    std::string name_;
    std::map<int, std::filesystem::path> folders_;
};
