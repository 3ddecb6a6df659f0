/*
 * Carries the power and temperature fields from one journal line to another, whose other fields
 * stay.
 */
#include "journal/journal_power.h"

void copy_power(const journal_line* from, journal_line* to) {
    to->has_boot = from->has_boot;
    // Copied whole, even when has_boot is false.
    for (int at = 0; at < JOURNAL_BOOT_ID_SIZE; ++at) to->boot_id[at] = from->boot_id[at];
    to->uptime_ms = from->uptime_ms;
    to->has_asleep = from->has_asleep;
    to->asleep_ms = from->asleep_ms;
    to->has_temperature = from->has_temperature;
    to->temperature_dc = from->temperature_dc;
}
