// One DOS request through interrupt 21h, for the DOS build's runtime and the
// DOS programs of its test. All of a program is in one segment that DS and
// ES already name, so a pointer's offset is its address.
#pragma once

#include <cstdint>

struct dos_request {
    std::uint16_t ax;
    std::uint16_t bx;
    std::uint16_t cx;
    std::uint16_t dx;
};

/* Returns true when DOS refused the request (carry set); AX then holds the
   error code. */
inline bool dos_call(dos_request* request) {
    bool refused;
    asm volatile("int $0x21\n\tsetc %[refused]"
                 : "+a"(request->ax), "+b"(request->bx), "+c"(request->cx), "+d"(request->dx),
                   [refused] "=qm"(refused)
                 :
                 : "memory", "cc");
    return refused;
}

// The same with DI as well, for the requests that name a second buffer.
inline bool dos_rename_call(dos_request* request, std::uint16_t di) {
    bool refused;
    asm volatile("int $0x21\n\tsetc %[refused]"
                 : "+a"(request->ax), "+b"(request->bx), "+c"(request->cx), "+d"(request->dx), "+D"(di),
                   [refused] "=qm"(refused)
                 :
                 : "memory", "cc");
    return refused;
}

inline std::uint16_t offset_of(const void* pointer) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}
