#pragma once

// Whether the two texts are the same, byte for byte.
bool same_text(const char* left, const char* right);
