#include "textio/double_to_text.h"

namespace {

/* half a unit in the k-th digit after the first significant one */
constexpr double rounding_terms[17] = {
    5.0,   0.5,   0.05,  5e-3,  5e-4,  5e-5,  5e-6,  5e-7,  5e-8,
    5e-9,  5e-10, 5e-11, 5e-12, 5e-13, 5e-14, 5e-15, 5e-16,
};

/* digits computed from the value; any further digit is "0" */
constexpr std::int16_t COMPUTED_DIGITS = 16;

constexpr double LARGEST_FINITE = 1.7976931348623157e308;

// Appends to a buffer, leaving room for the NUL when its capacity is known.
struct text_out {
    char* next;
    char* last;  /* where the NUL goes at the latest; null: the caller made room */
};

bool has_room(const text_out* out) { return out->last == nullptr || out->next < out->last; }

void put(text_out* out, char ch) {
    if (has_room(out)) *out->next++ = ch;
}

void put_text(text_out* out, const char* text) {
    for (; *text != '\0'; ++text) put(out, *text);
}

// nan and the infinities, which have no digits; false for any other value.
bool write_non_finite(double value, text_out* out) {
    if (value != value) {
        put_text(out, "nan");
    } else if (value > LARGEST_FINITE || value < -LARGEST_FINITE) {
        put_text(out, value < 0.0 ? "-inf" : "inf");
    } else {
        return false;
    }
    *out->next = '\0';
    return true;
}

// Writes the sign of a negative value and scales its magnitude into [1, 10)
// by tens, counting them in *exp; zero stays zero.
double scale_by_tens(double value, text_out* out, std::int16_t* exp) {
    double scaled = value;
    if (scaled == 0.0) return scaled;
    if (scaled < 0.0) {
        put(out, '-');
        scaled = -scaled;
    }
    while (scaled < 1.0) {
        scaled = scaled * 10.0;
        --*exp;
    }
    while (scaled >= 10.0) {
        scaled = scaled / 10.0;
        ++*exp;
    }
    return scaled;
}

// Outside the e form: the digit, counted from 1, that the point follows, or 0
// when the value is below 1 and "0." and the zeros after the point that come
// before its first digit are written here.
std::int32_t place_point(text_out* out, std::int16_t exp, std::int32_t ndig, std::int16_t precision) {
    if (exp >= 0) return exp + 1;
    put(out, '0');
    put(out, '.');
    std::int32_t zeros = ndig <= 0 ? precision : -exp - 1;
    for (std::int32_t written = 0; written < zeros && has_room(out); ++written) put(out, '0');
    return 0;
}

// Writes ndig digits of the scaled value, the point after the digit
// point_after (counted from 1; 0: none); digits past the computed ones are 0.
void write_digits(text_out* out, double scaled, std::int32_t ndig, std::int32_t point_after) {
    std::int32_t written = 0;
    while (ndig > 0 && has_room(out)) {
        if (written < COMPUTED_DIGITS) {
            int digit = static_cast<int>(scaled);
            if (digit > 9) digit = 9;
            put(out, static_cast<char>('0' + digit));
            scaled = (scaled - digit) * 10.0;
        } else {
            put(out, '0');
        }
        ++written;
        --ndig;
        if (ndig > 0 && written == point_after) put(out, '.');
    }
}

// "e+05", "e-123": the exponent with its sign and at least two digits.
void write_exponent(text_out* out, std::int16_t exp) {
    put(out, 'e');
    put(out, exp >= 0 ? '+' : '-');
    std::int16_t magnitude = exp >= 0 ? exp : static_cast<std::int16_t>(-exp);
    if (magnitude >= 100) {
        put(out, static_cast<char>('0' + magnitude / 100));
        magnitude = static_cast<std::int16_t>(magnitude % 100);
    }
    put(out, static_cast<char>('0' + magnitude / 10));
    put(out, static_cast<char>('0' + magnitude % 10));
}

// Scales the value into [1, 10) by tens, picks the form, adds half a unit of
// the last digit written, then writes the digits one by one.
void write_double_text(double value, text_out out, std::int16_t precision, std::int16_t style) {
    if (write_non_finite(value, &out)) return;

    std::int32_t ndig = precision + 1;
    std::int16_t exp = 0;
    double scaled = scale_by_tens(value, &out, &exp);

    if (style == STYLE_G) {
        ndig = precision;
        /* the form is chosen on the exponent before rounding */
        if (exp < -4 || exp >= precision) style = STYLE_E;
    } else if (style == STYLE_F) {
        ndig = precision + 1 + exp;
    }

    if (ndig >= 0) {
        scaled = scaled + rounding_terms[ndig < COMPUTED_DIGITS ? ndig : COMPUTED_DIGITS];
        if (scaled >= 10.0) {
            scaled = 1.0;
            ++exp;
            if (style != STYLE_E) ++ndig;
        }
    }

    std::int32_t point_after = style == STYLE_E ? 1 : place_point(&out, exp, ndig, precision);
    write_digits(&out, scaled, ndig, point_after);
    if (style == STYLE_E) write_exponent(&out, exp);
    *out.next = '\0';
}

}  // namespace

void double_to_text_within(double value, char* buffer, std::int32_t capacity, std::int16_t precision,
                           std::int16_t style) {
    write_double_text(value, text_out{buffer, buffer + (capacity > 0 ? capacity - 1 : 0)}, precision, style);
}

void double_to_text(double value, char* buffer, std::int16_t precision, std::int16_t style) {
    write_double_text(value, text_out{buffer, nullptr}, precision, style);
}
