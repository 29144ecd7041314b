#include "common/app/start/HostObjects.h"

#include "interfaces/gid_vec.h"
#include "platform/Codec.h"

CCustomView* HostViewCreator::createView(const char* title) {
    return makeChild_ ? makeChild_(platform::windows1252ToUtf16(title ? title : "")) : nullptr;
}

gid_vec* HostGidVec::create() {
    return new gid_vec();
}

void HostGidVec::destroy(gid_vec* ids) {
    delete ids;
}

std::optional<int32_t> HostGidVec::add(gid_vec* ids, int32_t id) {
    // An id the element list does not know is left out: it would take no bytes of a value block.
    if (!ids || !ids->findEntry(id)) {
        return std::nullopt;
    }
    ids->add(id);
    return static_cast<int32_t>(ids->ids().size());
}

int32_t HostGidVec::getLength(gid_vec* ids) {
    return ids ? ids->getTotalLength() : 0;
}
