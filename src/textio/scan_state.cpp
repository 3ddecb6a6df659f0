#include "textio/scan_state.h"

char_source current_source = nullptr;
std::int16_t field_width = 0;
int last_got_char = -1;
bool got_char_held = false;
