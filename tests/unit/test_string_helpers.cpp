/*
 * Checks small text and memory helpers against fixed tables, with rows for edges such as empty
 * texts, bytes above 127 and numbers past 16 bits. Results are compared exactly, and a failing row
 * prints its texts, which tells it from the others in its loop. The copy test has no table and
 * looks at single fields instead.
 */
#include <gtest/gtest.h>

#include "runtime/same_text.h"
#include "textio/compare_nocase.h"
#include "textio/copy_bytes.h"
#include "textio/decimal_to_int16.h"
#include "timecal/time_record.h"

namespace {

struct compare_row {
    const char* a;
    const char* b;
    std::int16_t expected;
};

TEST(CompareNocase, FoldsOnlyAsciiLettersAndWatchesTheFirstTextForItsEnd) {
    constexpr compare_row rows[] = {
        {"-F", "-f", 0},
        {"-fx", "-f", 1},
        {"-", "-f", -1},
        {"", "", 0},
        {"a", "B", -1},
        {"_", "a", 1},       // 95 sorts above 'A' (65)
        {"\x80", "z", 1},    // bytes from 128 up sort last and do not fold
        {"\xe9", "\xc9", 1}, // no folding outside a-z
        {"+H", "+h", 0},
    };
    for (const compare_row& row : rows) {
        EXPECT_EQ(compare_nocase(row.a, row.b), row.expected) << row.a << " vs " << row.b;
    }
}

TEST(SameText, EveryByteAndTheLengthCount) {
    struct row {
        const char* left;
        const char* right;
        bool same;
    };
    constexpr row rows[] = {
        {"", "", true},          {"r+", "r+", true}, {"r", "r+", false},
        {"r+", "r", false},      {"R", "r", false},  {"boot-1", "boot-2", false},
        {"\x80", "\x80", true},
    };
    for (const row& each : rows) EXPECT_EQ(same_text(each.left, each.right), each.same) << each.left << "|" << each.right;
}

TEST(CopyBytes, CopiesTheLengthGivenAndNothingMore) {
    time_record source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The guard lies directly behind the record, so a copy running even one byte past
    // sizeof(time_record) would change its 0xA5.
    struct {
        time_record record;
        unsigned char guard;
    } destination = {{}, 0xA5};
    // A length of 0 must leave the zeroed destination as it is.
    copy_bytes(0, &source, &destination.record);
    EXPECT_EQ(destination.record.tm_sec, 0);
    copy_bytes(static_cast<std::int16_t>(sizeof(time_record)), &source, &destination.record);
    EXPECT_EQ(destination.record.tm_hsec, 10);
    EXPECT_EQ(destination.record.tm_sec, 1);
    EXPECT_EQ(destination.guard, 0xA5);
}

TEST(DecimalToInt16, TakesOneSignAndWrapsIn16Bits) {
    struct row {
        const char* text;
        std::int16_t value;
    };
    // Values wrap modulo 65536: 40000 - 65536 = -25536. In "--5" the second sign is no digit, so
    // reading ends at 0.
    constexpr row rows[] = {
        {" \t-25", -25}, {"+12", 12}, {"12abc", 12}, {"32768", -32768},
        {"40000", -25536}, {"65536", 0}, {"--5", 0}, {"", 0},
    };
    for (const row& each : rows) EXPECT_EQ(decimal_to_int16(each.text), each.value) << each.text;
}

}  // namespace
