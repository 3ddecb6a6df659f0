#pragma once

#include <cstdint>

// Copies length bytes from source to destination; the length comes first.
void copy_bytes(std::int16_t length, const void* source, void* destination);
