// The state of the scan in progress, shared by scan_input and its helpers:
// they read through its source and take no source argument.
#pragma once

#include <cstdint>

#include "textio/char_source.h"

/* the source of the scan_input call in progress */
extern const run_source* current_source;

/* what remains of the width of the current field */
extern std::int16_t field_width;

/* The character last got (or -1), and whether it has been pushed back. A
   push back is kept here and the source is asked to take the character back
   only when the scan ends, so each character is got from the source once
   and pushed back to it at most once. */
extern int last_got_char;
extern bool got_char_held;

/* The characters the source has lent: from lent_first, got up to lent_next,
   lent up to lent_end; all three null when nothing is on loan. */
extern const unsigned char* lent_first;
extern const unsigned char* lent_next;
extern const unsigned char* lent_end;

// The lent characters got are taken and a new loan asked for, of a source
// that lends: true when it made one, of at least one character.
bool renew_loan();

// The lent characters got are taken and the loan ends: at the end of a scan.
void end_loan();

// Whether a lent character is at hand: one left on loan, or a new loan made.
// A source that lends nothing is not asked.
inline bool loan_at_hand() { return lent_next != lent_end || (current_source->lend != nullptr && renew_loan()); }

// White space: blank, and tab to carriage return (tab, newline, vertical
// tab, form feed and carriage return are codes 9 to 13).
inline bool is_white_char(int ch) { return ch == ' ' || static_cast<unsigned int>(ch - '\t') <= '\r' - '\t'; }

// The next input character (0 to 255), or -1 at the end of the input: the
// one held, else the next lent, else one from a new loan if the source makes
// one, else one got by a call.
int next_in_char();

// Pushes the last character got back; returns it, or -1 when the last get
// returned -1 or the character is already pushed back.
inline int push_back_in_char() {
    if (last_got_char == -1 || got_char_held) return -1;
    got_char_held = true;
    return last_got_char;
}

/* Digits of every base and their values. Base 16 uses the whole string,
   base 10 its tail from DECIMAL_TAIL, base 8 its tail from OCTAL_TAIL, each
   with the values from the same position. */
inline constexpr char in_digits[] = "ABCDEFabcdef9876543210";
inline constexpr std::int8_t in_digit_values[] = {10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14,
                                                  15, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0};
constexpr std::int16_t DECIMAL_TAIL = 12;
constexpr std::int16_t OCTAL_TAIL = 14;

/* characters of number text an e or f field takes at most */
constexpr std::int16_t NUMBER_TEXT_MAX = 129;
