#include "journal/journal_power.h"

// A version-1 line carries no power history; an intent's boot, which DOS
// never knows either, stays "- -".
void take_power(journal_line* line) {
    line->has_boot = false;
    line->has_asleep = false;
    line->has_temperature = false;
}
