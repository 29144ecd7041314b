#pragma once

// The names of the model's source files met while the model is read, newest first. Messages name
// the file they come from through the current one; each entry owns the ones after it.

#include <memory>
#include <string>
#include <string_view>

class SourceName {
public:
    explicit SourceName(std::string name) : name_(std::move(name)) {}
    // Frees the entries after it too, one after another rather than nested.
    ~SourceName();
    SourceName(const SourceName&) = delete;
    SourceName& operator=(const SourceName&) = delete;

    const std::string& getName() const { return name_; }
    // This entry or a following one named exactly `name` (letter case counts); null when none is.
    SourceName* find(std::string_view name);
    SourceName* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<SourceName> next) { next_ = std::move(next); }

private:
    std::string name_;
    std::unique_ptr<SourceName> next_;
};

// The entry named `name` of the list at `head`, put in front of the list when it is not there yet.
SourceName& findOrAddSourceName(std::unique_ptr<SourceName>& head, std::string name);
