#include "textio/scan_number.h"

#include <cstddef>

#include "textio/decimal_digits.h"

namespace {

// The characters of one number field: how many it may take and has taken,
// the one in hand, and the field's walk of the loan after its first.
struct number_run {
    int limit;
    int taken;
    int ch;
    bool got;
    loan_walk walk;
};

// Gets the first character of the field, if the field has room for it.
bool get_first(number_run* run) {
    run->got = run->limit > 0;
    if (run->got) run->ch = next_in_char();
    run->walk = walk_loan();
    return run->got;
}

// Gets the next character of the field, if the field has room for it.
bool get_next(number_run* run) {
    if (run->taken >= run->limit) {
        run->got = false;
        return false;
    }
    run->ch = next_walk_char(&run->walk);
    run->got = true;
    return true;
}

// Takes the character in hand into the field and gets the next.
bool take_and_get(number_run* run) {
    ++run->taken;
    return get_next(run);
}

bool is_digit(int ch) { return static_cast<unsigned int>(ch - '0') <= 9U; }

// The exponent after the "e" in hand: its sign and digits, wrapped to 16
// bits; *more tells whether a character not taken is in hand.
std::int16_t take_exponent(number_run* run, bool* more) {
    *more = take_and_get(run);
    bool exponent_negative = false;
    if (*more && (run->ch == '-' || run->ch == '+')) {
        exponent_negative = run->ch == '-';
        *more = take_and_get(run);
    }
    std::int16_t exponent = 0;
    while (*more && is_digit(run->ch)) {
        exponent = static_cast<std::int16_t>(exponent * 10 + (run->ch - '0'));
        *more = take_and_get(run);
    }
    return exponent_negative ? static_cast<std::int16_t>(-exponent) : exponent;
}

// The field read where the loan holds it, when the loan holds its end: the
// same text as the gets below take, walked in place. Returns the count of
// characters taken, the one after them left unread on loan (as if got and
// pushed back); -1 when the loan ends before the field is known to, with
// nothing changed.
int take_number_in_place(int limit, decimal_digits* digits, bool* negative, std::int16_t* exponent) {
    const unsigned char* first = lent_next;
    const std::ptrdiff_t lent = lent_end - first;
    const std::ptrdiff_t room = limit > 0 ? limit : 0;
    /* past stop the field takes nothing: its width is used up there, or the
       loan ends */
    const unsigned char* stop = first + (lent < room ? lent : room);
    const unsigned char* at = first;
    if (at != stop && (*at == '-' || *at == '+')) {
        *negative = *at == '-';
        ++at;
    }
    bool point_seen = false;
    for (; at != stop; ++at) {
        if (is_digit(*at)) {
            decimal_digits_add(digits, *at - '0', point_seen);
        } else if (*at == '.' && !point_seen) {
            point_seen = true;
        } else {
            break;
        }
    }
    if (at != stop && (*at == 'e' || *at == 'E') && at != first) {
        ++at;
        bool exponent_negative = false;
        if (at != stop && (*at == '-' || *at == '+')) {
            exponent_negative = *at == '-';
            ++at;
        }
        std::int16_t magnitude = 0;
        for (; at != stop && is_digit(*at); ++at) magnitude = static_cast<std::int16_t>(magnitude * 10 + (*at - '0'));
        *exponent = exponent_negative ? static_cast<std::int16_t>(-magnitude) : magnitude;
    }
    if (at == stop && lent < room) return -1;
    lent_next = at;
    return static_cast<int>(at - first);
}

}  // namespace

std::int16_t scan_number(double* value) {
    const int limit = field_width < NUMBER_TEXT_MAX ? field_width : NUMBER_TEXT_MAX;
    decimal_digits digits;
    decimal_digits_start(&digits);
    if (!got_char_held) {
        bool negative = false;
        std::int16_t exponent = 0;
        int taken = take_number_in_place(limit, &digits, &negative, &exponent);
        if (taken >= 0) {
            field_width = static_cast<std::int16_t>(field_width - taken);
            if (taken == 0) return 1;
            double number = decimal_digits_value(&digits, exponent);
            *value = negative ? -number : number;
            return 0;
        }
        decimal_digits_start(&digits);
    }
    number_run run = {limit, 0, -1, false, loan_walk{}};
    /* A sign may only begin the text; digits and one point follow; an "e"
       after at least one character starts the exponent, which may have a
       sign of its own and then has digits only. */
    bool negative = false;
    bool more = get_first(&run);
    if (more && (run.ch == '-' || run.ch == '+')) {
        negative = run.ch == '-';
        more = take_and_get(&run);
    }
    bool point_seen = false;
    while (more) {
        if (is_digit(run.ch)) {
            decimal_digits_add(&digits, run.ch - '0', point_seen);
        } else if (run.ch == '.' && !point_seen) {
            point_seen = true;
        } else {
            break;
        }
        more = take_and_get(&run);
    }
    std::int16_t exponent = 0;
    if (more && (run.ch == 'e' || run.ch == 'E') && run.taken > 0) exponent = take_exponent(&run, &more);
    /* the last character got is the one in hand, taken or not; one not
       taken goes back */
    end_walk(&run.walk);
    if (run.taken > 0 || run.got) last_got_char = run.ch;
    if (more) push_back_in_char();
    field_width = static_cast<std::int16_t>(field_width - run.taken);
    if (run.taken == 0) return 1;
    double number = decimal_digits_value(&digits, exponent);
    *value = negative ? -number : number;
    return 0;
}
