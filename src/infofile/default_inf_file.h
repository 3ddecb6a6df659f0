#pragma once

/* the information file when -f names none: in the current directory */
inline constexpr const char* DEFAULT_INF_FILE = "skewadj.inf";
