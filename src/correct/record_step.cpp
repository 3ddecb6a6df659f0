#include "correct/record_step.h"

#include <cstdint>

#include "infofile/write_inf_file.h"
#include "runtime/stream.h"

namespace {

/* tries at writing and syncing the record of a step the clocks took */
constexpr std::int16_t RECORD_ATTEMPTS = 3;

}  // namespace

bool record_step(const inf_record* record, stream* file) {
    for (std::int16_t attempt = 0; attempt < RECORD_ATTEMPTS; ++attempt) {
        // The stream keeps a failure, so the last attempt's is cleared before this one is judged.
        if (attempt > 0) stream_forget_failure(file);
        write_inf_file(record, file);
        if (stream_sync(file) == 0) return true;
    }
    return false;
}
