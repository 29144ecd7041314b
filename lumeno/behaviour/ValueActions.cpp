#include "lumeno/behaviour/ValueActions.h"
