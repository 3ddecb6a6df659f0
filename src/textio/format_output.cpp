#include "textio/format_output.h"

#include <cstdint>

#include "textio/double_to_text.h"
#include "textio/integer_to_digits.h"

namespace {

/* converted text of one directive and its NUL */
constexpr std::int16_t WORK_AREA = 200;

/* e, f and g write their whole text */
constexpr std::int16_t WHOLE_TEXT = 200;

constexpr std::int16_t DEFAULT_DOUBLE_PRECISION = 6;

/* argument sizes in bytes: without a size letter or after h, and after l */
constexpr std::int16_t SHORT_SIZE = 2;
constexpr std::int16_t LONG_SIZE = 4;

// What one directive asks for; set afresh at every "%".
struct directive {
    bool left;        /* flag "-" */
    char fill;        /* blank, or "0" after the flag "0" */
    std::int16_t width;
    std::int16_t precision;
    bool width_argument;      /* width "*": the next argument gives it */
    bool precision_argument;  /* precision "*" */
    std::int16_t size;
    char conversion;  /* NUL when the format ends inside the directive */
};

// The argument of a conversion, in the member its kind uses.
struct argument {
    std::int32_t integer;
    double real;
    const char* text;
};

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

/* a text is counted in 32 bits: a path may be longer than 16 bits can count */
std::int32_t text_length(const char* text) {
    std::int32_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// A run of decimal digits as number x 10 + digit, in 16 bits.
std::int16_t read_number(const char** at) {
    std::int16_t number = 0;
    for (; is_digit(**at); ++*at) number = static_cast<std::int16_t>(number * 10 + (**at - '0'));
    return number;
}

// Reads the directive after a "%" in its fixed order: "-", "0", width,
// precision, size letter, conversion. Returns the position of the conversion
// character (the format's NUL if it ends first).
const char* read_directive(const char* at, directive* state) {
    *state = directive{false, ' ', 0, NO_PRECISION, false, false, SHORT_SIZE, '\0'};
    if (*at == '-') {
        state->left = true;
        ++at;
    }
    if (*at == '0') {
        state->fill = '0';
        ++at;
    }
    if (*at == '*') {
        state->width_argument = true;
        ++at;
    } else {
        state->width = read_number(&at);
    }
    if (*at == '.') {
        ++at;
        if (*at == '*') {
            state->precision_argument = true;
            ++at;
        } else {
            state->precision = read_number(&at);
        }
    }
    if (*at == 'l') {
        state->size = LONG_SIZE;
        ++at;
    } else if (*at == 'h') {
        ++at;
    }
    state->conversion = *at;
    return at;
}

// The base integer_to_digits takes for an integer conversion, or 0.
std::int16_t integer_base(char conversion) {
    switch (conversion) {
        case 'd':
            return -10;
        case 'o':
            return 8;
        case 'u':
            return 10;
        case 'x':
            return 16;
        default:
            return 0;
    }
}

// Converts the directive's argument into its text T, in the work area or (for
// s) in place, and gives its length. For e, f and g the precision becomes
// WHOLE_TEXT afterwards.
const char* convert(directive* state, const argument* value, char* work, std::int32_t* length) {
    std::int16_t base = integer_base(state->conversion);
    if (base != 0) {
        char* end = work + WORK_AREA - 1;
        *end = '\0';
        char* first;
        if (state->size == LONG_SIZE) {
            first = integer_to_digits(&value->integer, base, end, LONG_SIZE);
        } else {
            std::int16_t short_value = static_cast<std::int16_t>(value->integer);
            first = integer_to_digits(&short_value, base, end, SHORT_SIZE);
        }
        *length = static_cast<std::int32_t>(end - first);
        return first;
    }
    switch (state->conversion) {
        case 's':
            *length = text_length(value->text);
            return value->text;
        case 'e':
        case 'f':
        case 'g':
            double_to_text_within(value->real, work, WORK_AREA,
                                  state->precision == NO_PRECISION ? DEFAULT_DOUBLE_PRECISION : state->precision,
                                  static_cast<std::int16_t>(state->conversion - 'e'));
            state->precision = WHOLE_TEXT;
            *length = text_length(work);
            return work;
        case 'c':
            /* the NUL of a zero argument takes a column but is not written */
            work[0] = static_cast<char>(value->integer);
            break;
        default:
            work[0] = state->conversion;
            break;
    }
    work[1] = '\0';
    *length = 1;
    return work;
}

// Hands one character to the sink and counts it; false once the sink failed.
bool emit(char_sink sink, char ch, std::int16_t* count) {
    if (sink(static_cast<unsigned char>(ch)) == -1) return false;
    *count = static_cast<std::int16_t>(*count + 1);
    return true;
}

// Hands the character to the sink `times` times, none when that is 0 or less.
bool emit_repeated(char_sink sink, char ch, std::int32_t times, std::int16_t* count) {
    for (; times > 0; --times) {
        if (!emit(sink, ch, count)) return false;
    }
    return true;
}

// Writes the text in its field: fill, sign first under a "0" fill, the text
// up to the precision's number of characters, blanks after a left-justified
// one. False once the sink failed.
bool write_field(char_sink sink, const directive* state, const char* text, std::int32_t length,
                 std::int16_t* count) {
    std::int32_t width = state->width;
    /* without a precision the whole text is written, however long */
    std::int32_t precision = state->precision == NO_PRECISION ? INT32_MAX : state->precision;
    if (precision < length) length = precision;
    if (!state->left) {
        if (state->fill == '0' && (*text == '-' || *text == '+')) {
            if (!emit(sink, *text, count)) return false;
            ++text;
            length = text_length(text);
            if (precision < length) length = precision;
            --width;
        }
        if (!emit_repeated(sink, state->fill, width - length, count)) return false;
    }
    for (std::int32_t written = 0; written < precision && text[written] != '\0'; ++written) {
        if (!emit(sink, text[written], count)) return false;
    }
    return !state->left || emit_repeated(sink, ' ', width - length, count);
}

}  // namespace

std::int16_t format_output_list(char_sink sink, const char* format, va_list arguments) {
    std::int16_t count = 0;
    bool failed = false;
    for (const char* at = format; !failed && *at != '\0'; ++at) {
        if (*at != '%') {
            failed = !emit(sink, *at, &count);
            continue;
        }
        directive state;
        at = read_directive(at + 1, &state);
        if (state.width_argument) state.width = static_cast<std::int16_t>(va_arg(arguments, int));
        if (state.precision_argument) state.precision = static_cast<std::int16_t>(va_arg(arguments, int));
        /* a directive cut off by the end of the format writes nothing */
        if (state.conversion == '\0') break;
        argument value{0, 0.0, nullptr};
        switch (state.conversion) {
            case 'd':
            case 'o':
            case 'u':
            case 'x':
                /* the same type here; on DOS an int is 16 bits and a long 32 */
                // NOLINTNEXTLINE(bugprone-branch-clone)
                value.integer = state.size == LONG_SIZE ? va_arg(arguments, std::int32_t) : va_arg(arguments, int);
                break;
            case 'c':
                value.integer = va_arg(arguments, int);
                break;
            case 's':
                value.text = va_arg(arguments, const char*);
                break;
            case 'e':
            case 'f':
            case 'g':
                value.real = va_arg(arguments, double);
                break;
            default:
                break;
        }
        char work[WORK_AREA];
        std::int32_t length = 0;
        const char* text = convert(&state, &value, work, &length);
        failed = !write_field(sink, &state, text, length, &count);
    }
    if (failed) return -1;
    return count;
}

std::int16_t format_output(char_sink sink, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::int16_t count = format_output_list(sink, format, arguments);
    va_end(arguments);
    return count;
}
