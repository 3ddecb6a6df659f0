/*
 * Declares top_value and passes on side_value's declaration to whatever includes it.
 */
#pragma once

#include "low/low.h"
#include "side/side.h"
#include "low/missing.h"

int top_value();
