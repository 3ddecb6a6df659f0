// The board's temperature chosen among the sensors of a small sysfs tree
// made for each case: which sensor wins, a broken one passed over, and the
// rounding to tenths of a degree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "machine/host/host_board_temperature.h"
#include "machine/machine_ops.h"

namespace {

// Gives each test a directory of its own under /tmp, which the tests fill with files laid out like
// sysfs and the lookup reads as its root. The chip and zone helpers write through file, which
// replaces a file's contents, so a test can change one label or reading between two calls of read
// while the rest of the tree stands. The root member is set before each test and its tree removed
// after it.
class SysTree : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, so this must be a writable array, copied to root only
        // afterwards.
        char pattern[] = "/tmp/skewadj-sys-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Creates missing parent folders first. A failed open ends this helper alone; the calling test
    // runs on.
    void file(const std::string& relative, const std::string& contents) {
        std::string path = root + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs(contents.c_str(), out);
        std::fclose(out);
    }
    // A hwmon chip: its name, and for each input its label ("" for none)
    // and its reading as the kernel writes it.
    void chip(int number, const char* name, std::initializer_list<std::pair<const char*, const char*>> inputs) {
        std::string folder = "class/hwmon/hwmon" + std::to_string(number) + "/";
        file(folder + "name", std::string(name) + "\n");
        // Inputs count from 1 in list order, so the second pair becomes temp2. Nothing is deleted:
        // an empty label leaves an earlier label file in place.
        int input = 1;
        for (const auto& [label, reading] : inputs) {
            std::string stem = folder + "temp" + std::to_string(input++);
            if (label[0] != '\0') file(stem + "_label", std::string(label) + "\n");
            file(stem + "_input", std::string(reading) + "\n");
        }
    }
    void zone(int number, const char* type, const char* reading) {
        std::string folder = "class/thermal/thermal_zone" + std::to_string(number) + "/";
        file(folder + "type", std::string(type) + "\n");
        file(folder + "temp", std::string(reading) + "\n");
    }
    int read(std::int16_t* tenths) { return host_board_temperature_under(root.c_str(), tenths); }

    std::string root;
};

TEST_F(SysTree, BoardLabelBeatsAcpiZoneBeatsCpuPackage) {
    chip(0, "coretemp", {{"Package id 0", "61000"}, {"Core 0", "59000"}});
    chip(2, "nct6775", {{"CPUTIN", "45000"}, {"SYSTIN", "31500"}});
    zone(0, "x86_pkg_temp", "61000");
    zone(1, "acpitz", "27800");
    std::int16_t tenths = 0;
    ASSERT_EQ(read(&tenths), MACHINE_OK);
    EXPECT_EQ(tenths, 315);

    // temp2 is the SYSTIN input; its 31500 stays, so only the label takes it out of the choice.
    file("class/hwmon/hwmon2/temp2_label", "AUXTIN0\n");
    ASSERT_EQ(read(&tenths), MACHINE_OK);
    EXPECT_EQ(tenths, 278) << "without a board label the ACPI zone";

    file("class/thermal/thermal_zone1/type", "iwlwifi_1\n");
    ASSERT_EQ(read(&tenths), MACHINE_OK);
    EXPECT_EQ(tenths, 610) << "without either, the CPU package";
}

TEST_F(SysTree, BrokenSensorPassedOverForTheNext) {
    struct row {
        const char* reading;
        bool taken;
    };
    constexpr row rows[] = {
        {"-273200", false}, {"255000", false}, {"", false},      {"N/A", false},
        {"41x", false},     {"99999999", false}, {"-40000", true}, {"125000", true},
    };
    // The fallback reads as 200 tenths, which no row's reading would give, so any other result
    // shows that the Ambient input was taken.
    zone(0, "acpitz", "20000");
    for (const row& each : rows) {
        chip(0, "dell_smm", {{"Ambient", each.reading}});
        std::int16_t tenths = 0;
        ASSERT_EQ(read(&tenths), MACHINE_OK) << each.reading;
        EXPECT_EQ(tenths != 200, each.taken) << each.reading;
    }
}

TEST_F(SysTree, TenthsRoundedHalfAwayFromZero) {
    // 41550 is 415.5 tenths and goes to 416; -3050 is -30.5 and goes to -31.
    constexpr std::pair<const char*, std::int16_t> rows[] = {
        {"41549", 415}, {"41550", 416}, {"-3049", -30}, {"-3050", -31}, {"0", 0}, {"-49", 0}, {"27800", 278},
    };
    for (const auto& [reading, tenths_wanted] : rows) {
        zone(0, "acpitz", reading);
        // Starts at a value no row expects, so an output left unwritten cannot pass for 0.
        std::int16_t tenths = 1;
        ASSERT_EQ(read(&tenths), MACHINE_OK) << reading;
        EXPECT_EQ(tenths, tenths_wanted) << reading;
    }
}

TEST_F(SysTree, NoSensorOfTheBoardIsUnavailable) {
    std::int16_t tenths = 7;
    EXPECT_EQ(read(&tenths), MACHINE_UNAVAILABLE) << "no hwmon, no thermal folder";
    chip(0, "nvme", {{"Composite", "38850"}});
    chip(1, "amdgpu", {{"edge", "50000"}});
    zone(0, "iwlwifi_1", "40000");
    // The type qualifies here; the reading alone rules this zone out.
    zone(3, "acpitz", "-273200");
    EXPECT_EQ(read(&tenths), MACHINE_UNAVAILABLE) << "a drive, a GPU, a radio and a broken zone";
    // A failed lookup leaves the caller's value untouched.
    EXPECT_EQ(tenths, 7);
}

}  // namespace
