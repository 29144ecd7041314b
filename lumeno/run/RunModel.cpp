/*
 * Gives access to the model bound to the current run.
 */
#include "lumeno/run/RunModel.h"

#include "lumeno/plugin/RunBinding.h"

RunModel& runModel() {
    return RunBinding<RunModel>::current();
}
