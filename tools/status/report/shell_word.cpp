/*
 * Quotes a text as one shell word by scanning it twice: first to choose between bare text, single
 * quotes and $'...', then to write it with the escapes that form needs.
 */
#include "report/shell_word.h"

#include <cstring>

#include "report/report_text.h"

namespace {

bool is_plain(unsigned char byte) {
    // strchr also matches the closing null of its list, so a zero byte would count as plain; the
    // loop in shell_word ends before it.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           std::strchr("_@%+=:,./-", byte) != nullptr;
}

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string shell_word(const char* text) {
    // An empty text starts as not plain and comes out as '', since a bare empty word would vanish
    // from the command.
    bool plain = *text != '\0';
    bool control = false;
    for (const char* cursor = text; *cursor != '\0'; ++cursor) {
        unsigned char byte = static_cast<unsigned char>(*cursor);
        plain = plain && is_plain(byte);
        control = control || is_control(byte);
    }
    if (plain) return text;
    std::string word = control ? "$'" : "'";
    for (const char* cursor = text; *cursor != '\0'; ++cursor) {
        unsigned char byte = static_cast<unsigned char>(*cursor);
        if (!control) {
            // Nothing can be escaped inside single quotes, so the quotes are closed, a quote is
            // escaped outside, and they are opened again.
            word += byte == '\'' ? std::string("'\\''") : std::string(1, *cursor);
        } else if (is_control(byte)) {
            // Always three octal digits, so a digit that follows in the text is not read as part
            // of the escape: a line feed and then 7 gives \0127.
            word += formatted("\\%03o", byte);
        } else if (byte == '\'' || byte == '\\') {
            word += '\\';
            word += *cursor;
        } else {
            word += *cursor;
        }
    }
    word += '\'';
    return word;
}
