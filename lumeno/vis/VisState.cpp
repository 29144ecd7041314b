/*
 * Hands out the VisState that RunBinding holds as current, so the result depends on the binding at
 * the time of the call.
 */
#include "lumeno/vis/VisState.h"

#include "lumeno/plugin/RunBinding.h"

VisState& visState() {
    return RunBinding<VisState>::currentPart();
}
