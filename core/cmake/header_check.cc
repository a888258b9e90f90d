// The public header must compile on its own as C++.
#include "tirn_core.h"
