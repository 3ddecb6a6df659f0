#pragma once

// Writes the usage text to the standard error stream.
void print_usage();
