#include "correct/dates_apart_warning.h"

// DOS keeps no system clock apart from the RTC that a run could compare: its
// clock is only ever set from the RTC.
void warn_if_dates_apart() {}
