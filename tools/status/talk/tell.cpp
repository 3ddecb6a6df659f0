/*
 * Writes the text to stderr unchanged, adding no newline.
 */
#include "talk/tell.h"

#include <cstdio>

void tell(const char* text) { static_cast<void>(std::fputs(text, stderr)); }
