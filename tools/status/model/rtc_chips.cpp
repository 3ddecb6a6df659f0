/*
 * Clears the book, then derives the .rtc path, reads it and requires at least one entry.
 */
#include "model/rtc_chips.h"

#include "journal/journal_path.h"

bool read_rtc_chips(const char* inf_file, rtc_chip_book* book) {
    char path[JOURNAL_PATH_SIZE];
    *book = {};
    return journal_path(inf_file, ".rtc", path) && rtc_chip_read_file(path, book) && book->count > 0;
}
