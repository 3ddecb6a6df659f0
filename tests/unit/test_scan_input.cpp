#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "runtime/stream.h"
#include "support/memory_source.h"
#include "support/temp_file_test.h"
#include "textio/format_output.h"
#include "textio/scan_input.h"

namespace {

void scan_from(const char* text) { memory_source_start(text); }

std::string unread() {
    return std::string(reinterpret_cast<const char*>(memory_source_rest()), memory_source_rest_size());
}

struct integer_case {
    const char* format;
    const char* text;
    std::int16_t result;
    std::int16_t value;
    const char* left;
};

// Integers: a lone sign is a field, the width counts the sign, and x skips
// a hexadecimal prefix.
constexpr integer_case integer_cases[] = {
    {"%d", "  -17x", 1, -17, "x"},
    {"%2d", "123", 1, 12, "3"},
    {"%d", "-x", 1, 0, "x"},
    {"%d", "+", 1, 0, ""},
    {"%d", "abc", 0, 99, "abc"},
    {"%d", "", -1, 99, ""},
    {"%d", " \n\t ", -1, 99, ""},
    {"%x", "0x1F", 1, 31, ""},
    {"%x", "x1f", 1, 31, ""},
    {"%x", "0X0x2", 1, 2, ""},
    {"%x", "1x", 1, 1, "x"},
    {"%o", "78", 1, 7, "8"},
    {"%u", "65535", 1, -1, ""},
    {"%d", "70000", 1, 4464, ""},
    {"%ld", "7", 1, 7, ""},
    {"%h", "12", 1, 12, ""},
    {"%lh", "-9", 1, -9, ""},
    {"%1d", "-5", 1, 0, "5"},
    {"%0d", "5", 0, 99, "5"},
};

TEST(ScanInput, Integers) {
    for (const integer_case& row : integer_cases) {
        scan_from(row.text);
        std::int16_t value = 99;
        std::int32_t wide = 99;
        bool long_field = std::strchr(row.format, 'l') != nullptr && std::strchr(row.format, 'h') == nullptr;
        std::int16_t result = long_field ? scan_input(memory_source, row.format, &wide)
                                         : scan_input(memory_source, row.format, &value);
        if (long_field) value = static_cast<std::int16_t>(wide);
        EXPECT_EQ(result, row.result) << row.format << " on " << row.text;
        EXPECT_EQ(value, row.value) << row.format << " on " << row.text;
        EXPECT_EQ(unread(), row.left) << row.format << " on " << row.text;
    }
}

TEST(ScanInput, LongFormsStoreThirtyTwoBits) {
    std::int32_t value = 0;
    scan_from("fFfFfFfF");
    EXPECT_EQ(scan_input(memory_source, "%X", &value), 1);
    EXPECT_EQ(value, -1);
    scan_from("-2147483648");
    EXPECT_EQ(scan_input(memory_source, "%D", &value), 1);
    EXPECT_EQ(value, -2147483647 - 1);
    scan_from("17777");
    EXPECT_EQ(scan_input(memory_source, "%O", &value), 1);
    EXPECT_EQ(value, 8191);
}

struct number_case {
    const char* format;
    const char* text;
    std::int16_t result;
    double value;
    const char* left;
};

constexpr number_case number_cases[] = {
    {"%lf", "1e", 1, 1.0, ""},
    {"%lf", "e5", 0, -1.0, "e5"},
    {"%lf", " -2.5e+1x", 1, -25.0, "x"},
    {"%le", "1.5E-2.5", 1, 0.015, ".5"},
    {"%lf", "1.2.3", 1, 1.2, ".3"},
    {"%lf", "-+1", 1, -0.0, "+1"},
    {"%lf", "1e5e5", 1, 100000.0, "e5"},
    {"%3lf", "12345", 1, 123.0, "45"},
    /* the width ends the text inside the exponent, after a lone sign, after a point */
    {"%4lf", "1e+55", 1, 100000.0, "5"},
    {"%lf", "+e5x", 1, 0.0, "x"},
    {"%lf", "..5", 1, 0.0, ".5"},
    {"%2lf", "-.5", 1, -0.0, "5"},
    {"%lf", "1.e-", 1, 1.0, ""},
    {"%E", "2.5", 1, 2.5, ""},
    {"%F", "-8", 1, -8.0, ""},
    {"%lg", "12", 0, -1.0, "12"},
};

TEST(ScanInput, Numbers) {
    for (const number_case& row : number_cases) {
        scan_from(row.text);
        double value = -1.0;
        EXPECT_EQ(scan_input(memory_source, row.format, &value), row.result) << row.format << " on " << row.text;
        EXPECT_EQ(value, row.value) << row.format << " on " << row.text;
        EXPECT_EQ(unread(), row.left) << row.format << " on " << row.text;
    }
}

TEST(ScanInput, ShortNumbersStoreAFloat) {
    float narrow[2] = {0.0f, 7.0f};
    scan_from("0.1");
    EXPECT_EQ(scan_input(memory_source, "%f", &narrow[0]), 1);
    EXPECT_EQ(narrow[0], 0.1f);
    EXPECT_EQ(narrow[1], 7.0f);
}

// A number field longer than the work area is cut, never overrun.
TEST(ScanInput, LongNumberTextStaysInTheWorkArea) {
    std::string text(300, '1');
    scan_from(text.c_str());
    double value = 0.0;
    EXPECT_EQ(scan_input(memory_source, "%300lf", &value), 1);
    EXPECT_EQ(unread().size(), 300u - 129u);
}

struct chars_case {
    const char* format;
    const char* text;
    std::int16_t result;
    const char* stored;
    std::size_t stored_length;
    const char* left;
};

// Character fields: s and [ skip white space first and end with a NUL; c
// takes anything and adds none.
constexpr chars_case chars_cases[] = {
    {"%s", "  ab cd", 1, "ab", 3, " cd"},
    {"%3s", "abcdef", 1, "abc", 4, "def"},
    {"%s", "ab\tc", 1, "ab", 3, "\tc"},
    {"%c", " x", 1, " ", 1, "x"},
    {"%3c", "abcdef", 1, "abc", 3, "def"},
    {"%5c", "ab", 1, "ab", 2, ""},
    {"%[abc]", "aabbcx", 1, "aabbc", 6, "x"},
    {"%[^,]", "12,5", 1, "12", 3, ",5"},
    {"%[~,]", "12,5", 1, "12", 3, ",5"},
    {"%[abc]", "  ab", 1, "ab", 3, ""},
    {"%[a-c]", "a-cb", 1, "a-c", 4, "b"},
    {"%[^]", "x y", 1, "x y", 4, ""},
    {"%[abc]", "xyz", 0, "", 0, "xyz"},
    {"%s", "   ", -1, "", 0, ""},
    {"%[abc", "abc", 0, "", 0, "abc"},
};

TEST(ScanInput, CharacterFields) {
    for (const chars_case& row : chars_cases) {
        scan_from(row.text);
        char stored[16];
        std::memset(stored, '#', sizeof stored);
        EXPECT_EQ(scan_input(memory_source, row.format, stored), row.result) << row.format << " on " << row.text;
        EXPECT_EQ(std::string(stored, row.stored_length), std::string(row.stored, row.stored_length))
            << row.format << " on " << row.text;
        EXPECT_EQ(stored[row.stored_length], '#') << row.format << " on " << row.text;
        EXPECT_EQ(unread(), row.left) << row.format << " on " << row.text;
    }
}

TEST(ScanInput, FormatTextAndSuppression) {
    std::int16_t first = 0;
    std::int16_t second = 0;
    scan_from("1 2");
    EXPECT_EQ(scan_input(memory_source, "%*d %d", &first, &second), 1);
    EXPECT_EQ(first, 2);

    scan_from("a    b");
    EXPECT_EQ(scan_input(memory_source, "a b%d", &first), -1);
    scan_from("abc");
    EXPECT_EQ(scan_input(memory_source, "a b"), 0);
    EXPECT_EQ(unread(), "c");

    scan_from("7 %8");
    EXPECT_EQ(scan_input(memory_source, "%d %%%d", &first, &second), 2);
    EXPECT_EQ(second, 8);

    // A mismatch leaves the character unread and keeps what was stored.
    first = second = 0;
    scan_from("3-4");
    EXPECT_EQ(scan_input(memory_source, "%d/%d", &first, &second), 1);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(unread(), "-4");

    // A format that ends while input remains leaves the rest unread.
    scan_from("5 6");
    EXPECT_EQ(scan_input(memory_source, "%d", &first), 1);
    EXPECT_EQ(unread(), " 6");

    // Unknown letters read nothing and consume no pointer; a format cut
    // inside a directive ends the scan.
    scan_from("9");
    EXPECT_EQ(scan_input(memory_source, "%q%U%d%", &first), 1);
    EXPECT_EQ(first, 9);
}

// The information file's five lines as the file engine reads them.
class ScanInputFile : public TempFileTest {};

TEST_F(ScanInputFile, InformationFileFromAStream) {
    write_bytes(
        "  1.157407407407e-05\r\n    -0.2500000000000\r\n            12.00000\r\n"
        "12/25/1993, 08:05:09\r\n01/02/1993, 00:00:00\r\n");
    stream* file = stream_open(path.c_str(), "r");
    ASSERT_NE(file, nullptr);

    double numbers[3] = {};
    for (double& number : numbers) EXPECT_EQ(stream_scan(file, "%20lf", &number), 1);
    EXPECT_NEAR(numbers[0], 1.157407407407e-05, 1.157407407407e-05 * 2.3e-16);
    EXPECT_EQ(numbers[1], -0.25);
    EXPECT_EQ(numbers[2], 12.0);
    std::int16_t fields[2][6] = {};
    for (std::int16_t* time : fields) {
        EXPECT_EQ(stream_scan(file, "%2d/%2d/%4d, %2d:%2d:%2d\n", &time[0], &time[1], &time[2], &time[3],
                              &time[4], &time[5]),
                  6);
    }
    constexpr std::int16_t expected[2][6] = {{12, 25, 1993, 8, 5, 9}, {1, 2, 1993, 0, 0, 0}};
    for (int line = 0; line < 2; ++line) {
        for (int field = 0; field < 6; ++field) EXPECT_EQ(fields[line][field], expected[line][field]);
    }
    // Once the file has ended, a scan meets the end at once, again and again.
    EXPECT_EQ(stream_scan(file, "%20lf", &numbers[0]), -1);
    EXPECT_EQ(stream_scan(file, "%d", &fields[0][0]), -1);
}

// What a scan left: its count, every destination's bytes, the input unread.
struct scan_result {
    std::int16_t stored;
    std::string destinations;
    std::string left;
};

constexpr std::size_t SLOTS = 8;
constexpr std::size_t SLOT_BYTES = 64;

template <typename scanner>
scan_result scan_slots(scanner scan, const char* format) {
    /* doubles, so that every slot is aligned for any destination; a pattern,
       not zeros, so that a store of zero shows */
    double area[SLOTS * SLOT_BYTES / sizeof(double)];
    std::memset(area, 0xA5, sizeof area);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(area);
    void* slot[SLOTS];
    for (std::size_t index = 0; index < SLOTS; ++index) slot[index] = bytes + index * SLOT_BYTES;
    std::int16_t stored = scan(format, slot);
    return scan_result{stored, std::string(reinterpret_cast<const char*>(bytes), sizeof area), unread()};
}

std::int16_t scan_one_at_a_time(const char* format, void* const* slot) {
    return scan_input(memory_source, format, slot[0], slot[1], slot[2], slot[3], slot[4], slot[5], slot[6],
                      slot[7]);
}

std::int16_t scan_lent(const char* format, void* const* slot) {
    return scan_lent_input(&memory_runs, format, slot[0], slot[1], slot[2], slot[3], slot[4], slot[5], slot[6],
                           slot[7]);
}

struct lent_case {
    const char* format;
    const char* text;
};

// Fields that end at a loan's end, begin after it, are pushed back across
// it, and meet the input's end.
constexpr lent_case lent_cases[] = {
    {"%20lf", "  1.157407407407e-05\n    -0.2500000000000\n"},
    {"%2d/%2d/%4d, %2d:%2d:%2d\n", "12/25/1993, 08:05:09\n01/02/1993, 00:00:00\n"},
    {"%2d/%2d/%4d, %2d:%2d:%2d\n", "12/25/1993, 08:05:09"},
    {"%lf%lf %le", " -2.5e+1x 1.e- +e5 7"},
    {"%4lf%3lf", "1e+55-.5"},
    {"%d%x%o %ld", "  -17 0X0x2 78 +"},
    {"%s%3c%[^,],%[abc]", "  word\tabc12,5aabbx"},
    {"%d %%%d a b%d", "7 %8 a    b"},
    {"%d/%d", "3-4"},
    {"%*d %d %c", "1 2 \n"},
    {"%d", " \n\t "},
    {"%lf", ""},
    {"%300lf", "111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"
               "111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"
               "111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"},
};

// Walking the characters the source lends gives what getting them one call
// at a time gives, wherever the loans end.
TEST(ScanInput, LentCharactersScanAsCharactersGotOneAtATime) {
    for (const lent_case& row : lent_cases) {
        const std::size_t size = std::strlen(row.text);
        scan_from(row.text);
        scan_result expected = scan_slots(scan_one_at_a_time, row.format);
        for (std::size_t most = 1; most <= size + 1; ++most) {
            memory_source_state::lend_most = most == size + 1 ? static_cast<std::size_t>(-1) : most;
            scan_from(row.text);
            scan_result got = scan_slots(scan_lent, row.format);
            EXPECT_EQ(got.stored, expected.stored) << row.format << " on " << row.text << ", loans of " << most;
            EXPECT_EQ(got.destinations, expected.destinations)
                << row.format << " on " << row.text << ", loans of " << most;
            EXPECT_EQ(got.left, expected.left) << row.format << " on " << row.text << ", loans of " << most;
        }
    }
    memory_source_state::lend_most = static_cast<std::size_t>(-1);
}

// A stream lends only what it would hand out unchanged: the scans of a file
// with CR, NUL, bytes with the top bit set and a Ctrl-Z, and with a field
// across the end of its buffer, give what the same scans give on the
// characters stream_get returns.
TEST_F(ScanInputFile, StreamScansAsItsCharacters) {
    constexpr char tail[] = "1234567.25e1\r\n 1\r2\0003 \xB1\xB2\r\n12/25/1993, 08:05:09\r\n-\0004\x1A 99";
    std::string bytes = std::string(1018, ' ') + std::string(tail, sizeof tail - 1);
    write_bytes(bytes);
    stream* whole = stream_open(path.c_str(), "r");
    ASSERT_NE(whole, nullptr);
    std::string characters;
    for (int ch = stream_get(whole); ch != -1; ch = stream_get(whole)) characters += static_cast<char>(ch);
    ASSERT_EQ(stream_close(whole), 0);

    constexpr const char* formats[] = {"%20lf", "%lf", "%d", "%2d/%2d/%4d, %2d:%2d:%2d\n", "%d", "%d", "%d"};
    stream* file = stream_open(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    memory_source_start(characters.data(), characters.size());
    for (const char* format : formats) {
        scan_result expected = scan_slots(scan_one_at_a_time, format);
        scan_result got = scan_slots(
            [file](const char* each, void* const* slot) {
                return stream_scan(file, each, slot[0], slot[1], slot[2], slot[3], slot[4], slot[5], slot[6],
                                   slot[7]);
            },
            format);
        EXPECT_EQ(got.stored, expected.stored) << format;
        EXPECT_EQ(got.destinations, expected.destinations) << format;
    }
    std::string rest;
    for (int ch = stream_get(file); ch != -1; ch = stream_get(file)) rest += static_cast<char>(ch);
    EXPECT_EQ(rest, unread());
}

char line_text[64];
char* line_end = line_text;

int line_sink(int ch) {
    *line_end++ = static_cast<char>(ch);
    return ch;
}

std::string written_g13(double value) {
    line_end = line_text;
    std::int16_t count = format_output(line_sink, "%20.13lg", value);
    *line_end = '\0';
    EXPECT_EQ(count, 20) << line_text;
    return line_text;
}

// Random finite doubles written with the information file's format and read
// back with its input format: within 13 significant digits; a value of at
// most 13 significant digits comes back as the same text.
TEST(ScanInput, WrittenNumbersReadBack) {
    std::mt19937_64 random(20260315);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-200, 200);
    std::uniform_int_distribution<long long> digits(1000000000000LL, 9999999999999LL);
    std::uniform_int_distribution<int> scale(-20, 20);
    for (int round = 0; round < 20000; ++round) {
        bool short_value = round % 2 == 1;
        double value = mantissa(random) * std::pow(10.0, exponent(random));
        if (short_value) {
            char decimal[40];
            std::snprintf(decimal, sizeof decimal, "%llde%d", digits(random), scale(random));
            value = std::strtod(decimal, nullptr);
        }
        if (round % 3 == 0) value = -value;

        std::string line = written_g13(value);
        scan_from(line.c_str());
        double back = 0.0;
        ASSERT_EQ(scan_input(memory_source, "%20lf", &back), 1) << line;
        EXPECT_NEAR(back, value, std::fabs(value) * 5e-13) << line;
        if (short_value) {
            EXPECT_EQ(written_g13(back), line) << value;
        }
    }
}

}  // namespace
