#include "common/app/FrameServices.h"

FrameServices programFrameServices() {
    FrameServices services;
    // Each part sets its maker below, one line each.
    return services;
}
