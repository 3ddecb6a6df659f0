/*
 * Gives low_value its body, a constant 1 that needs nothing from top.h.
 */
#include "low.h"
#include "top/top.h"

int low_value() { return 1; }
