/*
 * Keeps activities in two levels of chains, sections linked by next_ and the activities within
 * each section, and searches, counts, checks and visits them. These operations start at the
 * section they are called on and run to the end of the chain, so callers enter at a definition's
 * first section to reach them all. The ModulDef methods below do so for whole chains of
 * definitions, or to bring a base definition's activities into a derived one.
 */
#include "lumeno/model/ActivityList.h"

#include "lumeno/model/LeadingNumber.h"
#include "lumeno/model/ModulDef.h"
#include "lumeno/plugin/ErrHandler.h"

#include <utility>
#include <vector>

ActivityList::~ActivityList() {
    for (std::unique_ptr<ActivityList> rest = std::move(next_); rest;) {
        // The assignment detaches the following section before it frees the current one, whose own
        // destructor then finds next_ empty. The call depth therefore stays the same however long
        // the chain is.
        rest = std::move(rest->next_);
    }
}

void ActivityList::setAttribute(std::string_view attribute, std::string_view value) {
    if (attribute == "DID") {
        did = static_cast<int16_t>(leadingDecimal(value));
    }
}

Activity* ActivityList::append(std::unique_ptr<Activity> activity) {
    if (!activity) {
        return nullptr;
    }
    // The plain pointer stays valid after the moves below, which hand over ownership but leave the
    // activity where it is.
    Activity* added = activity.get();
    added->section = this;
    if (!activities_) {
        activities_ = std::move(activity);
        return added;
    }
    Activity* last = activities_.get();
    while (last->getNextActivity()) {
        last = last->getNextActivity();
    }
    last->setNextActivity(std::move(activity));
    return added;
}

Activity* ActivityList::findActivity(std::string_view name) const {
    for (const ActivityList* list = this; list; list = list->getNext()) {
        for (Activity* a = list->activities_.get(); a; a = a->getNextActivity()) {
            if (a->name == name) {
                return a;
            }
        }
    }
    return nullptr;
}

int32_t ActivityList::countActivities(std::string_view name) const {
    int32_t count = 0;
    for (const ActivityList* list = this; list; list = list->getNext()) {
        for (const Activity* a = list->activities_.get(); a; a = a->getNextActivity()) {
            count += a->name == name ? 1 : 0;
        }
    }
    return count;
}

void ActivityList::checkUniqueNames() const {
    for (const ActivityList* list = this; list; list = list->getNext()) {
        for (const Activity* a = list->activities_.get(); a; a = a->getNextActivity()) {
            // Counted from the activity on: of two of one name only the earlier one reports.
            int32_t same = 0;
            for (const Activity* b = a; b; b = b->getNextActivity()) {
                same += b->name == a->name ? 1 : 0;
            }
            // The inner loop covers the rest of this section; countActivities adds all sections
            // behind it, so earlier activities are not counted again.
            if (list->next_) {
                same += list->next_->countActivities(a->name);
            }
            // The activity itself counts as one. With three of one name the counts are 3, 2 and 1,
            // which gives two messages.
            if (same > 1) {
                errHandler().sendMessage("multiple name of Activity instance " + a->name, list->context,
                                         ErrHandler::freeText);
            }
        }
        if (list->activities_) {
            list->activities_->check();
        }
    }
}

void ActivityList::walkActivities(const std::function<void(Activity&, ModulDef*)>& visit) const {
    for (const ActivityList* list = this; list; list = list->getNext()) {
        for (Activity* a = list->activities_.get(); a; a = a->getNextActivity()) {
            visit(*a, list->owner);
        }
    }
}

void ActivityList::walkNodes(const std::function<void(const ActvObj&, int depth)>& visit) const {
    walkActivities([&visit](Activity& activity, ModulDef*) { activity.walkNodes(visit); });
}

// --- The definition's sections -------------------------------------------------------------------------

void ModulDef::checkActivities() {
    for (ModulDef* def = this; def; def = def->getNext()) {
        if (def->activityLists_) {
            // One call on the first section covers the whole chain. Names are compared within one
            // definition; two definitions may use the same name without a message.
            def->activityLists_->checkUniqueNames();
        }
    }
}

void ModulDef::generateActivityFunctions() {
    for (ModulDef* def = this; def; def = def->getNext()) {
        // The sections are walked here because createFunction is started once per section, on its
        // first activity.
        for (ActivityList* list = def->activityLists_.get(); list; list = list->getNext()) {
            if (Activity* first = list->getFirstActivity()) {
                first->createFunction(*def);
            }
        }
    }
}

// An activity of this definition takes precedence over the base's one of the same name: it keeps
// its content and is merely marked. Missing ones are copied, so the base keeps its own.
void ModulDef::mergeActivities(const ModulDef& base) {
    if (!base.activityLists_) {
        return;
    }
    // The walk below calls findActivity and append on the first section, so one has to exist
    // before it starts.
    if (!activityLists_) {
        auto made = std::make_unique<ActivityList>();
        made->context = base.activityLists_->context;
        addActivityList(std::move(made));
    }
    base.activityLists_->walkActivities([this](Activity& q, ModulDef*) {
        Activity* own = activityLists_->findActivity(q.name);
        if (!own) {
            // The search covers all sections, but a copy goes to the end of the first one. If the
            // base holds a name twice, the second finds the copy of the first and is not added
            // again.
            own = activityLists_->append(std::make_unique<Activity>(q));
        }
        own->inherited = true;
        // One more than in the base: 0 there becomes 1 here, 2 becomes 3. A base that is itself
        // derived has to be merged before this call for its depths to be included.
        own->derivationDepth = static_cast<int16_t>(q.derivationDepth + 1);
    });
}
