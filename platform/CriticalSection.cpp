/*
 * Passes each call on to the standard recursive mutex without further bookkeeping.
 */
#include "platform/CriticalSection.h"

namespace platform {

void CriticalSection::enter() {
    mutex_.lock();
}

void CriticalSection::leave() {
    mutex_.unlock();
}

bool CriticalSection::tryEnter() {
    return mutex_.try_lock();
}

} // namespace platform
