#include "timecal/prompt_tm.h"

#include <cstdint>

#include "runtime/stream.h"
#include "textio/format_output.h"
#include "textio/scan_input.h"
#include "timecal/calendar.h"

namespace {

constexpr const char* questions[] = {"Year?:", "Month?:", "Day?:", "Hour?:", "Min?:", "Sec?:"};
constexpr int QUESTION_COUNT = sizeof questions / sizeof questions[0];

// The answer to one question, or 0 once the input has ended.
std::int16_t ask(const char* question) {
    for (;;) {
        stdout_print(question);
        stream_flush(std_out);
        std::int16_t answer = 0;
        std::int16_t stored = stdin_scan("%d", &answer);
        if (stored == 1) return answer;
        if (stored == -1) return 0;
        /* not a number: the rest of its line, however long, is dropped
           before asking again */
        char dropped = '\0';
        while (stdin_scan("%c", &dropped) == 1 && dropped != '\n') {
        }
    }
}

}  // namespace

time_record* prompt_tm(time_record* record) {
    std::int16_t answers[QUESTION_COUNT];
    for (int index = 0; index < QUESTION_COUNT; ++index) answers[index] = ask(questions[index]);
    make_tm(answers[0], answers[1], answers[2], answers[3], answers[4], answers[5], record);
    return record;
}
