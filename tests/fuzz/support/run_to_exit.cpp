/*
 * Turns a wrapped _exit into a return from run_to_exit: the code waits in a static while longjmp
 * goes back to the setjmp, and outside a run the real _exit is called.
 */
#include "support/run_to_exit.h"

#include <csetjmp>

extern "C" [[noreturn]] void __real__exit(int code);
extern "C" [[noreturn]] void __wrap__exit(int code);

namespace {

std::jmp_buf* catching = nullptr;
int caught_code = 0;

}  // namespace

extern "C" void __wrap__exit(int code) {
    if (catching == nullptr) __real__exit(code);
    std::jmp_buf* back = catching;
    // Cleared first, since the jump skips the reset after operation(context).
    catching = nullptr;
    caught_code = code;
    std::longjmp(*back, 1);
}

int run_to_exit(void (*operation)(void* context), void* context) {
    std::jmp_buf here;
    if (setjmp(here) != 0) return caught_code;
    catching = &here;
    operation(context);
    catching = nullptr;
    return -1;
}
