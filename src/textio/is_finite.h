#pragma once

// Whether a double is a number other than an infinity: the difference of an
// infinity or a NaN with itself is a NaN, never 0. Written without the C
// library so that every platform's build has it.
inline bool is_finite(double value) { return value - value == 0.0; }
