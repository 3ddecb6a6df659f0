// CRC-32 with the IEEE polynomial, as zlib's crc32() and the gzip trailer:
// what tells a slot of the state file written whole from one a crash cut
// short.
#pragma once

#include <cstddef>
#include <cstdint>

// The check of size more bytes after those that gave crc (0 before any).
std::uint32_t sim_crc32(std::uint32_t crc, const char* bytes, std::size_t size);
