#include "infofile/open_failure.h"

// DOS keeps no reason worth telling, and has no service.
void explain_open_failure(const char* /*inf_file*/) {}
