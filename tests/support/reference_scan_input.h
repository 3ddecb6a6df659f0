// The formatted input engine as it stood before its number fields were read
// in one pass: the reference that the engine in src/textio must match in
// every stored value, every count and every character it leaves unread.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "textio/char_source.h"

namespace reference_scan {

inline char_source current_source = nullptr;
inline std::int16_t field_width = 0;
inline int last_got_char = -1;
inline bool got_char_held = false;

// The next input character (0 to 255), or -1 at the end of the input.
inline int next_in_char() {
    if (got_char_held) {
        got_char_held = false;
        return last_got_char;
    }
    last_got_char = current_source(0);
    return last_got_char;
}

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

/* characters of number text a work area of scan_input holds, its NUL aside */
constexpr std::int16_t NUMBER_TEXT_MAX = 129;

// skip_white
inline bool is_white(int ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

inline std::int16_t skip_white() {
    int ch = next_in_char();
    while (is_white(ch)) ch = next_in_char();
    return push_back_in_char() == -1 ? -1 : 0;
}

// collect_number_text
inline std::int16_t collect_number_text(char* text) {
    bool point_blocked = false;
    bool exponent_seen = false;
    bool sign_blocked = false;
    std::int16_t taken = 0;
    for (; field_width > 0 && taken < NUMBER_TEXT_MAX; field_width = static_cast<std::int16_t>(field_width - 1)) {
        int ch = next_in_char();
        bool digit = ch >= '0' && ch <= '9';
        bool sign = (ch == '-' || ch == '+') && !sign_blocked;
        if (digit || sign) {
            /* no sign may follow a digit or another sign */
            sign_blocked = true;
        } else if (ch == '.' && !point_blocked) {
            point_blocked = true;
            sign_blocked = true;
        } else if ((ch == 'e' || ch == 'E') && !exponent_seen && taken > 0) {
            exponent_seen = true;
            point_blocked = true;
            sign_blocked = false;
        } else {
            push_back_in_char();
            break;
        }
        text[taken++] = static_cast<char>(ch);
    }
    text[taken] = '\0';
    return taken == 0 ? 1 : 0;
}

// text_to_double
inline bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

/* below this, whole * 10 + 9 stays under 2^53, so integer digits equal the
   double arithmetic's exactly */
constexpr std::uint64_t EXACT_WHOLE_LIMIT = 900719925474099U;

// Reads the digits and at most one point from *text on, into *whole while
// that is exact and into *number after it, and counts each digit after the
// point in *scale. Returns whether *whole still holds them all.
inline bool read_digits(const char** text, std::uint64_t* whole, double* number, std::int16_t* scale) {
    bool in_whole = true;
    bool point_seen = false;
    for (;; ++*text) {
        char ch = **text;
        if (is_digit(ch)) {
            if (in_whole && *whole < EXACT_WHOLE_LIMIT) {
                *whole = *whole * 10U + static_cast<std::uint64_t>(ch - '0');
            } else {
                if (in_whole) *number = static_cast<double>(*whole);
                in_whole = false;
                *number = *number * 10.0;
                *number = *number + (ch - '0');
            }
            if (point_seen) *scale = static_cast<std::int16_t>(*scale - 1);
        } else if (ch == '.' && !point_seen) {
            point_seen = true;
        } else {
            return in_whole;
        }
    }
}

// The exponent after "e" or "E" at *text, if there is one, added to scale.
inline std::int16_t add_exponent(const char* text, std::int16_t scale) {
    if (*text != 'e' && *text != 'E') return scale;
    ++text;
    bool exponent_negative = false;
    if (*text == '-' || *text == '+') exponent_negative = *text++ == '-';
    std::int16_t exponent = 0;
    for (; is_digit(*text); ++text) exponent = static_cast<std::int16_t>(exponent * 10 + (*text - '0'));
    return static_cast<std::int16_t>(exponent_negative ? scale - exponent : scale + exponent);
}

// Divides by ten in 16-bit pieces, highest first, so that no division is wider
// than 32 bits: the DOS build has no 64-bit divide. Returns the remainder.
inline std::uint32_t divide_by_ten(std::uint64_t* value) {
    std::uint64_t quotient = 0;
    std::uint32_t remainder = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        std::uint32_t piece = (remainder << 16) | static_cast<std::uint32_t>((*value >> shift) & 0xFFFFU);
        quotient |= static_cast<std::uint64_t>(piece / 10U) << shift;
        remainder = piece % 10U;
    }
    *value = quotient;
    return remainder;
}

inline double text_to_double(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';

    /* the digits so far, held as an integer while that is exact */
    std::uint64_t whole = 0;
    double number = 0.0;
    /* powers of ten still to apply; wraps at 16 bits like the exponent */
    std::int16_t scale = 0;
    bool in_whole = read_digits(&text, &whole, &number, &scale);
    scale = add_exponent(text, scale);

    if (in_whole) {
        /* Steps that lose nothing are taken in integers: tens of zero are
           zero, and a division of a whole number that ten divides is exact. */
        if (whole == 0) scale = 0;
        for (; scale < 0; ++scale) {
            std::uint64_t divided = whole;
            if (divide_by_ten(&divided) != 0) break;
            whole = divided;
        }
        number = static_cast<double>(whole);
    }

    for (; scale < 0; ++scale) number = number / 10.0;
    for (; scale > 0; --scale) number = number * 10.0;
    return negative ? -number : number;
}

// scan_integer
constexpr std::int16_t HEX_BASE = 16;

/* each character's position in in_digits, or -1: a tail's position is this
   less the tail's start */
struct digit_ranks {
    std::int8_t rank[256];
};

constexpr digit_ranks make_digit_ranks() {
    digit_ranks ranks{};
    for (std::int8_t& rank : ranks.rank) rank = -1;
    for (std::int8_t position = 0; in_digits[position] != '\0'; ++position) {
        ranks.rank[static_cast<unsigned char>(in_digits[position])] = position;
    }
    return ranks;
}

constexpr digit_ranks in_digit_ranks = make_digit_ranks();

inline std::int16_t scan_integer(const char* digits, const std::int8_t* values, std::int16_t base,
                          std::int32_t* result) {
    if (field_width <= 0) return 0;
    const std::int16_t tail = static_cast<std::int16_t>(digits - in_digits);
    std::int16_t count = 0;
    std::uint32_t value = 0;
    bool negative = false;
    /* a character that is no sign is the first candidate digit: taken here
       rather than pushed back and got again */
    int ch = next_in_char();
    bool have_char = true;
    if (ch == '-' || ch == '+') {
        negative = ch == '-';
        count = 1;
        have_char = false;
    }
    while (count < field_width) {
        if (!have_char) ch = next_in_char();
        have_char = false;
        std::int16_t position = -1;
        if (ch >= 0 && ch < 256) position = static_cast<std::int16_t>(in_digit_ranks.rank[ch] - tail);
        if (position >= 0) {
            value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(values[position]);
        } else if (!(base == HEX_BASE && value == 0 && (ch == 'x' || ch == 'X'))) {
            push_back_in_char();
            break;
        }
        ++count;
    }
    *result = static_cast<std::int32_t>(negative ? 0U - value : value);
    return count;
}

// scan_input
/* width of a field whose directive gives none */
constexpr std::int16_t DEFAULT_FIELD_WIDTH = 127;

/* number text of an e or f field and its NUL */
constexpr std::int16_t WORK_AREA = NUMBER_TEXT_MAX + 1;

// What one directive asks for; set afresh at every "%".
struct directive {
    bool suppressed;   /* flag "*": read the field, store nothing */
    bool width_given;
    bool long_size;    /* size letter l, or an upper-case conversion letter */
    char conversion;   /* in lower case */
};

inline bool is_white(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }

// One character got must be ch; otherwise it is pushed back.
inline bool match_char(char ch) {
    if (next_in_char() == static_cast<unsigned char>(ch)) return true;
    push_back_in_char();
    return false;
}

// Reads the directive after a "%": "*", width digits (into field_width),
// "l", conversion letter. Returns the position of the letter (the format's
// NUL if it ends first).
inline const char* read_directive(const char* at, directive* state) {
    *state = directive{false, false, false, '\0'};
    if (*at == '*') {
        state->suppressed = true;
        ++at;
    }
    field_width = DEFAULT_FIELD_WIDTH;
    if (is_digit(*at)) {
        state->width_given = true;
        field_width = 0;
        for (; is_digit(*at); ++at) field_width = static_cast<std::int16_t>(field_width * 10 + (*at - '0'));
    }
    if (*at == 'l') {
        state->long_size = true;
        ++at;
    }
    state->conversion = *at;
    if (*at == 'D' || *at == 'O' || *at == 'X' || *at == 'E' || *at == 'F') {
        state->long_size = true;
        state->conversion = static_cast<char>(*at - 'A' + 'a');
    }
    if (*at == 'h') state->long_size = false;
    return at;
}

// Where a field is stored: the pointer its directive takes (null when
// suppressed), of the kind the directive names. The pointer is taken before
// the field is read; a field that fails ends the scan, so no later directive
// could have used it.
struct destination {
    std::int16_t* short_int;
    std::int32_t* long_int;
    float* short_real;
    double* long_real;
    char* text;
};

// Integer field of the base; false when the scan ends.
inline bool scan_integer_field(std::int16_t base, std::int16_t tail, const destination* target, std::int16_t* stored) {
    if (skip_white() == -1) return false;
    std::int32_t value = 0;
    if (scan_integer(in_digits + tail, in_digit_values + tail, base, &value) == 0) return false;
    if (target->long_int != nullptr) {
        *target->long_int = value;
        ++*stored;
    } else if (target->short_int != nullptr) {
        *target->short_int = static_cast<std::int16_t>(value);
        ++*stored;
    }
    return true;
}

// Number field of e or f; false when the scan ends.
inline bool scan_number_field(const destination* target, std::int16_t* stored) {
    if (skip_white() == -1) return false;
    char work[WORK_AREA];
    if (collect_number_text(work) != 0) return false;
    if (target->long_real != nullptr) {
        *target->long_real = text_to_double(work);
        ++*stored;
    } else if (target->short_real != nullptr) {
        *target->short_real = static_cast<float>(text_to_double(work));
        ++*stored;
    }
    return true;
}

// Whether ch stops a field whose set runs from first to just before last.
inline bool stops_field(int ch, const char* first, const char* last, bool stop_set) {
    bool member = false;
    for (const char* at = first; at < last; ++at) {
        if (static_cast<unsigned char>(*at) == ch) member = true;
    }
    return member == stop_set;
}

// Characters of an s, "[" or c field, the set of "[" running from set_first
// to just before set_last; false when the scan ends.
inline bool scan_characters_field(const directive* state, const char* set_first, const char* set_last, bool stop_set,
                           char* destination, std::int16_t* stored) {
    if (state->conversion == 'c') {
        if (!state->width_given) field_width = 1;
    } else if (skip_white() == -1) {
        return false;
    }
    std::int16_t taken = 0;
    for (; field_width > 0; field_width = static_cast<std::int16_t>(field_width - 1)) {
        int ch = next_in_char();
        if (ch == -1) break;
        if (stops_field(ch, set_first, set_last, stop_set)) {
            push_back_in_char();
            break;
        }
        if (destination != nullptr) destination[taken] = static_cast<char>(ch);
        ++taken;
    }
    if (taken == 0) return false;
    if (destination != nullptr) {
        if (state->conversion != 'c') destination[taken] = '\0';
        ++*stored;
    }
    return true;
}

/* the stop set of s */
constexpr char field_ends[] = " \t\n";

// Reads the field of one directive into target; *at is on its
// conversion letter and moves to the end of a "[" set. False ends the scan.
inline bool scan_directive(const directive* state, const char** at, const destination* target, std::int16_t* stored) {
    switch (state->conversion) {
        case '\0':
            return false;
        case '%':
            return match_char('%');
        case 'd':
        case 'u':
        case 'h':
            return scan_integer_field(10, DECIMAL_TAIL, target, stored);
        case 'o':
            return scan_integer_field(8, OCTAL_TAIL, target, stored);
        case 'x':
            return scan_integer_field(16, 0, target, stored);
        case 'e':
        case 'f':
            return scan_number_field(target, stored);
        case 's':
            return scan_characters_field(state, field_ends, field_ends + 3, true, target->text, stored);
        case 'c':
            return scan_characters_field(state, field_ends, field_ends, true, target->text, stored);
        case '[': {
            const char* set_first = *at + 1;
            bool stop_set = *set_first == '^' || *set_first == '~';
            if (stop_set) ++set_first;
            const char* set_last = set_first;
            while (*set_last != '\0' && *set_last != ']') ++set_last;
            /* a set without its "]" is no directive: nothing is read */
            if (*set_last == '\0') return false;
            *at = set_last;
            return scan_characters_field(state, set_first, set_last, stop_set, target->text, stored);
        }
        default:
            break;
    }
    return true;
}

inline std::int16_t scan_input_list(char_source source, const char* format, va_list pointers) {
    current_source = source;
    last_got_char = -1;
    got_char_held = false;
    std::int16_t stored = 0;
    bool going = true;
    for (const char* at = format; going && *at != '\0'; ++at) {
        if (is_white(*at)) {
            going = skip_white() != -1;
            continue;
        }
        if (*at != '%') {
            going = match_char(*at);
            continue;
        }
        directive state;
        at = read_directive(at + 1, &state);
        destination target{nullptr, nullptr, nullptr, nullptr, nullptr};
        if (!state.suppressed) {
            switch (state.conversion) {
                case 'd':
                case 'u':
                case 'h':
                case 'o':
                case 'x':
                    if (state.long_size) {
                        target.long_int = va_arg(pointers, std::int32_t*);
                    } else {
                        target.short_int = va_arg(pointers, std::int16_t*);
                    }
                    break;
                case 'e':
                case 'f':
                    if (state.long_size) {
                        target.long_real = va_arg(pointers, double*);
                    } else {
                        target.short_real = va_arg(pointers, float*);
                    }
                    break;
                case 's':
                case 'c':
                case '[':
                    target.text = va_arg(pointers, char*);
                    break;
                default:
                    break;
            }
        }
        going = scan_directive(&state, &at, &target, &stored);
    }
    std::int16_t result = stored;
    if (stored == 0) {
        result = next_in_char() == -1 ? -1 : 0;
        push_back_in_char();
    }
    /* the character pushed back stays unread in the source */
    if (got_char_held) current_source(1);
    return result;
}

inline std::int16_t scan_input(char_source source, const char* format, ...) {
    va_list pointers;
    va_start(pointers, format);
    std::int16_t stored = scan_input_list(source, format, pointers);
    va_end(pointers);
    return stored;
}

}  // namespace reference_scan
