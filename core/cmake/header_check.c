/* The public header must compile on its own as C11. */
#include "tirn_core.h"
