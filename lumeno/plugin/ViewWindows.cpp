/*
 * Finds the current run's ViewWindows; postClose may be empty, so test it first.
 */
#include "lumeno/plugin/ViewWindows.h"

#include "lumeno/plugin/RunBinding.h"

ViewWindows& viewWindows() {
    return RunBinding<ViewWindows>::current();
}
