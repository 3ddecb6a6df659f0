/*
 * Declares side_value; top.h includes this header back, and the once guard ends that circle.
 */
#pragma once

#include "top/top.h"

int side_value();
