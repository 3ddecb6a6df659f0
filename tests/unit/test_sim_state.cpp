// The simulated PC's model: its calendar, its drifting clocks and its state file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/clock_requests.h"
#include "machine/sim/sim_calendar.h"
#include "machine/sim/sim_crc32.h"
#include "machine/sim/sim_power.h"
#include "machine/sim/sim_state.h"
#include "machine/sim/sim_state_file.h"
#include "machine/sim/sim_state_slots.h"
#include "machine/sim/sim_state_text.h"
#include "timecal/calendar.h"

namespace {

// Walks day by day from day 0, 1 January of year 1, to the last day of SIM_LAST_YEAR. The expected
// date is stepped forward by the test itself, so both conversions are held against a running count
// and not merely against each other; only the month lengths come from the sim calendar.
TEST(SimCalendar, DaysAndDatesAreInverse) {
    std::int64_t last = sim_days_from_date(SIM_LAST_YEAR, 12, 31);
    std::int64_t expected_year = 1;
    int expected_month = 1;
    int expected_day = 1;
    for (std::int64_t days = 0; days <= last; ++days) {
        std::int64_t year = 0;
        int month = 0;
        int day = 0;
        sim_date_from_days(days, &year, &month, &day);
        ASSERT_EQ(year, expected_year) << days;
        ASSERT_EQ(month, expected_month) << days;
        ASSERT_EQ(day, expected_day) << days;
        ASSERT_EQ(sim_days_from_date(year, month, day), days);
        if (++expected_day > sim_month_length(expected_year, expected_month)) {
            expected_day = 1;
            if (++expected_month > 12) {
                expected_month = 1;
                ++expected_year;
            }
        }
    }
}

TEST(SimCalendar, AgreesWithTheClockCalendarFrom1901) {
    // From 1901 on skewadj's day numbers count every year divisible by 4 as the
    // sim does; they give 1900 only 365 days, so 1 January 1901 is day 365.
    std::int64_t origin = sim_days_from_date(1901, 1, 1) - 365;
    // The first day compared gives days - origin = 365, the next 366, and so on without a gap
    // through 2199. The range takes in 2100, which both calendars must treat as a leap year.
    for (std::int64_t days = sim_days_from_date(1901, 1, 1); days <= sim_days_from_date(2199, 12, 31); ++days) {
        std::int64_t year = 0;
        int month = 0;
        int day = 0;
        sim_date_from_days(days, &year, &month, &day);
        time_record record = {};
        make_tm(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month), static_cast<std::int16_t>(day), 0,
                0, 0, &record);
        ASSERT_EQ(day_number(&record), days - origin) << year << "-" << month << "-" << day;
    }
}

TEST(SimCalendar, TimeText) {
    std::int64_t ms = 0;
    // 2100 is divisible by 4, so it has a 29 February in this calendar. The fraction .5 is read as
    // tenths, 500 ms, and half a second more carries through every field into 1 March.
    ASSERT_TRUE(sim_parse_time("2100-02-29 23:59:59.5", &ms));
    EXPECT_EQ(sim_time_text(ms), "2100-02-29 23:59:59.500");
    EXPECT_EQ(sim_time_text(ms + 500), "2100-03-01 00:00:00.000");
    ASSERT_TRUE(sim_parse_time("0001-01-01 00:00:00", &ms));
    EXPECT_EQ(ms, 0);
    // In order: 29 February in a year not divisible by 4, 31 April, month 0, minute 60, a point
    // with no digits after it, a T as separator, year 0, a trailing space, and a year of two
    // digits.
    constexpr const char* refused[] = {"2101-02-29 00:00:00", "2026-04-31 00:00:00", "2026-00-01 00:00:00",
                                       "2026-01-01 00:60:00", "2026-01-01 00:00:00.", "2026-01-01T00:00:00",
                                       "0000-01-01 00:00:00", "2026-01-01 00:00:00 ", "26-01-01 00:00:00"};
    for (const char* text : refused) EXPECT_FALSE(sim_parse_time(text, &ms)) << text;
}

TEST(SimClock, DriftIsExactFromItsAnchor) {
    // The fields are the reading at the anchor in ms and ns, the true time of the anchor, the
    // drift, and whether the clock is stopped. The drift counts millionths of a ppm, so 23000000
    // gains 23 ns in each true millisecond.
    sim_clock clock = {1000, 0, 0, 23000000, false};  /* 23 ppm */
    // A year of true time: 725.328 s gained, to the nanosecond.
    std::int64_t year_ms = 365LL * SIM_MS_PER_DAY;
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    sim_clock_read(&clock, year_ms, &ms, &ns);
    // 365 days are 31536000000 ms; at 23 ns each the gain is 725328000000 ns, which is 725328 ms
    // with no nanoseconds left over.
    EXPECT_EQ(ms, 1000 + year_ms + 725328);
    EXPECT_EQ(ns, 0);
    // 1 ms of true time gains 23 ns; they make a millisecond only after 43479 ms.
    sim_clock_read(&clock, 1, &ms, &ns);
    EXPECT_EQ(ms, 1001);
    EXPECT_EQ(ns, 23);
    // 43478 * 23 = 999994 ns, still short of a millisecond; one true millisecond later the gain is
    // 1000017 ns and the reading carries.
    EXPECT_EQ(sim_clock_ms(&clock, 43478), 1000 + 43478);
    EXPECT_EQ(sim_clock_ms(&clock, 43479), 1000 + 43479 + 1);
    // Moving the anchor keeps the reading; a clock that loses rounds down.
    sim_clock_reanchor(&clock, 1);
    // The anchor has to take over the 23 ns as well as the milliseconds. If it dropped them, each
    // move of the anchor would lose part of the drift.
    sim_clock_read(&clock, 1, &ms, &ns);
    EXPECT_EQ(ms, 1001);
    EXPECT_EQ(ns, 23);
    sim_clock slow = {0, 0, 0, -500000000, false};  /* -500 ppm */
    // The clock loses 500 ns in the one true millisecond, so it stands at 999500 ns and has not
    // reached 1 ms.
    sim_clock_read(&slow, 1, &ms, &ns);
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(ns, 999500);
    // A stopped clock gives its anchor's reading however much true time has passed.
    slow.stopped = true;
    EXPECT_EQ(sim_clock_ms(&slow, 1000000), 0);
}

// Spans of years with drifts that do not divide the millisecond, true times
// before the anchor, and readings past 64 bits, the same on 32-bit targets.
TEST(SimClock, ExactOverLongSpansAndBeforeItsAnchor) {
    std::int64_t ms = 0;
    std::int32_t ns = 0;
    sim_clock odd = {0, 0, 0, 1234567, false};  /* 1.234567 ppm over 23 days */
    sim_clock_read(&odd, 2000000123, &ms, &ns);
    EXPECT_EQ(ms, 2000000123 + 2469);
    EXPECT_EQ(ns, 134151);
    sim_clock gains = {5000000, 0, 3000000, 23000000, false};  /* 1500 s before the anchor */
    sim_clock_read(&gains, 1500000, &ms, &ns);
    EXPECT_EQ(ms, 5000000 - 1500000 - 35);
    EXPECT_EQ(ns, 500000);
    sim_clock fastest = {0, 0, 0, SIM_DRIFT_MAX_UPPM, false};  /* twice the true rate */
    EXPECT_EQ(sim_clock_ms(&fastest, 3000000000007), 6000000000014);
    EXPECT_FALSE(sim_clock_within_calendar(&fastest, INT64_MAX / 2 + 1));
    EXPECT_FALSE(sim_clock_within_calendar(&fastest, INT64_MIN + 1));
}

sim_state sample_state() {
    sim_state state = {};
    state.true_ms = 63910454709300;
    state.rtc = {63910454711450, 123, 63910454709300, 23000000, true};
    state.dos = {63910454711950, 999999, 63910454709000, -11500000, false};
    state.fail = SIM_FAIL_DOS_SET;
    state.boot_number = 3;
    state.boot_true_ms = 63910454000000;
    sim_log_entry reads = {BIOS_TIME_INTERRUPT, READ_RTC_TIME, 0x2359, 0x3000, false, 1};
    for (int repeat = 0; repeat < 412; ++repeat) sim_log_append(&state, &reads);
    sim_log_entry refused = {DOS_INTERRUPT, SET_DOS_TIME, 0x0000, 0x1032, true, 1};
    sim_log_append(&state, &refused);
    return state;
}

TEST(SimState, TextRoundTrips) {
    sim_state state = sample_state();
    std::string text = sim_state_text(&state);
    // The whole text is spelled out, because a round trip alone would still pass if the writer and
    // the parser changed together.
    EXPECT_EQ(text,
              "skewadj-sim state 2\n"
              "true 63910454709300\n"
              "rtc 63910454711450 123 63910454709300 23000000 stopped\n"
              "dos 63910454711950 999999 63910454709000 -11500000\n"
              "fail dos-set\n"
              "boot 3 63910454000000\n"
              "log\n"
              "1A 02 CX=2359 DX=3000 *412\n"
              "21 2D CX=0000 DX=1032 FAILED\n"
              "end\n");
    sim_state parsed = {};
    std::string reason;
    ASSERT_TRUE(sim_state_parse(text, &parsed, &reason)) << reason;
    EXPECT_EQ(sim_state_text(&parsed), text);
}

// A state written before the boot line reads as the first boot, begun at
// the calendar's start, and is written back in the present version.
TEST(SimState, FirstVersionStillLoads) {
    sim_state sample = sample_state();
    std::string text = sim_state_text(&sample);
    std::string first = text;
    // The older text is made from the present one by changing the header and cutting out the boot
    // line, so the remaining lines are the same in both versions.
    first.replace(0, std::string("skewadj-sim state 2").size(), "skewadj-sim state 1");
    first.erase(first.find("boot 3 63910454000000\n"), std::string("boot 3 63910454000000\n").size());
    sim_state parsed = {};
    std::string reason;
    ASSERT_TRUE(sim_state_parse(first, &parsed, &reason)) << reason;
    EXPECT_EQ(parsed.boot_number, 1);
    EXPECT_EQ(parsed.boot_true_ms, 0);
    EXPECT_EQ(parsed.true_ms, sample.true_ms);
    EXPECT_EQ(parsed.log.size(), sample.log.size());
}

TEST(SimState, ClocksAtTheCalendarsEndsAreTaken) {
    sim_state state = {};
    state.true_ms = SIM_LAST_MS;
    // The last instant the calendar holds, down to the nanosecond, while the other clock is
    // stopped at the first. Both ends must be accepted.
    state.rtc = {SIM_LAST_MS, 999999, SIM_LAST_MS, 0, false};
    state.dos = {0, 0, SIM_LAST_MS, 0, true};
    sim_state parsed = {};
    std::string reason;
    EXPECT_TRUE(sim_state_parse(sim_state_text(&state), &parsed, &reason)) << reason;
    EXPECT_EQ(sim_time_text(SIM_LAST_MS), "9999-12-31 23:59:59.999");
    // With no drift the running clock moves on with true time, so one more millisecond takes it
    // past the end.
    EXPECT_FALSE(sim_state_within_calendar(&state, SIM_LAST_MS + 1));
}

TEST(SimState, DamagedFilesNameTheirLine) {
    sim_state sample = sample_state();
    std::string good = sim_state_text(&sample);
    struct damage {
        const char* from;
        const char* to;
        const char* reason;
    };
    // Lines count from 1: header, true, rtc, dos, fail, boot, log, the two entries as 8 and 9, and
    // end as 10. With the boot line cut out, the log line stands sixth and is refused there. The
    // boot time 63910454709301 is one millisecond after the true time.
    constexpr damage rows[] = {
        {"skewadj-sim state 2", "skewadj-sim state 10", "state file of unknown version '10'"},
        {"skewadj-sim state 2", "skewadj state 2", "not a simulated PC's state file"},
        {"boot 3 ", "boot 0 ", "state file is damaged (line 6)"},
        {"boot 3 63910454000000", "boot 3 63910454709301", "state file is damaged (line 6)"},
        {"boot 3 63910454000000\n", "", "state file is damaged (line 6)"},
        {"true 6391", "true +6391", "state file is damaged (line 2)"},
        {" stopped", " halted", "state file is damaged (line 3)"},
        {" 123 ", " 1000000 ", "state file is damaged (line 3)"},
        {"-11500000", "-1000000000000", "state file is damaged (line 4)"},
        // Times no register can hold: 10000-01-01, the year 0, and a clock
        // twice as fast since long before the year 1, beyond any 64-bit sum.
        {"true 63910454709300", "true 315544377600000", "state file is damaged (line 2)"},
        {"true 63910454709300", "true -1", "state file is damaged (line 2)"},
        {"rtc 63910454711450", "rtc 315544377600000", "state file is damaged (line 3)"},
        {" 123 63910454709300 23000000 stopped", " 123 -999999999999999999 1000000000000 running",
         "state file is damaged (line 3)"},
        {"dos 63910454711950", "dos -1000", "state file is damaged (line 4)"},
        {"fail dos-set", "fail disk", "state file is damaged (line 5)"},
        {"log\n", "logs\n", "state file is damaged (line 7)"},
        {"*412", "*1", "state file is damaged (line 8)"},
        {"CX=2359", "CX=23G9", "state file is damaged (line 8)"},
        {"DX=1032 FAILED", "DX=1032 FAILED FAILED", "state file is damaged (line 9)"},
        {"end\n", "end\nmore\n", "state file is damaged (line 10)"},
        {"end\n", "end", "state file is damaged (line 10)"},
        {"end\n", "", "state file is damaged (line 10)"},
    };
    for (const damage& row : rows) {
        std::string text = good;
        // Only the first match is replaced, so each pattern must be found first on the line meant.
        // A pattern that is absent makes find return npos, and replace then throws
        // std::out_of_range.
        text.replace(text.find(row.from), std::string(row.from).size(), row.to);
        sim_state parsed = {};
        std::string reason;
        EXPECT_FALSE(sim_state_parse(text, &parsed, &reason)) << row.to;
        EXPECT_EQ(reason, row.reason) << row.to;
    }
    sim_state parsed = {};
    std::string reason;
    EXPECT_FALSE(sim_state_parse("", &parsed, &reason));
    EXPECT_EQ(reason, "not a simulated PC's state file");
}

// Every power state the commands reach is one its body reads back as; the
// invariants the power line carries are checked when it is read.
TEST(SimState, PowerStatesReadBackAndBrokenOnesAreDamaged) {
    sim_state state = sample_state();
    state.rtc.stopped = false;
    state.has_temperature = true;
    state.temperature_dc = -35;
    const sim_power_command commands[] = {SIM_POWER_SLEEP, SIM_POWER_WAKE, SIM_POWER_SWITCH_OFF,
                                          SIM_POWER_SWITCH_ON, SIM_POWER_SLEEP, SIM_POWER_SWITCH_OFF};
    std::string asleep_body;
    for (sim_power_command command : commands) {
        state.true_ms += 3600000;
        const char* refusal = "";
        ASSERT_TRUE(sim_power_change(&state, command, &refusal)) << refusal;
        if (command == SIM_POWER_WAKE) sim_power_set_off_drift(&state, -7000000);
        std::string body = sim_state_body_text(&state);
        if (command == SIM_POWER_SLEEP && asleep_body.empty()) asleep_body = body;
        sim_state parsed = {};
        std::string reason;
        ASSERT_TRUE(sim_state_parse_body(body, SIM_BODY_POWERED, &parsed, &reason)) << reason << "\n" << body;
        EXPECT_EQ(sim_state_body_text(&parsed), body);
        EXPECT_EQ(parsed.dos.stopped, state.power != SIM_POWER_ON);
    }
    EXPECT_NE(asleep_body.find("\npower asleep 63910458309300 0 23000000 same\ntemperature -35\nlog\n"),
              std::string::npos)
        << asleep_body;
    struct damage {
        const char* to;
        const char* reason;
    };
    // The power line is line 6 of the body.
    constexpr damage rows[] = {
        {"power dozing 63910458309300 0 23000000 same", "state file is damaged (line 6)"},
        {"power asleep - 0 23000000 same", "state file is damaged (line 6)"},
        {"power asleep 63910458309300 0 - same", "state file is damaged (line 6)"},
        {"power on 63910458309300 0 23000000 same", "state file is damaged (line 6)"},
        /* gone to sleep before its boot began, or after the true time */
        {"power asleep 63910453999999 0 23000000 same", "state file is damaged (line 6)"},
        {"power asleep 63910458309301 0 23000000 same", "state file is damaged (line 6)"},
        /* asleep longer than the boot had lasted */
        {"power asleep 63910458309300 4309301 23000000 same", "state file is damaged (line 6)"},
        /* the RTC not at the drift its power state gives */
        {"power asleep 63910458309300 0 23000000 -7000000", "state file is damaged (line 6)"},
        {"power asleep 63910458309300 0 23000000 same 1", "state file is damaged (line 6)"},
    };
    for (const damage& row : rows) {
        std::string body = asleep_body;
        std::size_t from = body.find("power asleep");
        body.replace(from, body.find('\n', from) - from, row.to);
        sim_state parsed = {};
        std::string reason;
        EXPECT_FALSE(sim_state_parse_body(body, SIM_BODY_POWERED, &parsed, &reason)) << row.to;
        EXPECT_EQ(reason, row.reason) << row.to;
    }
    // Version 3's bodies have no power or temperature line.
    sim_state parsed = {};
    std::string reason;
    EXPECT_FALSE(sim_state_parse_body(asleep_body, SIM_BODY_BOOTED, &parsed, &reason));
}

// The first argument is the checksum of the bytes before, 0 at the start. The slot check further
// down relies on this to run over two separate strings.
TEST(SimCrc32, IsTheIeeeCheck) {
    EXPECT_EQ(sim_crc32(0, "123456789", 9), 0xCBF43926U);
    // In pieces as at once.
    EXPECT_EQ(sim_crc32(sim_crc32(0, "1234", 4), "56789", 5), 0xCBF43926U);
}

// The image of a file after bytes were written at offset.
std::string written_over(const std::string& image, const std::string& bytes, std::int64_t offset) {
    std::string result = image;
    std::size_t at = static_cast<std::size_t>(offset);
    // A write past the end leaves NUL bytes in the gap: 4 bytes written at 12 over an image of 10
    // give 16 bytes, with NULs at 10 and 11.
    if (result.size() < at + bytes.size()) result.resize(at + bytes.size(), '\0');
    result.replace(at, bytes.size(), bytes);
    return result;
}

// The body text of the state that a file image yields, for comparing with the states saved. A
// refusal comes back as text beginning with "refused: ", which equals no body, so it fails the
// comparison and shows its reason in the message.
std::string body_of(const std::string& image) {
    sim_state state = {};
    sim_slot_place place = {};
    std::string reason;
    if (!sim_slots_parse(image, &state, &place, &reason)) return "refused: " + reason;
    return sim_state_body_text(&state);
}

// A run's saves: each setting and the end, the true time on and the log
// longer each time.
std::vector<sim_state> run_states() {
    std::vector<sim_state> states;
    sim_state state = sample_state();
    states.push_back(state);
    const sim_log_entry steps[] = {{BIOS_TIME_INTERRUPT, SET_RTC_TIME, 0x1001, 0x2800, false, 1},
                                   {DOS_INTERRUPT, SET_DOS_TIME, 0x0A01, 0x1C32, false, 1},
                                   {BIOS_TIME_INTERRUPT, READ_RTC_TIME, 0x1001, 0x2800, false, 998}};
    for (const sim_log_entry& step : steps) {
        state.true_ms += step.count;
        sim_log_append(&state, &step);
        states.push_back(state);
    }
    return states;
}

// A crash in the middle of a save leaves a slot partly written: its first
// bytes or, as pages reach the disk in any order, its last ones. At every
// length the file gives the state before the save or the one after, and the
// one after once the slot is whole. A save that failed and had its slot's
// line overwritten gives the state before.
TEST(SimStateSlots, TornSaveLeavesTheOldOrTheNewState) {
    std::vector<sim_state> states = run_states();
    sim_slot_place place = {};
    std::string image = sim_slots_new_file(&states[0], 1, &place);
    ASSERT_EQ(body_of(image), sim_state_body_text(&states[0]));
    for (std::size_t save = 1; save < states.size(); ++save) {
        std::string before = sim_state_body_text(&states[save - 1]);
        std::string after = sim_state_body_text(&states[save]);
        std::string bytes;
        std::int64_t offset = 0;
        ASSERT_TRUE(sim_slots_next(&states[save], &place, static_cast<std::int64_t>(image.size()), &bytes, &offset));
        for (std::size_t length = 0; length <= bytes.size(); ++length) {
            std::string head = body_of(written_over(image, bytes.substr(0, length), offset));
            if (length == bytes.size()) {
                ASSERT_EQ(head, after) << "save " << save;
            } else {
                ASSERT_TRUE(head == before || head == after) << "save " << save << ", first " << length << ": " << head;
            }
            std::int64_t from = offset + static_cast<std::int64_t>(length);
            std::string tail = body_of(written_over(image, bytes.substr(length), from));
            ASSERT_TRUE(tail == before || tail == after) << "save " << save << ", from " << length << ": " << tail;
        }
        std::string blank(bytes.find('\n') + 1, ' ');
        EXPECT_EQ(body_of(written_over(written_over(image, bytes, offset), blank, offset)), before) << "save " << save;
        image = written_over(image, bytes, offset);
        place.newest = 1 - place.newest;
        ++place.sequence;
    }
    // Slot 1 was padded to its share: the file's length is set.
    std::size_t header_size = std::string("skewadj-sim state 4\nslots 4096\n").size();
    EXPECT_EQ(image.size(), 2 * static_cast<std::size_t>(place.slot_size) - header_size);
}

// A state that outgrows its slot is not saved in place; a new file has
// room in each slot for twice the state. A file of an older version is
// never written in place.
TEST(SimStateSlots, GrowthAndOlderVersionsTakeANewFile) {
    sim_state state = sample_state();
    sim_slot_place place = {};
    std::string image = sim_slots_new_file(&state, 7, &place);
    EXPECT_EQ(place.slot_size, 4096);
    EXPECT_EQ(place.sequence, 7);
    std::string bytes;
    std::int64_t offset = 0;
    for (std::uint16_t dx = 0; sim_slots_next(&state, &place, static_cast<std::int64_t>(image.size()), &bytes, &offset);
         ++dx) {
        sim_log_entry read = {BIOS_TIME_INTERRUPT, READ_RTC_TIME, 0x1234, dx, false, 1};
        sim_log_append(&state, &read);
    }
    EXPECT_GT(sim_state_body_text(&state).size(), 4000U);
    std::string grown = sim_slots_new_file(&state, 8, &place);
    EXPECT_EQ(place.slot_size, 8192);
    EXPECT_EQ(body_of(grown), sim_state_body_text(&state));
    std::string reason;
    sim_state parsed = {};
    ASSERT_TRUE(sim_slots_parse(sim_state_text(&state), &parsed, &place, &reason)) << reason;
    EXPECT_FALSE(place.slotted);
    EXPECT_EQ(place.sequence, 0);
    EXPECT_FALSE(sim_slots_next(&state, &place, 0, &bytes, &offset));
}

TEST(SimStateSlots, FilesWithoutAWholeSlotAreDamaged) {
    sim_state state = sample_state();
    sim_slot_place place = {};
    std::string good = sim_slots_new_file(&state, 5, &place);
    std::string bytes;
    std::int64_t offset = 0;
    // Called for slot 1's offset and for the length of a slot line; nothing is saved.
    ASSERT_TRUE(sim_slots_next(&state, &place, static_cast<std::int64_t>(good.size()), &bytes, &offset));
    std::string line = bytes.substr(0, bytes.find('\n') + 1);
    // Slot 1 with slot 0's sequence, and a slot whose check holds over a body that is no state.
    std::string twin = written_over(good, good.substr(good.find("slot 5 ")), offset);
    std::string body = "true 1\n";
    // The line reads "slot 9 7" before its check, as the body has 7 bytes. Sequence 9 is above
    // slot 0's 5, so slot 1 counts as the newest; its failure is reported, and the older slot is
    // not used in its place.
    std::string unchecked = "slot 9 " + std::to_string(body.size());
    char check[16];
    // The check covers the slot line up to the check itself, then the body.
    std::uint32_t sum = sim_crc32(sim_crc32(0, unchecked.data(), unchecked.size()), body.data(), body.size());
    static_cast<void>(std::snprintf(check, sizeof check, " %08X\n", sum));
    std::string not_a_state = written_over(good, unchecked + check + body, offset);
    struct damage {
        std::string image;
        const char* reason;
    };
    // A new file has only slot 0 filled, so blanking that slot's line or cutting off the file's
    // last byte leaves no slot to load.
    const damage rows[] = {
        {written_over(good, std::string(line.size(), ' '), static_cast<std::int64_t>(good.find("slot 5 "))),
         "state file is damaged (no whole slot)"},
        {good.substr(0, good.size() - 1), "state file is damaged (no whole slot)"},
        {written_over(good, "slots 4097", good.find("slots 4096")), "state file is damaged (line 2)"},
        {written_over(good, "slots 0000", good.find("slots 4096")), "state file is damaged (line 2)"},
        {twin, "state file is damaged (two slots of save 5)"},
        {not_a_state, "state file is damaged (slot 1)"},
        {"skewadj-sim state 3\n", "state file is damaged (line 2)"},
    };
    for (const damage& row : rows) {
        sim_state parsed = {};
        std::string reason;
        EXPECT_FALSE(sim_slots_parse(row.image, &parsed, &place, &reason)) << row.reason;
        EXPECT_EQ(reason, row.reason);
    }
}

}  // namespace
