#include "lumeno/behaviour/NavigationActions.h"
