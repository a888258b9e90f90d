// SeaHash is defined inline in the header; this file only checks that the
// header compiles on its own.
#include "engine/utils/seahash.h"
