#include "lumeno/model/ActivityList.h"

#include "platform/Numbers.h"

ActivityList::~ActivityList() {
    std::unique_ptr<ActivityList> next = std::move(next_);
    while (next) {
        next = std::move(next->next_);
    }
}

void ActivityList::setAttribute(std::string_view name, std::string_view value) {
    if (name == "DID") {
        DID = static_cast<int16_t>(platform::atoiC(value));
    }
}
