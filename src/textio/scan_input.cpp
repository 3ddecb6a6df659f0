#include "textio/scan_input.h"

#include "textio/scan_integer.h"
#include "textio/scan_number.h"
#include "textio/scan_state.h"
#include "textio/skip_white.h"

namespace {

/* width of a field whose directive gives none */
constexpr std::int16_t DEFAULT_FIELD_WIDTH = 127;

// What one directive asks for; set afresh at every "%".
struct directive {
    bool suppressed;   /* flag "*": read the field, store nothing */
    bool width_given;
    bool long_size;    /* size letter l, or an upper-case conversion letter */
    char conversion;   /* in lower case */
};

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// One character got must be ch; otherwise it is pushed back.
// On loan it is looked at in place: taken when it matches, else left unread.
bool match_char(char ch) {
    if (!got_char_held && lent_next != lent_end) {
        if (*lent_next != static_cast<unsigned char>(ch)) return false;
        ++lent_next;
        return true;
    }
    if (next_in_char() == static_cast<unsigned char>(ch)) return true;
    push_back_in_char();
    return false;
}

// Reads the directive after a "%": "*", width digits (into field_width),
// "l", conversion letter. Returns the position of the letter (the format's
// NUL if it ends first).
const char* read_directive(const char* at, directive* state) {
    *state = directive{false, false, false, '\0'};
    if (*at == '*') {
        state->suppressed = true;
        ++at;
    }
    std::int16_t width = DEFAULT_FIELD_WIDTH;
    if (is_digit(*at)) {
        state->width_given = true;
        width = 0;
        for (; is_digit(*at); ++at) width = static_cast<std::int16_t>(width * 10 + (*at - '0'));
    }
    field_width = width;
    if (*at == 'l') {
        state->long_size = true;
        ++at;
    }
    state->conversion = *at;
    if (*at >= 'A' && *at <= 'Z' && (*at == 'D' || *at == 'O' || *at == 'X' || *at == 'E' || *at == 'F')) {
        state->long_size = true;
        state->conversion = static_cast<char>(*at - 'A' + 'a');
    }
    if (*at == 'h') state->long_size = false;
    return at;
}

// Where an integer field is stored: the pointer its directive takes (both
// null when suppressed), of the size the directive names. The pointer is
// taken before the field is read; a field that fails ends the scan, so no
// later directive could have used it.
struct integer_destination {
    std::int16_t* short_int;
    std::int32_t* long_int;
};

void store_integer(const integer_destination* target, std::int32_t value, std::int16_t* stored) {
    if (target->long_int != nullptr) {
        *target->long_int = value;
        ++*stored;
    } else if (target->short_int != nullptr) {
        *target->short_int = static_cast<std::int16_t>(value);
        ++*stored;
    }
}

// Integer field of the base; false when the scan ends.
bool scan_integer_field(std::int16_t base, std::int16_t tail, const integer_destination* target,
                        std::int16_t* stored) {
    if (skip_white() == -1) return false;
    std::int32_t value = 0;
    if (scan_integer(in_digits + tail, in_digit_values + tail, base, &value) == 0) return false;
    store_integer(target, value, stored);
    return true;
}

// Integer field of base 10, read in place where the loan holds it; false
// when the scan ends.
bool scan_decimal_field(const integer_destination* target, std::int16_t* stored) {
    /* a field that begins at once on loan has no white space to skip */
    const bool at_once = !got_char_held && lent_next != lent_end && !is_white_char(*lent_next);
    if (!at_once && skip_white() == -1) return false;
    std::int32_t value = 0;
    int taken = got_char_held ? -1 : scan_decimal_in_place(&value);
    /* off the loan, the field as any base's (its white space already passed) */
    if (taken < 0) return scan_integer_field(10, DECIMAL_TAIL, target, stored);
    if (taken == 0) return false;
    store_integer(target, value, stored);
    return true;
}

// Number field of e or f, stored as a double or a float (both null when
// suppressed); false when the scan ends.
bool scan_number_field(double* long_real, float* short_real, std::int16_t* stored) {
    if (skip_white() == -1) return false;
    double value = 0.0;
    if (scan_number(&value) != 0) return false;
    if (long_real != nullptr) {
        *long_real = value;
        ++*stored;
    } else if (short_real != nullptr) {
        *short_real = static_cast<float>(value);
        ++*stored;
    }
    return true;
}

// Whether ch stops a field whose set runs from first to just before last.
bool stops_field(int ch, const char* first, const char* last, bool stop_set) {
    bool member = false;
    for (const char* at = first; at < last; ++at) {
        if (static_cast<unsigned char>(*at) == ch) member = true;
    }
    return member == stop_set;
}

// Characters of an s, "[" or c field, the set of "[" running from set_first
// to just before set_last; false when the scan ends.
bool scan_characters_field(const directive* state, const char* set_first, const char* set_last, bool stop_set,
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

// The field of an s, c or "[" directive into text (null when suppressed);
// *at is on its conversion letter and moves to the end of a "[" set. False
// ends the scan.
bool scan_text_directive(const directive* state, const char** at, char* text, std::int16_t* stored) {
    if (state->conversion == 's') return scan_characters_field(state, field_ends, field_ends + 3, true, text, stored);
    if (state->conversion == 'c') return scan_characters_field(state, field_ends, field_ends, true, text, stored);
    const char* set_first = *at + 1;
    bool stop_set = *set_first == '^' || *set_first == '~';
    if (stop_set) ++set_first;
    const char* set_last = set_first;
    while (*set_last != '\0' && *set_last != ']') ++set_last;
    /* a set without its "]" is no directive: nothing is read */
    if (*set_last == '\0') return false;
    *at = set_last;
    return scan_characters_field(state, set_first, set_last, stop_set, text, stored);
}

// Integer field of an o, x or decimal directive; false when the scan ends.
bool scan_integer_directive(char conversion, const integer_destination* target, std::int16_t* stored) {
    if (conversion == 'o') return scan_integer_field(8, OCTAL_TAIL, target, stored);
    if (conversion == 'x') return scan_integer_field(16, 0, target, stored);
    return scan_decimal_field(target, stored);
}

// One character of the format that is no directive: white space skips white
// space, any other must come next. False ends the scan.
bool match_format_char(char ch) {
    if (is_white_char(static_cast<unsigned char>(ch))) return skip_white() != -1;
    return match_char(ch);
}

// The scan's count once its format is done or a field has failed, and the
// source left just past the characters taken.
std::int16_t end_scan(std::int16_t stored) {
    std::int16_t result = stored;
    if (stored == 0) {
        result = next_in_char() == -1 ? -1 : 0;
        push_back_in_char();
    }
    /* the character pushed back stays unread in the source: one lent is
       simply not taken */
    if (got_char_held && lent_next != lent_first) {
        --lent_next;
    } else if (got_char_held) {
        current_source->get(1);
    }
    end_loan();
    return result;
}

}  // namespace

std::int16_t scan_input_list(const run_source* source, const char* format, va_list pointers) {
    current_source = source;
    last_got_char = -1;
    got_char_held = false;
    lent_first = nullptr;
    lent_next = nullptr;
    lent_end = nullptr;
    std::int16_t stored = 0;
    bool going = true;
    for (const char* at = format; going && *at != '\0'; ++at) {
        if (*at != '%') {
            going = match_format_char(*at);
            continue;
        }
        directive state;
        at = read_directive(at + 1, &state);
        const bool kept = !state.suppressed;
        /* each directive takes its pointer straight from the caller's list,
           of the kind it names, and reads its field */
        switch (state.conversion) {
            case 'd':
            case 'u':
            case 'h':
            case 'o':
            case 'x': {
                integer_destination target{nullptr, nullptr};
                if (kept && state.long_size) target.long_int = va_arg(pointers, std::int32_t*);
                if (kept && !state.long_size) target.short_int = va_arg(pointers, std::int16_t*);
                going = scan_integer_directive(state.conversion, &target, &stored);
                break;
            }
            case 'e':
            case 'f': {
                double* long_real = nullptr;
                float* short_real = nullptr;
                if (kept && state.long_size) long_real = va_arg(pointers, double*);
                if (kept && !state.long_size) short_real = va_arg(pointers, float*);
                going = scan_number_field(long_real, short_real, &stored);
                break;
            }
            case 's':
            case 'c':
            case '[': {
                char* text = nullptr;
                if (kept) text = va_arg(pointers, char*);
                going = scan_text_directive(&state, &at, text, &stored);
                break;
            }
            case '%':
                going = match_char('%');
                break;
            case '\0':
                going = false;
                break;
            default:
                break;
        }
    }
    return end_scan(stored);
}

std::int16_t scan_input(char_source source, const char* format, ...) {
    const run_source one_at_a_time = {source, nullptr, nullptr};
    va_list pointers;
    va_start(pointers, format);
    std::int16_t stored = scan_input_list(&one_at_a_time, format, pointers);
    va_end(pointers);
    return stored;
}

std::int16_t scan_lent_input(const run_source* source, const char* format, ...) {
    va_list pointers;
    va_start(pointers, format);
    std::int16_t stored = scan_input_list(source, format, pointers);
    va_end(pointers);
    return stored;
}
