// The history as a picture: above, the RTC's uncorrected error with every
// correction and the fitted drift; below, the same less the fitted drift,
// where a reading's noise, a blunder and the fit's uncertainty band show.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "report_text.h"
#include "status_drift.h"

namespace {

// Layout in pixels: the plots run from x 90 to 890, the upper panel from y 70 to 370 and the lower
// from 440 to 630. The space under each panel holds the month names, 16 below its edge, and at the
// foot the summary line.
constexpr double WIDTH = 960.0;
constexpr double HEIGHT = 700.0;
constexpr double LEFT = 90.0;
constexpr double PLOT_WIDTH = 800.0;
constexpr double TOP_Y = 70.0;
constexpr double TOP_H = 300.0;
constexpr double LOW_Y = 440.0;
constexpr double LOW_H = 190.0;
constexpr int BAND_STEPS = 200;
constexpr double MIN_RESIDUAL_SCALE = 3.0;  /* seconds, each way */
constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Ready-made attributes, pasted into a tag as they stand.
constexpr const char* SMALL = "font-size=\"12\" fill=\"#444444\"";
constexpr const char* GRID = "stroke=\"#e0e0e0\" stroke-width=\"1\"";
constexpr const char* AXIS = "stroke=\"#444444\" stroke-width=\"1\"";
constexpr const char* HAND = "#1f77b4";
constexpr const char* BLUNDER = "#d62728";
constexpr const char* UNCONFIRMED = "#ff7f0e";
constexpr const char* FIT = "#2ca02c";

// One plot area: top and height are in pixels, low and high are the seconds at its bottom and top
// edges. high must exceed low before y_of or frame is used, since the mapping divides by their
// difference.
struct panel {
    double top;
    double height;
    double low;
    double high;
};

// The times at the left and right edges, in seconds since 1970. last must be later than first, as
// x_of divides by their difference.
struct axis_x {
    double first;
    double last;
};

double x_of(const axis_x* axis, double at) { return LEFT + (at - axis->first) / (axis->last - axis->first) * PLOT_WIDTH; }

// SVG's y grows downwards, so the value is measured from high: with top 70, height 300 and a range
// of -1 to 1, 0 lands at 220.
double y_of(const panel* area, double seconds) {
    return area->top + (area->high - seconds) / (area->high - area->low) * area->height;
}

// A step of 1, 2 or 5 times a power of ten giving about six lines.
double tick_step(double span) {
    // A span of 20 gives raw 3.33 and a step of 5; a span of 40 gives raw 6.67, which 1, 2 and 5
    // fall short of, so the step is 10. The span must be above zero for the logarithm.
    double raw = span / 6.0;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double times : {1.0, 2.0, 5.0}) {
        if (raw <= times * power) return times * power;
    }
    return 10.0 * power;
}

// Opens a range narrower than 2 seconds to 2 about its middle, then adds 6% at each end: a single
// value of 0 becomes -1.12 to 1.12. Without this a flat history would make y_of divide by zero.
void widen(panel* area) {
    if (area->high - area->low < 2.0) {
        double middle = (area->high + area->low) / 2.0;
        area->low = middle - 1.0;
        area->high = middle + 1.0;
    }
    double margin = (area->high - area->low) * 0.06;
    area->low -= margin;
    area->high += margin;
}

// The words go into the document unescaped, so they must hold no characters that XML reserves.
std::string text_at(double x, double y, const char* anchor, const std::string& words, const char* style) {
    return formatted("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\" %s>%s</text>\n", x, y, anchor, style,
                     words.c_str());
}

std::string line_at(double x1, double y1, double x2, double y2, const char* style) {
    return formatted("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" %s/>\n", x1, y1, x2, y2, style);
}

std::string frame(const panel* area, const axis_x* axis, bool local, const char* label) {
    std::string text;
    double step = tick_step(area->high - area->low);
    for (double seconds = std::ceil(area->low / step) * step; seconds <= area->high; seconds += step) {
        double y = y_of(area, seconds);
        // Repeated addition can leave the zero line slightly off zero, and ceil can give a
        // negative zero. Whatever lies within half a step counts as zero, is drawn darker and is
        // labelled +0.
        text += line_at(LEFT, y, LEFT + PLOT_WIDTH, y, std::fabs(seconds) < step / 2 ? AXIS : GRID);
        text += text_at(LEFT - 8, y + 4, "end", formatted("%+g", std::fabs(seconds) < step / 2 ? 0.0 : seconds), SMALL);
    }
    // A line at the first of each month, named, with the year at January
    // and at the first line.
    std::time_t whole = static_cast<std::time_t>(axis->first);
    tm month = {};
    if (local) {
        localtime_r(&whole, &month);
    } else {
        gmtime_r(&whole, &month);
    }
    // Back to the start of the month that holds the left edge. The loop moves on a month before it
    // draws, so the first line falls inside the plot.
    month.tm_mday = 1;
    month.tm_hour = month.tm_min = month.tm_sec = 0;
    month.tm_isdst = -1;
    bool first_label = true;
    double span_days = (axis->last - axis->first) / 86400.0;
    int every = span_days > 800 ? 3 : 1;
    for (int count = 0; count < 400; ++count) {
        ++month.tm_mon;
        // month counts on past December, and mktime or timegm turns month 12 into January of the
        // next year in the copy. Working on a copy keeps month at midnight on the 1st, with summer
        // time undecided, for the next round.
        tm probe = month;
        double at = static_cast<double>(local ? mktime(&probe) : timegm(&probe));
        if (at > axis->last) break;
        // Past 800 days only January, April, July and October get a line.
        if (probe.tm_mon % every != 0) continue;
        double x = x_of(axis, at);
        text += line_at(x, area->top, x, area->top + area->height, GRID);
        std::string name = MONTHS[probe.tm_mon];
        if (probe.tm_mon == 0 || first_label) name += formatted(" %d", probe.tm_year + 1900);
        first_label = false;
        text += text_at(x, area->top + area->height + 16, "middle", name, SMALL);
    }
    text += formatted("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" %s/>\n", LEFT,
                      area->top, PLOT_WIDTH, area->height, AXIS);
    double middle = area->top + area->height / 2;
    text += formatted("<text x=\"28\" y=\"%.1f\" text-anchor=\"middle\" transform=\"rotate(-90 28 %.1f)\" %s>%s</text>\n",
                      middle, middle, SMALL, label);
    return text;
}

// A blunder is a cross, so it differs in shape as well as colour. A verdict that is neither
// blunder nor unconfirmed gets the blue circle.
std::string marker(double x, double y, int verdict) {
    if (verdict == POINT_BLUNDER) {
        std::string style = formatted("stroke=\"%s\" stroke-width=\"2.5\"", BLUNDER);
        return line_at(x - 6, y - 6, x + 6, y + 6, style.c_str()) + line_at(x - 6, y + 6, x + 6, y - 6, style.c_str());
    }
    const char* colour = verdict == POINT_UNCONFIRMED ? UNCONFIRMED : HAND;
    return formatted("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\" stroke=\"white\" stroke-width=\"1\"/>\n", x, y,
                     colour);
}

}  // namespace

// Builds the document by appending to one string, so later shapes cover earlier ones: frame,
// steps, fit, then marks. The time axis shared by both panels and the range of each are settled
// first, since the drawing helpers depend on them. Without a finished fit a message takes the
// place of the lower panel.
std::string drift_svg(const status_facts* facts, const status_drift* drift) {
    const drift_fit& fit = drift->fit;
    const std::vector<history_entry>& entries = drift->history.entries;
    bool done = fit.status == FIT_DONE;
    std::string svg = formatted("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 "
                                "%.0f %.0f\" font-family=\"sans-serif\">\n<rect width=\"%.0f\" height=\"%.0f\" "
                                "fill=\"white\"/>\n",
                                WIDTH, HEIGHT, WIDTH, HEIGHT, WIDTH, HEIGHT);
    svg += text_at(WIDTH / 2, 30, "middle", "The real-time clock's uncorrected error, from skewadj's journal",
                   "font-size=\"18\" fill=\"#222222\"");
    if (entries.empty()) {
        svg += text_at(WIDTH / 2, HEIGHT / 2, "middle", "No corrections in the journal yet.", SMALL);
        return svg + "</svg>\n";
    }
    // The entries must be in order of time, as the first and last become the ends of the axis.
    axis_x axis = {entries.front().at, entries.back().at};
    // A single entry, or several within one day, still gets an axis a day long, which keeps x_of
    // from dividing by zero.
    if (axis.last - axis.first < 86400.0) axis.last = axis.first + 86400.0;
    double days_first = done ? (axis.first - fit.origin) / 86400.0 : 0.0;
    double days_last = done ? (axis.last - fit.origin) / 86400.0 : 0.0;

    panel upper = {TOP_Y, TOP_H, HUGE_VAL, -HUGE_VAL};
    panel lower = {LOW_Y, LOW_H, 0.0, 0.0};
    auto less_fit = [&](const history_entry& entry) {
        return entry.uncorrected - fit_value(&fit, (entry.at - fit.origin) / 86400.0);
    };
    for (const history_entry& entry : entries) {
        upper.low = std::min(upper.low, entry.uncorrected);
        upper.high = std::max(upper.high, entry.uncorrected);
        // The lower panel is centred on zero, so one largest distance is enough; noise_sigma is
        // added to leave room for the bar around the reading.
        if (done && (entry.kind == ENTRY_MANUAL || entry.kind == ENTRY_INSTALL)) lower.high = std::max(lower.high, std::fabs(less_fit(entry)) + fit.noise_sigma);
    }
    widen(&upper);
    /* the scale of the readings: automatic steps that stray further leave the panel */
    lower.high = std::max(lower.high * 1.15, MIN_RESIDUAL_SCALE);
    lower.low = -lower.high;
    bool local = facts->rtc_local;
    svg += frame(&upper, &axis, local, "uncorrected error, seconds (ahead +)");
    // The upper range comes from the entries alone, so the fitted line can run outside it and is
    // cut off at the panel's edge.
    svg += formatted("<clipPath id=\"upper\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/></clipPath>\n",
                     LEFT, upper.top, PLOT_WIDTH, upper.height);

    // The steps made so far, negated: what skewadj took the error to be.
    std::string steps = "<polyline fill=\"none\" stroke=\"#999999\" stroke-width=\"1.5\" points=\"";
    // The height before the current entry, starting from no error. An ordinary entry gives two
    // points at one x, the old height and the new, which draws a vertical step; leaving out the
    // first point gives the ramp.
    double believed = 0.0;
    for (const history_entry& entry : entries) {
        double x = x_of(&axis, entry.at);
        /* a folded stretch of steps is known only as its sum: a ramp */
        if (entry.kind != ENTRY_FOLD) steps += formatted("%.1f,%.1f ", x, y_of(&upper, believed));
        steps += formatted("%.1f,%.1f ", x, y_of(&upper, entry.uncorrected));
        believed = entry.uncorrected;
    }
    svg += steps + "\" clip-path=\"url(#upper)\"/>\n";

    if (done) {
        // The outline runs left to right along plus sigma, and the second loop comes back along
        // minus sigma, so the closed shape is the band around zero. Walking both edges in the same
        // direction would make the outline cross itself.
        std::string band = "<polygon fill=\"#2ca02c\" fill-opacity=\"0.25\" stroke=\"none\" points=\"";
        std::string line = formatted("<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"2\" points=\"", FIT);
        std::string upper_line = line;
        for (int step = 0; step <= BAND_STEPS; ++step) {
            double days = days_first + (days_last - days_first) * step / BAND_STEPS;
            double at = fit.origin + days * 86400.0;
            upper_line += formatted("%.1f,%.1f ", x_of(&axis, at), y_of(&upper, fit_value(&fit, days)));
            band += formatted("%.1f,%.1f ", x_of(&axis, at), y_of(&lower, fit_sigma(&fit, days)));
        }
        for (int step = BAND_STEPS; step >= 0; --step) {
            double days = days_first + (days_last - days_first) * step / BAND_STEPS;
            double at = fit.origin + days * 86400.0;
            band += formatted("%.1f,%.1f ", x_of(&axis, at), y_of(&lower, -fit_sigma(&fit, days)));
        }
        svg += upper_line + "\" clip-path=\"url(#upper)\"/>\n";

        svg += frame(&lower, &axis, local, "less the fitted drift, seconds");
        svg += formatted("<clipPath id=\"lower\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/></clipPath>\n",
                         LEFT, lower.top, PLOT_WIDTH, lower.height);
        svg += band + "\" clip-path=\"url(#lower)\"/>\n";
        std::string lower_steps = "<polyline fill=\"none\" stroke=\"#999999\" stroke-width=\"1\" points=\"";
        for (const history_entry& entry : entries) {
            double x = x_of(&axis, entry.at);
            double after = less_fit(entry);
            // Before an automatic step the uncorrected value was higher by that step: a step of +1
            // takes -3 to -4, so the first point lies at after + 1. Other entries give one point
            // and are joined by a sloping line.
            if (entry.kind == ENTRY_AUTO) {
                lower_steps += formatted("%.1f,%.1f ", x, y_of(&lower, after + static_cast<double>(entry.step)));
            }
            lower_steps += formatted("%.1f,%.1f ", x, y_of(&lower, after));
        }
        svg += lower_steps + "\" clip-path=\"url(#lower)\"/>\n";
        if (fit.rate_change) {
            double x = x_of(&axis, fit.change_at);
            const char* dashed = "stroke=\"#9467bd\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
            svg += line_at(x, upper.top, x, upper.top + upper.height, dashed);
            svg += line_at(x, lower.top, x, lower.top + lower.height, dashed);
            svg += text_at(x + 6, upper.top + 16, "start",
                           formatted("rate change, about %s: %+.2f to %+.2f ppm",
                                     reading_text(fit.change_at, local).substr(0, 10).c_str(),
                                     -fit.earlier_rate * 1e6, -fit.rate * 1e6),
                           "font-size=\"12\" fill=\"#9467bd\"");
        }
        // These come after the curves so that the marks lie on top. Each reading appears twice:
        // below at its residual, with a bar of one noise_sigma each way, and above at its
        // uncorrected error. The history entry behind point.entry must still be in place.
        for (const fit_point& point : fit.points) {
            double x = x_of(&axis, point.entry->at);
            double y = y_of(&lower, point.residual);
            std::string bar = formatted("stroke=\"%s\" stroke-width=\"1.5\"", point.verdict == POINT_USED ? HAND
                                                                                : point.verdict == POINT_BLUNDER
                                                                                    ? BLUNDER
                                                                                    : UNCONFIRMED);
            svg += line_at(x, y_of(&lower, point.residual - fit.noise_sigma), x,
                           y_of(&lower, point.residual + fit.noise_sigma), bar.c_str());
            svg += marker(x, y, point.verdict);
            svg += marker(x_of(&axis, point.entry->at), y_of(&upper, point.entry->uncorrected), point.verdict);
            if (point.verdict != POINT_USED) {
                /* near the right edge the words go to the left of the mark */
                bool right_edge = x > LEFT + PLOT_WIDTH - 180;
                svg += text_at(right_edge ? x - 9 : x + 9, y + 4, right_edge ? "end" : "start",
                               formatted("%s %s, %+.1f s", point.verdict == POINT_BLUNDER ? "blunder" : "unconfirmed",
                                         point.entry->when.substr(0, 10).c_str(), point.residual),
                               point.verdict == POINT_BLUNDER ? "font-size=\"12\" fill=\"#d62728\""
                                                              : "font-size=\"12\" fill=\"#ff7f0e\"");
            }
        }
    } else {
        // Without a fit there are no verdicts to show, so these readings get the ordinary mark, in
        // the upper panel only.
        for (const history_entry& entry : entries) {
            if (entry.kind == ENTRY_MANUAL || entry.kind == ENTRY_INSTALL) {
                svg += marker(x_of(&axis, entry.at), y_of(&upper, entry.uncorrected), POINT_USED);
            }
        }
        svg += text_at(WIDTH / 2, LOW_Y + LOW_H / 2, "middle", "Too few corrections by hand to fit a drift: two are needed.",
                       SMALL);
    }

    // The legend, under the title, each entry as wide as its words.
    double y = 54;
    double x = LEFT;
    // Writes the label beside the symbol at x, then moves x past it, so each symbol must be drawn
    // before its call. At 6.2 pixels a character, "fitted drift" takes 24 + 74.4 + 14 = 112.4.
    auto words = [&](const char* label) {
        svg += text_at(x + 24, y, "start", label, SMALL);
        x += 24 + 6.2 * static_cast<double>(std::string(label).size()) + 14;
    };
    svg += formatted("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\"/>\n", x + 9, y - 4, HAND);
    words("install, by hand (bar: noise)");
    svg += line_at(x, y - 4, x + 18, y - 4, "stroke=\"#999999\" stroke-width=\"2\"");
    bool folded = false;
    for (const history_entry& entry : entries) folded = folded || entry.kind == ENTRY_FOLD;
    words(folded ? "automatic steps (folded: a ramp)" : "automatic steps");
    svg += line_at(x, y - 4, x + 18, y - 4, "stroke=\"#2ca02c\" stroke-width=\"2\"");
    words("fitted drift");
    svg += formatted("<rect x=\"%.1f\" y=\"%.1f\" width=\"18\" height=\"8\" fill=\"#2ca02c\" fill-opacity=\"0.25\"/>\n",
                     x, y - 8);
    words("1-sigma band");
    if (fit.blunders > 0) {
        svg += marker(x + 9, y - 4, POINT_BLUNDER);
        words("blunder, left out");
    }
    if (fit.unconfirmed) {
        svg += formatted("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\"/>\n", x + 9, y - 4, UNCONFIRMED);
        words("unconfirmed");
    }
    // The inner formatted text is a temporary that lasts until the outer call returns, so its
    // c_str() stays valid there.
    if (done) {
        svg += text_at(LEFT + PLOT_WIDTH, HEIGHT - 22, "end",
                       formatted("fitted over %d of %zu readings (the install and by hand): %s; reading noise %.2f s", fit.used,
                                 fit.points.size(),
                                 formatted("%+.3f +/- %.3f ppm", -fit.rate * 1e6, fit.rate_sigma * 1e6).c_str(),
                                 fit.noise_sigma),
                       SMALL);
    }
    return svg + "</svg>\n";
}
