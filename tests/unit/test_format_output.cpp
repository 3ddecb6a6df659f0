#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/stream.h"
#include "support/temp_file_test.h"
#include "textio/format_output.h"

namespace {

// A sink into memory that can be told to fail at its n-th character.
std::string sunk;
int fail_at = -1;

int memory_sink(int ch) {
    if (fail_at == 0) return -1;
    if (fail_at > 0) --fail_at;
    sunk += static_cast<char>(ch);
    return ch;
}

struct written {
    std::string text;
    std::int16_t count;
};

template <typename... Arguments>
written format(const char* directive, Arguments... arguments) {
    sunk.clear();
    fail_at = -1;
    std::int16_t count = format_output(memory_sink, directive, arguments...);
    return {sunk, count};
}

struct int_case {
    const char* directive;
    int value;
    const char* text;
};

// 16-bit arguments: the width is a minimum, the "0" fill puts the sign
// first, the fill after a left-justified field is blank, and the precision
// cuts an integer's text.
constexpr int_case int_cases[] = {
    {"%02d", 5, "05"},
    {"%02d", 12, "12"},
    {"%02d", 123, "123"},
    {"%4d", 1993, "1993"},
    {"%4d", 93, "  93"},
    {"%05d", -42, "-0042"},
    {"%5d", -42, "  -42"},
    {"%-5d", -42, "-42  "},
    {"%-05d", -42, "-42  "},
    {"%u", -1, "65535"},
    {"%x", -1, "ffff"},
    {"%o", -1, "177777"},
    {"%d", -32768, "-32768"},
    {"%hd", 77, "77"},
    {"%.2d", 12345, "12"},
    {"%c", 65, "A"},
    {"%5c", 0, "    "},
    {"%-3c", 'z', "z  "},
    {"%+d", 5, "+d"},
    {"%0-5d", 7, "-5d"},
    {"ab%dc", 7, "ab7c"},
};

TEST(FormatOutput, SixteenBitDirectives) {
    for (const int_case& row : int_cases) {
        written out = format(row.directive, row.value);
        EXPECT_EQ(out.text, row.text) << row.directive << " of " << row.value;
        EXPECT_EQ(out.count, static_cast<std::int16_t>(std::strlen(row.text))) << row.directive;
    }
}

TEST(FormatOutput, ThirtyTwoBitDirectives) {
    EXPECT_EQ(format("%lx", std::int32_t{-1}).text, "ffffffff");
    EXPECT_EQ(format("%ld", std::int32_t{-2147483647 - 1}).text, "-2147483648");
    EXPECT_EQ(format("%lu", std::int32_t{-1}).text, "4294967295");
    EXPECT_EQ(format("%lo", std::int32_t{-1}).text, "37777777777");
    EXPECT_EQ(format("%08ld", std::int32_t{-123456}).text, "-0123456");
}

struct text_case {
    const char* directive;
    const char* text;
};

// Directives that take no argument, or a text.
TEST(FormatOutput, TextsAndLiteralConversions) {
    constexpr text_case literal_cases[] = {
        {"%%", "%"}, {"%5%", "    %"}, {"%q", "q"}, {"%-3q|", "q  |"}, {"%lld", "ld"},
        {"100%", "100"}, {"%-0", ""}, {"%5.2l", ""},
    };
    for (const text_case& row : literal_cases) EXPECT_EQ(format(row.directive).text, row.text) << row.directive;

    constexpr text_case text_cases[] = {
        {"%.0s", ""}, {"%4.0s", "    "}, {"%8.3s", "     abc"}, {"%-8.3s|", "abc     |"}, {"%s", "abcdef"},
        {"%2s", "abcdef"},
    };
    for (const text_case& row : text_cases) EXPECT_EQ(format(row.directive, "abcdef").text, row.text) << row.directive;
    // A negative precision through "*" writes none of the text; the fill
    // runs while the width exceeds that negative length.
    EXPECT_EQ(format("%.*s|", -1, "abcdef").text, " |");
    EXPECT_EQ(format("%3.*s|", -2, "abcdef").text, "     |");
}

TEST(FormatOutput, StarTakesWidthAndPrecisionInOrder) {
    EXPECT_EQ(format("%*d", 5, 42).text, "   42");
    EXPECT_EQ(format("%*d|", -3, 42).text, "42|");
    EXPECT_EQ(format("%*.*s|", 6, 2, "abcdef").text, "    ab|");
    EXPECT_EQ(format("%.*f", 2, 3.14159).text, "3.14");
}

struct double_case {
    const char* directive;
    double value;
    const char* text;
};

// e, f and g take a double whatever the size letter, default to a precision
// of 6 and write the whole text.
constexpr double_case double_cases[] = {
    {"%20.13lg", 0.0, "      0.000000000000"},
    {"%20.7lg", -25.0, "           -25.00000"},
    {"%20.13lg", 1.157407407407e-05, "  1.157407407407e-05"},
    {"%20.13lg", -0.25, "    -0.2500000000000"},
    {"%20.7lg", 12.0, "            12.00000"},
    {"%e", 1.0, "1.000000e+00"},
    {"%f", -2.5, "-2.500000"},
    {"%g", 100000.0, "100000"},
    {"%010.2f", -3.5, "-000003.50"},
    /* the rounding term is added in double arithmetic: 2.25 + 0.05 falls just below 2.3 */
    {"%-8.1f|", 2.25, "2.2     |"},
    {"%.25f", 0.5, "0.5000000000000000000000000"},
};

TEST(FormatOutput, DoubleDirectives) {
    for (const double_case& row : double_cases) {
        EXPECT_EQ(format(row.directive, row.value).text, row.text) << row.directive << " of " << row.value;
    }
}

// The information file's own formats, whole records at a time.
TEST(FormatOutput, InformationFileFormats) {
    written numbers = format("%20.13lg\n%20.13lg\n%20.7lg\n", 1.5e-05, -0.25, 12.0);
    EXPECT_EQ(numbers.text, "  1.500000000000e-05\n    -0.2500000000000\n            12.00000\n");
    EXPECT_EQ(numbers.count, 63);
    written time = format("%02d/%02d/%4d, %02d:%02d:%02d\n", 12, 25, 1993, 8, 5, 9);
    EXPECT_EQ(time.text, "12/25/1993, 08:05:09\n");
    EXPECT_EQ(time.count, 21);
}

// A text too long for the 200-character work area is cut, never overrun.
TEST(FormatOutput, LongTextsStayInTheWorkArea) {
    written huge = format("%f", 1e250);
    EXPECT_EQ(huge.text.size(), 199u);
    EXPECT_EQ(huge.text.substr(0, 5), "10000");
    EXPECT_EQ(format("%.300e", 1.0).text.size(), 199u);
    EXPECT_EQ(format("%.*e", -5, 1.0).text, "e+00");
}

// A text is written whole however long it is (a path may be of any length),
// and its length is never taken for a negative one.
TEST(FormatOutput, LongTextsAreWrittenWhole) {
    for (std::size_t size : {12000u, 32767u, 32768u, 40000u, 70000u}) {
        std::string text(size, 'p');
        sunk.clear();
        fail_at = -1;
        format_output(memory_sink, "'%s'", text.c_str());
        EXPECT_EQ(sunk, "'" + text + "'") << size;
        sunk.clear();
        format_output(memory_sink, "%5.3s|%-4s|", text.c_str(), text.c_str());
        EXPECT_EQ(sunk, "  ppp|" + text + "|") << size;
    }
}

TEST(FormatOutput, SinkFailureEndsTheCall) {
    for (int at : {0, 1, 2, 5}) {
        sunk.clear();
        fail_at = at;
        EXPECT_EQ(format_output(memory_sink, "ab%5dcd", 7), -1) << at;
        EXPECT_EQ(sunk.size(), static_cast<std::size_t>(at));
    }
    fail_at = 3;
    sunk.clear();
    EXPECT_EQ(format_output(memory_sink, "%05d", -42), -1);
    EXPECT_EQ(sunk, "-00");
    fail_at = -1;
}

// A byte of 255 is a character, not a failure.
TEST(FormatOutput, ByteTwoFiftyFiveIsWritten) {
    written out = format("%c%s", 255, "\xff");
    EXPECT_EQ(out.text, "\xff\xff");
    EXPECT_EQ(out.count, 2);
}

// stream_print reaches the stream through the text-mode output: a newline
// goes out as CR LF.
class FormatOutputFile : public TempFileTest {};

TEST_F(FormatOutputFile, StreamPrintWritesTheStream) {
    stream* file = stream_open(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(stream_print(file, "Unrecognized option, '%s'\n", "-x"), 26);
    EXPECT_EQ(stream_print(file, "%s\n", "USAGE:"), 7);
    ASSERT_EQ(stream_flush(file), 0);
    EXPECT_EQ(read_bytes(), "Unrecognized option, '-x'\r\nUSAGE:\r\n");
}

}  // namespace
