#pragma once

// One ACTIVITYCHARTS section of a module definition: its activities in model order. A definition
// holds a chain of sections; each section owns its activities and the sections behind it.

#include "lumeno/model/Activity.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Modul;
class ModulDef;

class ActivityList {
public:
    ActivityList() = default;
    // Frees the sections behind it one after another rather than nested.
    ~ActivityList();
    ActivityList(const ActivityList&) = delete;
    ActivityList& operator=(const ActivityList&) = delete;

    // Only "DID" is kept.
    void setAttribute(std::string_view attribute, std::string_view value);

    // At the end of the section's activities; sets the activity's section. Answers it.
    Activity* append(std::unique_ptr<Activity> activity);
    Activity* getFirstActivity() const { return activities_.get(); }
    // The first activity of that Name in this section and the following ones; null for none.
    Activity* findActivity(std::string_view name) const;
    // The activities of that Name in this section and the following ones.
    int32_t countActivities(std::string_view name) const;

    // For this section and the following ones: each activity whose Name an activity behind it
    // shares is reported, then the section's activities are checked.
    void checkUniqueNames() const;
    // Every activity of this section and the following ones with the definition that owns it.
    void walkActivities(const std::function<void(Activity&, ModulDef*)>& visit) const;
    // Every node of every activity of this section and the following ones, each activity first,
    // then its nodes depth first.
    void walkNodes(const std::function<void(const ActvObj&, int depth)>& visit) const;

    // The debug surfaces of the activities of this section and the following ones (see
    // Activity::createSurface).
    void createSurfaces(Modul& real, Modul& debug, std::string& counter);

    ActivityList* getNext() const { return next_.get(); }
    void setNext(std::unique_ptr<ActivityList> next) { next_ = std::move(next); }

    int16_t did = 0;
    ModulDef* owner = nullptr;
    std::string context;

private:
    std::unique_ptr<Activity> activities_;
    std::unique_ptr<ActivityList> next_;
};
