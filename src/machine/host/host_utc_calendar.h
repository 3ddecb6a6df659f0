// The proleptic Gregorian calendar in UTC, worked out here rather than by
// timegm and gmtime_r: the C library reads the zone file (/etc/localtime) at
// its first conversion even for UTC, system calls a run in UTC has no use for.
#pragma once

#include <ctime>

// Seconds since 1970 of a broken-down UTC time, whose fields are put in their
// ranges as timegm puts them (the 30th of February becomes the 2nd of March;
// week day and year day are filled in). Returns false, the fields left as
// they were, when the year does not fit a tm.
bool host_utc_seconds(tm* broken, time_t* seconds);

// The broken-down UTC time of seconds since 1970, as gmtime_r gives it.
// Returns false when its year does not fit a tm.
bool host_utc_broken_down(time_t seconds, tm* broken);
