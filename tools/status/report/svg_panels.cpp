/*
 * Draws the drift picture piece by piece from one shared picture view: the clock's error, the
 * uncorrected error with the fitted line, and what is left after the fit. The view's entries, fit,
 * axis and done flag must be set first, then set_scales fixes the panels' ranges, and the drawing
 * functions only read them. A running uncorrected value links the panels, since the difference
 * between two of its states is what the automatic steps or a reading changed. Curves are cut off
 * by clip paths named upper, lower and clock, which the finished picture has to define under those
 * names.
 */
#include "report/svg_panels.h"

#include <algorithm>
#include <cmath>

#include "model/setting_elsewhere.h"
#include "report/drift_words.h"
#include "report/report_text.h"
#include "report/setting_words.h"

namespace {

// The fit counts in days from its own origin, while entries and the axis count in seconds since
// 1970, so times pass through here before the fit is evaluated.
double day_of(const drift_fit* fit, double at) { return (at - fit->origin) / SECONDS_PER_DAY; }

bool is_reading(const history_entry& entry) { return reads_error(entry.kind); }

// Positive when the entry lies above the fitted line; this is the quantity the lower panel shows.
double less_fit(const picture* view, const history_entry& entry) {
    return entry.uncorrected - fit_value(view->fit, day_of(view->fit, entry.at));
}

}  // namespace

// The rectangle comes from the panel's position and height alone, not from its range of values.
std::string clip(const char* name, const panel* area) {
    return formatted("<clipPath id=\"%s\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/></clipPath>\n",
                     name, LEFT, area->top, PLOT_WIDTH, area->height);
}

// Needs at least one entry, because the upper range starts inverted and takes its limits from the
// entries. Without a fit, only the upper panel gets a range from the data, and it takes the clock
// panel's place.
void set_scales(picture* view) {
    /* with nothing fitted the uncorrected error stands first */
    view->upper = view->done ? panel{TOP_Y, TOP_H, HUGE_VAL, -HUGE_VAL} : panel{CLOCK_Y, CLOCK_H, HUGE_VAL, -HUGE_VAL};
    view->lower = {LOW_Y, LOW_H, 0.0, 0.0};
    for (const history_entry& entry : *view->entries) {
        view->upper.low = std::min(view->upper.low, entry.uncorrected);
        view->upper.high = std::max(view->upper.high, entry.uncorrected);
        if (view->done && is_reading(entry)) {
            // The noise is added to the distance so that the reading's bar fits in the panel as
            // well as its mark.
            view->lower.high = std::max(view->lower.high, std::fabs(less_fit(view, entry)) + view->fit->noise_sigma);
        }
    }
    widen(&view->upper);
    if (view->done) {
        // Starting at -1 to 1 keeps the zero line, a clock exactly right, inside the panel
        // whatever the data.
        view->clock = {CLOCK_Y, CLOCK_H, -1.0, 1.0};
        auto include = [view](double seconds) {
            view->clock.low = std::min(view->clock.low, seconds);
            view->clock.high = std::max(view->clock.high, seconds);
        };
        // Holds the uncorrected value up to the entry before, which stands for the steps already
        // made. An entry thus has a clock error just before it, fitted - steps, and one just
        // after, fitted - entry.uncorrected, and both ends of the jump must fit.
        double steps = 0.0;
        for (const history_entry& entry : *view->entries) {
            double fitted = fit_value(view->fit, day_of(view->fit, entry.at));
            if (entry.kind != ENTRY_FOLD) include(fitted - steps);
            include(fitted - entry.uncorrected);
            // A reading's mark lies at the error it found, which the fitted curve need not pass
            // through, so it is included on its own.
            if (is_reading(entry)) include(entry.uncorrected - steps);
            // Must come last in the loop, as the lines above need the value from before this
            // entry.
            steps = entry.uncorrected;
        }
        include(view->drift->now_error - view->drift->now_sigma);
        include(view->drift->now_error + view->drift->now_sigma);
        widen(&view->clock);
    }
    /* the scale of the readings: automatic steps that stray further leave the panel */
    view->lower.high = std::max(view->lower.high * 1.15, MIN_RESIDUAL_SCALE);
    // Equal limits put the fit itself, at zero, in the middle. A largest distance of 4 s gives 4.6
    // s each way; one of 2 s gives 2.3, which the minimum raises to 3.
    view->lower.low = -view->lower.high;
}

// The steps made so far, negated: what skewadj took the error to be.
std::string upper_steps(const picture* view) {
    std::string steps = "<polyline fill=\"none\" stroke=\"#999999\" stroke-width=\"1.5\" points=\"";
    // Each entry gives two points at the same place across, the old value and the new, which draws
    // a level run and an upright jump. The line starts from zero, before any correction.
    double believed = 0.0;
    for (const history_entry& entry : *view->entries) {
        double across = x_of(&view->axis, entry.at);
        /* a folded stretch of steps is known only as its sum: a ramp */
        if (entry.kind != ENTRY_FOLD) steps += formatted("%.1f,%.1f ", across, y_of(&view->upper, believed));
        steps += formatted("%.1f,%.1f ", across, y_of(&view->upper, entry.uncorrected));
        believed = entry.uncorrected;
    }
    return steps + "\" clip-path=\"url(#upper)\"/>\n";
}

std::string lower_steps(const picture* view) {
    std::string steps = "<polyline fill=\"none\" stroke=\"#999999\" stroke-width=\"1\" points=\"";
    for (const history_entry& entry : *view->entries) {
        double across = x_of(&view->axis, entry.at);
        // The residual once the entry is counted in; an automatic step lowers the uncorrected
        // value by its size, so adding the step gives the residual just before it. A step of 2
        // that ends at -1 is drawn from 1 down to -1.
        double after = less_fit(view, entry);
        // Other kinds get one point, and the line slopes to them from the entry before.
        if (entry.kind == ENTRY_AUTO) {
            steps += formatted("%.1f,%.1f ", across, y_of(&view->lower, after + static_cast<double>(entry.step)));
        }
        steps += formatted("%.1f,%.1f ", across, y_of(&view->lower, after));
    }
    return steps + "\" clip-path=\"url(#lower)\"/>\n";
}

// The fitted line above and its 1-sigma band below.
std::string fitted_line(const picture* view) {
    const drift_fit* fit = view->fit;
    double first = day_of(fit, view->axis.first);
    double last = day_of(fit, view->axis.last);
    std::string line = formatted("<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"2\" points=\"", FIT);
    std::string band = "<polygon fill=\"#2ca02c\" fill-opacity=\"0.25\" stroke=\"none\" points=\"";
    // Both ends are included, which makes BAND_STEPS + 1 points and carries the line to both edges
    // of the plot. Sampling also lets the curved band, and a bend in the rate, show as they are.
    for (int step = 0; step <= BAND_STEPS; ++step) {
        double days = first + (last - first) * step / BAND_STEPS;
        double across = x_of(&view->axis, fit->origin + days * SECONDS_PER_DAY);
        line += formatted("%.1f,%.1f ", across, y_of(&view->upper, fit_value(fit, days)));
        band += formatted("%.1f,%.1f ", across, y_of(&view->lower, fit_sigma(fit, days)));
    }
    // The polygon runs along the band's upper edge from left to right and must come back along the
    // lower one from right to left; in the same direction its outline would cross itself.
    for (int step = BAND_STEPS; step >= 0; --step) {
        double days = first + (last - first) * step / BAND_STEPS;
        double across = x_of(&view->axis, fit->origin + days * SECONDS_PER_DAY);
        band += formatted("%.1f,%.1f ", across, y_of(&view->lower, -fit_sigma(fit, days)));
    }
    return line + "\" clip-path=\"url(#upper)\"/>\n" + band + "\" clip-path=\"url(#lower)\"/>\n";
}

// Draws in the clock panel too, so it is for a view with a finished fit that holds a change of
// rate.
std::string rate_change_line(const picture* view) {
    const drift_fit* fit = view->fit;
    double across = x_of(&view->axis, fit->change_at);
    const char* dashed = "stroke=\"#9467bd\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
    /* the word for the rate since only when it is not the rate before's */
    bool turned = (fit->earlier_rate < 0.0) != (fit->rate < 0.0);
    // The rates are per second and are multiplied by the seconds of a day for reading. From -2 to
    // -1 s a day the words are "loses 2.00, then 1.00 s a day"; from -2 to +1 they are "loses
    // 2.00, then gains 1.00 s a day".
    std::string words = formatted("rate change, about %s: %s %.2f, then %s%.2f s a day",
                                  reading_text(fit->change_at, view->local).substr(0, 10).c_str(),
                                  fit->earlier_rate < 0.0 ? "loses" : "gains",
                                  std::fabs(fit->earlier_rate) * SECONDS_PER_DAY,
                                  turned ? (fit->rate < 0.0 ? "loses " : "gains ") : "",
                                  std::fabs(fit->rate) * SECONDS_PER_DAY);
    /* beside the line, moved left as far as the words need to stay inside */
    double width = 6.6 * static_cast<double>(words.size());
    // The left limit is applied last, so very long words overrun the right side and not the left.
    // With the line at 800 and 50 characters, the width is 330 and the words start at 884 - 330 =
    // 554 instead of 806.
    double start = std::max(LEFT + 6, std::min(across + 6, LEFT + PLOT_WIDTH - 6 - width));
    return line_at(across, view->clock.top, across, view->clock.top + view->clock.height, dashed) +
           line_at(across, view->upper.top, across, view->upper.top + view->upper.height, dashed) +
           line_at(across, view->lower.top, across, view->lower.top + view->lower.height, dashed) +
           text_at(start, view->upper.top + 16, "start", words, "font-size=\"12\" fill=\"#9467bd\"");
}

// Each reading in both panels; below with its noise, and a verdict named.
std::string readings(const picture* view) {
    std::string text;
    const drift_fit* fit = view->fit;
    // The points are taken by reference because one is recognised by its address further down; a
    // copy would not match.
    for (const fit_point& point : fit->points) {
        double across = x_of(&view->axis, point.entry->at);
        double down = y_of(&view->lower, point.residual);
        std::string bar = formatted("stroke=\"%s\" stroke-width=\"1.5\"", colour_of(point.verdict));
        // The bar is drawn before the mark so that the mark lies on top of it.
        text += line_at(across, y_of(&view->lower, point.residual - fit->noise_sigma), across,
                        y_of(&view->lower, point.residual + fit->noise_sigma), bar.c_str());
        text += marker(across, down, point.verdict);
        text += marker(across, y_of(&view->upper, point.entry->uncorrected), point.verdict);
        /* near the right edge the words go to the left of the mark */
        bool right_edge = across > LEFT + PLOT_WIDTH - 180;
        // setting_found_by gives a pointer to one of these points, or null, which matches none of
        // them.
        if (&point == setting_found_by(fit)) {
            text += text_at(right_edge ? across - 9 : across + 9, y_of(&view->upper, point.entry->uncorrected) + 4,
                            right_edge ? "end" : "start", set_wrong_label(fit), SMALL);
        }
        // A point the fit used gets its marks and bar but no words, which would crowd the panel.
        if (point.verdict == POINT_USED) continue;
        std::string style = formatted("font-size=\"12\" fill=\"%s\"", colour_of(point.verdict));
        text += text_at(right_edge ? across - 9 : across + 9, down + 4, right_edge ? "end" : "start",
                        formatted("%s %s, %+.1f s", point.verdict == POINT_BLUNDER ? "blunder" : "unconfirmed",
                                  point.entry->when.substr(0, 10).c_str(), point.residual),
                        style.c_str());
    }
    return text;
}

// The clock's error as the fit has it, between the entries a straight line
// but at a change of rate; from step to step the sawtooth the steps cut.
// The error a reading found is marked where it was read.
std::string clock_errors(const picture* view) {
    const drift_fit* fit = view->fit;
    std::string line = formatted("<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\" points=\"", CLOCK);
    // Plots what the fit says the clock has drifted less the steps taken so far, that is the error
    // left on the clock.
    auto point = [&](double at, double steps) {
        line += formatted("%.1f,%.1f ", x_of(&view->axis, at),
                          y_of(&view->clock, fit_value(fit, day_of(fit, at)) - steps));
    };
    double steps = 0.0;
    double before = view->entries->front().at;
    auto reach = [&](double at) {
        // A change of rate strictly between two points needs a point of its own, or a straight
        // line would cut across the bend. One that falls on an entry's own time needs none, as
        // that entry is a point already.
        if (fit->rate_change && fit->change_at > before && fit->change_at < at) point(fit->change_at, steps);
        point(at, steps);
        before = at;
    };
    for (const history_entry& entry : *view->entries) {
        /* a folded stretch of steps is known only as its sum: a ramp, the
           clock's error going straight from its start to its end */
        if (entry.kind != ENTRY_FOLD) reach(entry.at);
        // The first point was drawn with the old steps and this one has the new, at the same time,
        // which makes the upright edge of the sawtooth. The order matters: taking the new steps
        // earlier would lose the jump.
        steps = entry.uncorrected;
        point(entry.at, steps);
        // Set here as well because a fold does not go through reach, and the next stretch must be
        // measured from this entry.
        before = entry.at;
    }
    // Carries the curve on to the present with the last steps; a present not later than the last
    // entry adds nothing, so the line does not turn back.
    if (view->drift->now_at > before) reach(view->drift->now_at);
    std::string text = line + "\" clip-path=\"url(#clock)\"/>\n";
    // The second walk starts again from no steps, since the first has left the final value behind.
    steps = 0.0;
    std::size_t next_point = 0;
    for (const history_entry& entry : *view->entries) {
        // Pairs readings with the fit's points by position, so both must be in the same order and
        // the points must cover the readings from the first on. The bound stops the pairing when
        // the points run out.
        if (is_reading(entry) && next_point < fit->points.size()) {
            // The uncorrected value includes what this reading itself found; less the steps before
            // it, the error seen at that moment remains.
            text += marker(x_of(&view->axis, entry.at), y_of(&view->clock, entry.uncorrected - steps),
                           fit->points[next_point].verdict);
            ++next_point;
        }
        steps = entry.uncorrected;
    }
    const status_drift* drift = view->drift;
    double across = x_of(&view->axis, drift->now_at);
    std::string bar = formatted("stroke=\"%s\" stroke-width=\"2.5\"", NOW);
    // The bar reaches one sigma to either side of the present error, matching the range set_scales
    // made room for.
    text += line_at(across, y_of(&view->clock, drift->now_error - drift->now_sigma), across,
                    y_of(&view->clock, drift->now_error + drift->now_sigma), bar.c_str());
    // A square of 9 units centred on the point and turned by 45 degrees, a diamond that differs
    // from the readings' circles.
    text += formatted("<rect x=\"%.1f\" y=\"%.1f\" width=\"9\" height=\"9\" fill=\"%s\" transform=\"rotate(45 %.1f %.1f)\"/>\n",
                      across - 4.5, y_of(&view->clock, drift->now_error) - 4.5, NOW, across,
                      y_of(&view->clock, drift->now_error));
    std::string style = formatted("font-size=\"13\" fill=\"%s\"", NOW);
    // Ends to the left of the present, which lies near the right of the plot, so that the words
    // stay inside.
    text += text_at(across - 10, view->clock.top + 18, "end",
                    formatted("now %s: %+.2f +/- %.2f s", reading_text(drift->now_at, view->local).substr(0, 10).c_str(),
                              drift->now_error, drift->now_sigma),
                    style.c_str());
    return text;
}

// The legend, under the title, each entry as wide as its words.
std::string legend(const picture* view) {
    std::string text;
    constexpr double ROW = 54;
    constexpr double ROW_STEP = 17;
    double row = ROW;
    double across = LEFT;
    // Writes the label and moves on by its estimated width. "fitted drift" has 12 characters, so
    // the next entry starts 24 + 74.4 + 14 = 112.4 further right.
    auto words = [&](const char* label) {
        text += text_at(across + 24, row, "start", label, SMALL);
        across += 24 + 6.2 * static_cast<double>(std::string(label).size()) + 14;
    };
    /* an entry that would pass the plot's right edge begins a second row */
    auto room = [&](const char* label) {
        // Uses the same estimate as words does, so both must be changed together. room has to be
        // called before the mark is drawn, since it may move across and row for the mark and the
        // label alike.
        if (across + 24 + 6.2 * static_cast<double>(std::string(label).size()) > LEFT + PLOT_WIDTH) {
            across = LEFT;
            row += ROW_STEP;
        }
        // Words stand on their baseline; the mark is centred 4 units above it, about the middle of
        // the letters.
        return row - 4;
    };
    double mark = 0.0;
    if (view->done) {
        mark = room("the clock's error");
        text += line_at(across, mark, across + 18, mark, "stroke=\"#222222\" stroke-width=\"2\"");
        words("the clock's error");
        mark = room("now, 1 sigma");
        text += line_at(across + 9, mark - 7, across + 9, mark + 7, "stroke=\"#9467bd\" stroke-width=\"2.5\"");
        words("now, 1 sigma");
    }
    mark = room("install, by hand (bar: noise)");
    text += formatted("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\"/>\n", across + 9, mark, HAND);
    words("install, by hand (bar: noise)");
    // The note on ramps appears only where a folded entry is in the picture.
    bool folded = std::any_of(view->entries->begin(), view->entries->end(),
                              [](const history_entry& entry) { return entry.kind == ENTRY_FOLD; });
    const char* steps = folded ? "automatic steps (folded: a ramp)" : "automatic steps";
    mark = room(steps);
    text += line_at(across, mark, across + 18, mark, "stroke=\"#999999\" stroke-width=\"2\"");
    words(steps);
    mark = room("fitted drift");
    text += line_at(across, mark, across + 18, mark, "stroke=\"#2ca02c\" stroke-width=\"2\"");
    words("fitted drift");
    mark = room("1-sigma band");
    text += formatted("<rect x=\"%.1f\" y=\"%.1f\" width=\"18\" height=\"8\" fill=\"#2ca02c\" fill-opacity=\"0.25\"/>\n",
                      across, mark - 4);
    words("1-sigma band");
    // The marks from here on are explained only when the picture has them. The fit is read even
    // when nothing was fitted, so it must not be null.
    if (view->fit->blunders > 0) {
        mark = room("blunder, left out");
        text += marker(across + 9, mark, POINT_BLUNDER);
        words("blunder, left out");
    }
    if (view->fit->unconfirmed) {
        mark = room("unconfirmed");
        text += marker(across + 9, mark, POINT_UNCONFIRMED);
        words("unconfirmed");
    }
    if (view->fit->has_time_off) {
        mark = room("machine off");
        text += formatted("<rect x=\"%.1f\" y=\"%.1f\" width=\"18\" height=\"8\" fill=\"%s\" "
                          "fill-opacity=\"0.35\"/>\n",
                          across, mark - 4, OFF_SHADE);
        words("machine off");
    }
    return text;
}

std::string time_off_shading(const picture* view, const panel* area) {
    if (!view->fit->has_time_off) return "";
    std::string text;
    for (const off_stretch& stretch : view->drift->history.stretches_off) {
        // A stretch wholly outside the axis is passed over; one that overlaps an end is cut to it
        // below, so the shading stays within the plot without a clip path.
        if (stretch.to < view->axis.first || stretch.from > view->axis.last) continue;
        double from = x_of(&view->axis, std::max(stretch.from, view->axis.first));
        double to = x_of(&view->axis, std::min(stretch.to, view->axis.last));
        // Half a unit is the least width, so that a short time off in a long history can still be
        // seen.
        text += formatted("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\" "
                          "fill-opacity=\"0.35\"/>\n",
                          from, area->top, std::max(to - from, 0.5), area->height, OFF_SHADE);
    }
    return text;
}

std::string too_few(const picture* view) {
    std::string text;
    for (const history_entry& entry : *view->entries) {
        // Without a fit there is no verdict on the readings, so they take the plain mark of a used
        // one. They go in the upper panel, which set_scales has then put in the clock panel's
        // place, and the sentence stands below it.
        if (is_reading(entry)) text += marker(x_of(&view->axis, entry.at), y_of(&view->upper, entry.uncorrected), POINT_USED);
    }
    return text + text_at(WIDTH / 2, CLOCK_Y + CLOCK_H + 60, "middle",
                          "Too few corrections by hand to fit a drift: two are needed.", SMALL);
}
