/*
 * Takes the machine's power readings for a line; one call gives boot, uptime and time asleep, so
 * these are known together or not at all.
 */
#include "journal/journal_power.h"

#include <cstdint>

#include "machine/machine_ops.h"

void take_power(journal_line* line) {
    line->has_boot =
        machine_boot_time(line->boot_id, JOURNAL_BOOT_ID_SIZE, &line->uptime_ms, &line->asleep_ms) == MACHINE_OK;
    line->has_asleep = line->has_boot;
    std::int16_t tenths = 0;
    line->has_temperature = machine_board_temperature(&tenths) == MACHINE_OK;
    line->temperature_dc = line->has_temperature ? tenths : static_cast<std::int16_t>(0);
}
