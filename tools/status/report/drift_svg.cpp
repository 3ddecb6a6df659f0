// The history as a picture. First what an administrator asks: how far off
// the clock was and is after skewadj's steps, the fitted drift less every
// step made, with the readings and the error now. Behind it, as context,
// the RTC's uncorrected error with every correction and the fitted drift;
// last, the same less the fitted drift, where a reading's noise, a blunder
// and the fit's uncertainty band show.
#include <algorithm>
#include <cmath>

#include "report/drift_report.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "report/svg_panels.h"
#include "report/two_rate_words.h"

std::string drift_svg(const status_facts* facts, const status_drift* drift) {
    const drift_fit& fit = drift->fit;
    const std::vector<history_entry>& entries = drift->history.entries;
    std::string svg = formatted("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 "
                                "%.0f %.0f\" font-family=\"sans-serif\">\n<rect width=\"%.0f\" height=\"%.0f\" "
                                "fill=\"white\"/>\n",
                                WIDTH, HEIGHT, WIDTH, HEIGHT, WIDTH, HEIGHT);
    bool done = fit.status == FIT_DONE;
    svg += text_at(WIDTH / 2, 30, "middle",
                   done ? "How far off the real-time clock was and is, after skewadj's steps"
                        : "The real-time clock's uncorrected error, from skewadj's journal",
                   "font-size=\"18\" fill=\"#222222\"");
    if (entries.empty()) {
        svg += text_at(WIDTH / 2, HEIGHT / 2, "middle", "No corrections in the journal yet.", SMALL);
        return svg + "</svg>\n";
    }
    double last = done ? std::max(entries.back().at, drift->now_at) : entries.back().at;
    picture view = {&fit, &entries, done, facts->rtc_local, {entries.front().at, last}, {}, {}, drift, {}};
    if (view.axis.last - view.axis.first < SECONDS_PER_DAY) view.axis.last = view.axis.first + SECONDS_PER_DAY;
    set_scales(&view);
    svg += frame(&view.upper, &view.axis, view.local, "uncorrected error, seconds (ahead +)");
    svg += clip("upper", &view.upper);
    svg += upper_steps(&view);
    if (!view.done) return svg + too_few(&view) + legend(&view) + "</svg>\n";

    svg += frame(&view.clock, &view.axis, view.local, "the clock's error, seconds (ahead +)");
    svg += clip("clock", &view.clock);
    svg += time_off_shading(&view, &view.clock);
    svg += clock_errors(&view);
    svg += text_at(LEFT + 8, view.upper.top - 8, "start",
                   "Behind it: the drift skewadj corrects, the error had the clock never been stepped", SMALL);
    svg += frame(&view.lower, &view.axis, view.local, "less the fitted drift, seconds");
    svg += clip("lower", &view.lower);
    svg += fitted_line(&view);
    svg += lower_steps(&view);
    if (fit.rate_change) svg += rate_change_line(&view);
    svg += readings(&view);
    svg += legend(&view);
    svg += text_at(LEFT + PLOT_WIDTH, HEIGHT - 22, "end",
                   formatted("fitted over %d of %zu readings (the install and by hand): the RTC %s; reading "
                             "noise %.2f s",
                             fit.used, fit.points.size(), clock_rate_text(fit.rate, fit.rate_sigma).c_str(),
                             fit.noise_sigma),
                   SMALL);
    if (tells_two_rates(drift)) {
        svg += text_at(LEFT + PLOT_WIDTH, HEIGHT - 6, "end",
                       formatted("two rates: the RTC %+.3f +/- %.3f ppm while running, %+.3f +/- %.3f ppm while off "
                                 "(gains +); off %.1f %% of the time",
                                 fit.rate_running * 1e6, fit.rate_running_sigma * 1e6, fit.rate_off * 1e6,
                                 fit.rate_off_sigma * 1e6, fit.share_off * 100.0),
                       SMALL);
    }
    return svg + "</svg>\n";
}
