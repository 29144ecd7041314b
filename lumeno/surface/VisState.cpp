/*
 * Gives access to the shared surface state of the current run.
 */
#include "lumeno/surface/VisState.h"

#include "lumeno/plugin/RunBinding.h"

VisState& visState() {
    return RunBinding<VisState>::current();
}
