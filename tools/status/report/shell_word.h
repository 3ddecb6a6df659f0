// A word that a POSIX shell reads back as exactly the given text, for a
// command printed for the user to run.
#pragma once

#include <string>

// The text itself when it holds only letters, digits and _@%+=:,./-; else in
// single quotes, each quote within as '\''; a text with control characters
// in bash's $'...' instead, those characters as octal escapes, so that no
// byte of it acts on the terminal it is printed on.
std::string shell_word(const char* text);
