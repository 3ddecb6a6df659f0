// The SVG picture's panels: the clock's error after skewadj's steps, the
// uncorrected error behind it, and the same less the fitted drift; each a
// piece of the picture's text.
#pragma once

#include <string>
#include <vector>

#include "model/status_drift.h"
#include "report/svg_canvas.h"

// What one picture is drawn from.
struct picture {
    const drift_fit* fit;
    const std::vector<history_entry>* entries;
    bool done;
    bool local;
    axis_x axis;
    panel upper;
    panel lower;
    const status_drift* drift;
    panel clock;
};

// The panels' scales from the history, the fit and the error now.
void set_scales(picture* view);
// The clip path that keeps a panel's lines inside it.
std::string clip(const char* name, const panel* area);
// The steps made so far, negated: what skewadj took the error to be.
std::string upper_steps(const picture* view);
// The same below, less the fitted drift.
std::string lower_steps(const picture* view);
// The fitted line above and its 1-sigma band below.
std::string fitted_line(const picture* view);
// The change of rate, where the fit puts it, with its date.
std::string rate_change_line(const picture* view);
// Each reading in both panels; below with its noise, and a verdict named.
std::string readings(const picture* view);
// The clock's error as the fit has it, with the error now.
std::string clock_errors(const picture* view);
// The legend, under the title, each entry as wide as its words.
std::string legend(const picture* view);
// The stretches the machine was off, shaded over the panel's height.
std::string time_off_shading(const picture* view, const panel* area);
// The readings alone, and why nothing is fitted.
std::string too_few(const picture* view);
