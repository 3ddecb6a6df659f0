// Argument lists that select an operation; the ones that end the run are
// checked through the executable (tests/e2e/test_command_line.sh).
#include <gtest/gtest.h>

#include <cstring>

#include "cli/command_line.h"

namespace {

struct parse_row {
    const char* arguments[4];
    std::int16_t op_code;
    std::int16_t manual_seconds;
    const char* inf_file;
};

constexpr parse_row rows[] = {
    {{}, OP_ADJUST, 0, "skewadj.inf"},
    {{"-F", "x"}, OP_ADJUST, 0, "x"},
    {{"-f", "x", "12"}, OP_ADJUST, 12, "x"},
    {{"-f", "-i"}, OP_ADJUST, 0, "-i"},
    {{"-f", "x", "-R"}, OP_RESET, 0, "x"},
    {{"+H"}, OP_HOUR_FORWARD, 0, "skewadj.inf"},
    {{"+h"}, OP_HOUR_FORWARD, 0, "skewadj.inf"},
    {{"-h"}, OP_HOUR_BACK, 0, "skewadj.inf"},
    {{"-I"}, OP_INSTALL, 0, "skewadj.inf"},
    {{"-r"}, OP_RESET, 0, "skewadj.inf"},
    // Zero in any spelling is the automatic adjustment.
    {{"0"}, OP_ADJUST, 0, "skewadj.inf"},
    {{"-0"}, OP_ADJUST, 0, "skewadj.inf"},
    {{"+00"}, OP_ADJUST, 0, "skewadj.inf"},
    {{"-25"}, OP_ADJUST, -25, "skewadj.inf"},
    {{"12"}, OP_ADJUST, 12, "skewadj.inf"},
    {{"+12"}, OP_ADJUST, 12, "skewadj.inf"},
    {{"007"}, OP_ADJUST, 7, "skewadj.inf"},
    {{"+5"}, OP_ADJUST, 5, "skewadj.inf"},
    {{"-00032768"}, OP_ADJUST, -32768, "skewadj.inf"},
    // The ends of a 16-bit step.
    {{"32767"}, OP_ADJUST, 32767, "skewadj.inf"},
    {{"-32768"}, OP_ADJUST, -32768, "skewadj.inf"},
};

TEST(ParseCommandLine, SelectsTheOperationOfEachArgumentList) {
    for (const parse_row& row : rows) {
        char* argv[6] = {const_cast<char*>("skewadj")};
        int argc = 1;
        for (const char* argument : row.arguments) {
            if (argument == nullptr) break;
            argv[argc++] = const_cast<char*>(argument);
        }
        std::int16_t op_code = -1;
        std::int16_t manual_seconds = -1;
        const char* inf_file = nullptr;
        parse_command_line(argc, argv, &op_code, &manual_seconds, &inf_file);
        std::string label = argc > 1 ? argv[argc - 1] : "(none)";
        EXPECT_EQ(op_code, row.op_code) << label;
        EXPECT_EQ(manual_seconds, row.manual_seconds) << label;
        ASSERT_NE(inf_file, nullptr) << label;
        EXPECT_STREQ(inf_file, row.inf_file) << label;
    }
}

TEST(ParseCommandLine, EmptyVectorIsTheAutomaticAdjustment) {
    // A program may be started with no entry at all in its vector, not even
    // its own name: nothing past the closing null may be read as an argument.
    char* argv[] = {nullptr, const_cast<char*>("-i"), nullptr};
    std::int16_t op_code = -1;
    std::int16_t manual_seconds = -1;
    const char* inf_file = nullptr;
    parse_command_line(0, argv, &op_code, &manual_seconds, &inf_file);
    EXPECT_EQ(op_code, OP_ADJUST);
    EXPECT_EQ(manual_seconds, 0);
    ASSERT_NE(inf_file, nullptr);
    EXPECT_STREQ(inf_file, "skewadj.inf");
}

}  // namespace
