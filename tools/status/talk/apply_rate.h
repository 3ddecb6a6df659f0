// skewadj-status --apply-rate: a change of rate that the fit has confirmed
// goes into the information file as its factor, and a new calibration
// period begins, as skewadj -r begins one.
#pragma once

// Locks the information file and its journal as a run of skewadj does,
// settles an intent a run cut off left pending, fits the journal, and, when
// a change of rate or two rates are confirmed (one_rate: one rate only),
// the readings hold to their noise and the rate is a PC clock's, writes the
// fitted rate as the factor, what is owed carried, and both times the RTC's
// reading now, appends a rate line to the journal and prints what changed. Otherwise one line says why
// and the run ends with exit code 1, the file as it was. Never returns.
[[noreturn]] void apply_fitted_rate(const char* inf_file, bool one_rate);
