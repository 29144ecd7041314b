#pragma once

// One ACTIVITYCHARTS section of a module definition: the section that holds its activities. The
// sections of a definition form a chain in which each section owns the rest.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class ModulDef;

class ActivityList {
public:
    ActivityList() = default;
    ActivityList(const ActivityList&) = delete;
    ActivityList& operator=(const ActivityList&) = delete;
    // Frees the following sections one after another rather than nested.
    ~ActivityList();

    // "DID"; other names are ignored.
    void setAttribute(std::string_view name, std::string_view value);

    ActivityList* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<ActivityList> next) { next_ = std::move(next); }

    int16_t DID = 0;
    ModulDef* owner = nullptr;
    // The error-handler context path where the section was read.
    std::string context;

private:
    std::unique_ptr<ActivityList> next_;
};
