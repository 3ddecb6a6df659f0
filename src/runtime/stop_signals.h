// The requests to stop a run (SIGTERM, SIGINT, SIGHUP on Linux; Ctrl-C and
// Ctrl-Break on DOS), held while a step and its record are made together.
#pragma once

// From here on a request to stop waits; a second hold before a release is
// the same hold.
void hold_stop_signals();

// A request that came while held takes effect now; one that ends the run
// ends it here.
void release_stop_signals();
