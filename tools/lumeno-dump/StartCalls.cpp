#include "Calls.h"

void registerStartCalls(CallTable& /*table*/) {}
