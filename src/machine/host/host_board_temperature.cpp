#include "machine/host/host_board_temperature.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

#include "machine/machine_ops.h"

namespace {

/* the kinds of sensor, best first: the crystal sits on the board, whose
   temperature a CPU sensor follows only loosely */
enum sensor_rank { RANK_BOARD, RANK_ACPI, RANK_CPU, RANK_NONE };

/* hwmon chips and thermal zones looked at, and a chip's temperature inputs:
   the numbers a machine's sensors take, and a bound on the files opened */
constexpr int DEVICES_LOOKED_AT = 32;
constexpr int INPUTS_PER_CHIP = 16;
constexpr int PATH_SIZE = 192;
/* a name, a label, or a reading in millidegrees: a line of a few bytes */
constexpr int SHORT_TEXT_SIZE = 48;
constexpr int MAX_MILLIDEGREE_DIGITS = 7;
/* the range of parts mounted on a board; beyond it a sensor is reporting
   its own fault (-273.2, 255.0) */
constexpr long COLDEST_MILLIDEGREES = -40000;
constexpr long HOTTEST_MILLIDEGREES = 125000;
constexpr long MILLIDEGREES_PER_TENTH = 100;

/* hwmon labels that name the board or the air around it */
constexpr const char* BOARD_LABEL_WORDS[] = {"systin", "board", "ambient", "system"};
/* hwmon chips whose temperatures are the processor's own */
constexpr const char* CPU_CHIP_NAMES[] = {"coretemp", "k10temp", "zenpower"};
/* thermal zone types of a processor package or a board's SoC */
constexpr const char* CPU_ZONE_TYPES[] = {"x86_pkg_temp", "cpu-thermal", "cpu_thermal", "cpu0-thermal",
                                          "soc-thermal", "soc_thermal"};
constexpr const char* ACPI_ZONE_TYPE = "acpitz";

// Reads the first line of a small file into text (NUL-terminated, its line
// end removed). Returns false when it cannot be read.
bool read_short_line(const char* path, char* text) {
    int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    ssize_t got;
    do {
        got = ::read(descriptor, text, SHORT_TEXT_SIZE - 1);
    } while (got < 0 && errno == EINTR);
    ::close(descriptor);
    if (got <= 0) return false;
    text[got] = '\0';
    text[std::strcspn(text, "\n")] = '\0';
    return true;
}

// The path of a file of hwmon chip or thermal zone number device, from the
// root and fixed names alone. Returns false when it would not fit.
bool chip_path(char* path, const char* root, int chip, const char* leaf) {
    int length = std::snprintf(path, PATH_SIZE, "%s/class/hwmon/hwmon%d/%s", root, chip, leaf);
    return length > 0 && length < PATH_SIZE;
}

bool zone_path(char* path, const char* root, int zone, const char* leaf) {
    int length = std::snprintf(path, PATH_SIZE, "%s/class/thermal/thermal_zone%d/%s", root, zone, leaf);
    return length > 0 && length < PATH_SIZE;
}

// A chip's input file: temp1_input, temp1_label ...
bool input_path(char* path, const char* root, int chip, int input, const char* what) {
    char leaf[SHORT_TEXT_SIZE];
    int length = std::snprintf(leaf, sizeof leaf, "temp%d_%s", input, what);
    return length > 0 && length < static_cast<int>(sizeof leaf) && chip_path(path, root, chip, leaf);
}

bool is_one_of(const char* text, const char* const* names, std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        if (std::strcmp(text, names[index]) == 0) return true;
    }
    return false;
}

bool names_board(const char* label) {
    char lower[SHORT_TEXT_SIZE] = {};
    for (int index = 0; index < SHORT_TEXT_SIZE - 1 && label[index] != '\0'; ++index) {
        char letter = label[index];
        lower[index] = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    }
    for (const char* word : BOARD_LABEL_WORDS) {
        if (std::strstr(lower, word) != nullptr) return true;
    }
    return false;
}

// The reading of a temperature file, whole millidegrees, in tenths rounded
// half away from zero. Returns false when it is no number in range.
bool read_tenths(const char* path, std::int16_t* tenths_c) {
    char text[SHORT_TEXT_SIZE] = {};
    if (!read_short_line(path, text)) return false;
    const char* digit = text[0] == '-' ? text + 1 : text;
    long magnitude = 0;
    int digits = 0;
    for (; *digit >= '0' && *digit <= '9'; ++digit, ++digits) {
        if (digits == MAX_MILLIDEGREE_DIGITS) return false;
        magnitude = magnitude * 10 + (*digit - '0');
    }
    if (digits == 0 || *digit != '\0') return false;
    long millidegrees = text[0] == '-' ? -magnitude : magnitude;
    if (millidegrees < COLDEST_MILLIDEGREES || millidegrees > HOTTEST_MILLIDEGREES) return false;
    long tenths = (magnitude + MILLIDEGREES_PER_TENTH / 2) / MILLIDEGREES_PER_TENTH;
    *tenths_c = static_cast<std::int16_t>(text[0] == '-' ? -tenths : tenths);
    return true;
}

sensor_rank rank_of_hwmon_input(const char* chip_name, const char* label) {
    if (label[0] != '\0' && names_board(label)) return RANK_BOARD;
    if (is_one_of(chip_name, CPU_CHIP_NAMES, sizeof CPU_CHIP_NAMES / sizeof CPU_CHIP_NAMES[0])) return RANK_CPU;
    return RANK_NONE;
}

sensor_rank rank_of_zone(const char* type) {
    if (std::strcmp(type, ACPI_ZONE_TYPE) == 0) return RANK_ACPI;
    if (is_one_of(type, CPU_ZONE_TYPES, sizeof CPU_ZONE_TYPES / sizeof CPU_ZONE_TYPES[0])) return RANK_CPU;
    return RANK_NONE;
}

// The first hwmon input of that rank, in the chips' and inputs' order, that
// gives a reading.
bool read_hwmon(const char* root, sensor_rank wanted, std::int16_t* tenths_c) {
    char path[PATH_SIZE];
    char chip_name[SHORT_TEXT_SIZE];
    for (int chip = 0; chip < DEVICES_LOOKED_AT; ++chip) {
        if (!chip_path(path, root, chip, "name")) return false;
        if (!read_short_line(path, chip_name)) continue;
        for (int input = 1; input <= INPUTS_PER_CHIP; ++input) {
            char label[SHORT_TEXT_SIZE] = {};
            if (!input_path(path, root, chip, input, "label")) return false;
            if (!read_short_line(path, label)) label[0] = '\0';
            if (rank_of_hwmon_input(chip_name, label) != wanted) continue;
            if (!input_path(path, root, chip, input, "input")) return false;
            if (read_tenths(path, tenths_c)) return true;
        }
    }
    return false;
}

// The first thermal zone of that rank, in the zones' order, that gives a
// reading.
bool read_zone(const char* root, sensor_rank wanted, std::int16_t* tenths_c) {
    char path[PATH_SIZE];
    char type[SHORT_TEXT_SIZE];
    for (int zone = 0; zone < DEVICES_LOOKED_AT; ++zone) {
        if (!zone_path(path, root, zone, "type")) return false;
        if (!read_short_line(path, type) || rank_of_zone(type) != wanted) continue;
        if (!zone_path(path, root, zone, "temp")) return false;
        if (read_tenths(path, tenths_c)) return true;
    }
    return false;
}

}  // namespace

int host_board_temperature_under(const char* sys_root, std::int16_t* tenths_c) {
    for (sensor_rank rank : {RANK_BOARD, RANK_ACPI, RANK_CPU}) {
        if (read_hwmon(sys_root, rank, tenths_c) || read_zone(sys_root, rank, tenths_c)) return MACHINE_OK;
    }
    return MACHINE_UNAVAILABLE;
}

int host_board_temperature(std::int16_t* tenths_c) { return host_board_temperature_under(HOST_SYS_ROOT, tenths_c); }
