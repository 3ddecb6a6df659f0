#include "correct/record_step.h"

#include <cstdint>

#include "infofile/write_inf_file.h"
#include "runtime/stream.h"

namespace {

/* a write and sync failed once may take on a second or third try */
constexpr std::int16_t RECORD_ATTEMPTS = 3;

}  // namespace

bool record_step(const inf_record* record, stream* file) {
    for (std::int16_t attempt = 0; attempt < RECORD_ATTEMPTS; ++attempt) {
        if (attempt > 0) stream_forget_failure(file);
        write_inf_file(record, file);
        if (stream_sync(file) == 0) return true;
    }
    return false;
}
