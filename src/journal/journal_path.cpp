#include "journal/journal_path.h"

bool journal_path(const char* inf_file, const char* extension, char* path) {
    int length = 0;
    int point = -1;
    for (; inf_file[length] != '\0'; ++length) {
        char ch = inf_file[length];
        if (ch == '.') point = length;
        // A point in a directory's name is no extension of the file.
        if (ch == '/' || ch == '\\' || ch == ':') point = -1;
    }
    // A name that is only its extension, as ".inf", keeps it and gets one more.
    if (point >= 0 && (point == 0 || inf_file[point - 1] == '/' || inf_file[point - 1] == '\\' ||
                       inf_file[point - 1] == ':')) {
        point = -1;
    }
    int stem = point >= 0 ? point : length;
    int extension_length = 0;
    while (extension[extension_length] != '\0') ++extension_length;
    if (stem + extension_length + 1 > JOURNAL_PATH_SIZE) return false;
    for (int at = 0; at < stem; ++at) path[at] = inf_file[at];
    // Upper case after an upper-case name, as DOS names are written.
    bool upper = stem > 0 && point >= 0 && inf_file[point + 1] >= 'A' && inf_file[point + 1] <= 'Z';
    for (int at = 0; at < extension_length; ++at) {
        char ch = extension[at];
        if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        path[stem + at] = ch;
    }
    path[stem + extension_length] = '\0';
    return true;
}
