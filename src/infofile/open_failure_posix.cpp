#include "infofile/open_failure.h"

#include <cstring>

#include "infofile/default_inf_file.h"
#include "machine/machine_ops.h"
#include "runtime/os_file.h"
#include "runtime/stream.h"
#include "textio/format_output.h"

namespace {

/* the information file of skewadj.service, in the state folder the build was
   configured with (cmake/install.cmake) */
constexpr const char* SERVICE_INF_FILE = SKEWADJ_SERVICE_INF_FILE;

// A run without -f in a home directory most likely meant the service's file.
bool service_file_is_there() {
    stream* service = stream_open(SERVICE_INF_FILE, "r");
    if (service == nullptr) return false;
    static_cast<void>(stream_close(service));
    return true;
}

}  // namespace

void explain_open_failure(const char* inf_file) {
    if (!machine_explains_os_failures()) return;
    bool missing = false;
    const char* reason = os_file_failure(&missing);
    if (reason[0] == '\0') return;
    stream_print(std_err, "%s.\n", reason);
    if (missing && std::strcmp(inf_file, DEFAULT_INF_FILE) == 0 && service_file_is_there()) {
        stream_print(std_err, "The service's information file is %s: add -f %s.\n", SERVICE_INF_FILE,
                     SERVICE_INF_FILE);
    }
}
