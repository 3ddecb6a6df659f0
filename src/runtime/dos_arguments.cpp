// The argument vector of a DOS run, split from the command tail that DOS
// leaves in the program segment prefix, and the call of main.
#include "runtime/stream.h"

int main(int argc, char** argv);

/* the program segment prefix, placed by the link script */
extern "C" unsigned char dos_psp[];

namespace {

/* PSP offsets: the tail's length byte, then its text, ended by a CR */
constexpr int TAIL_LENGTH = 0x80;
constexpr int TAIL_TEXT = 0x81;
constexpr int TAIL_MAX = 127;
/* words of at least one character and one blank each, and the name */
constexpr int ARGUMENT_MAX = TAIL_MAX / 2 + 2;

char program_name[] = "SKEWADJ";
char tail[TAIL_MAX + 1];
char* arguments[ARGUMENT_MAX + 1];

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

// Words are runs of anything but blanks and tabs; there is no quoting.
int split_tail() {
    int length = dos_psp[TAIL_LENGTH];
    if (length > TAIL_MAX) length = TAIL_MAX;
    for (int index = 0; index < length; ++index) {
        char ch = static_cast<char>(dos_psp[TAIL_TEXT + index]);
        if (ch == '\r') break;
        tail[index] = ch;
    }
    int count = 0;
    arguments[count++] = program_name;
    char* cursor = tail;
    while (*cursor != '\0') {
        if (is_blank(*cursor)) {
            *cursor++ = '\0';
            continue;
        }
        arguments[count++] = cursor;
        while (*cursor != '\0' && !is_blank(*cursor)) ++cursor;
    }
    arguments[count] = nullptr;
    return count;
}

}  // namespace

extern "C" [[noreturn]] void dos_main() {
    int count = split_tail();
    process_exit(main(count, arguments));
}
