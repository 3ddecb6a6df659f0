/*
 * Maps times and seconds of error to SVG positions and writes the lines, words, axes and marks as
 * fragments of text. A panel's low and high must be settled, usually through widen, before y_of or
 * frame uses them, since each position is worked out from the scale at that moment. The grid and
 * the data share x_of and y_of, which keeps them in register. Nothing is kept between calls.
 */
#include "report/svg_canvas.h"

#include <cmath>
#include <ctime>

#include "model/drift_fit.h"
#include "model/status_facts.h"
#include "report/report_text.h"

namespace {

constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A step of 1, 2 or 5 times a power of ten giving about six lines.
double tick_step(double span) {
    // Expects a span above zero, for the logarithm. A span of 10 gives 1.67 raw and a power of 1,
    // so the step is 2; a span of 50 gives 8.33, which passes 5 and ends at 10.
    double raw = span / 6.0;
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double times : {1.0, 2.0, 5.0}) {
        if (raw <= times * power) return times * power;
    }
    return 10.0 * power;
}

}  // namespace

const char* colour_of(int verdict) {
    return verdict == POINT_BLUNDER ? BLUNDER : verdict == POINT_UNCONFIRMED ? UNCONFIRMED : HAND;
}

// A plain linear scale: first falls on LEFT and last on LEFT + PLOT_WIDTH. The two must differ,
// and a time outside them lands outside the plot.
double x_of(const axis_x* axis, double at) { return LEFT + (at - axis->first) / (axis->last - axis->first) * PLOT_WIDTH; }

double y_of(const panel* area, double seconds) {
    // SVG counts downwards, so the distance is taken from high: the greatest value lies at the
    // panel's top edge.
    return area->top + (area->high - seconds) / (area->high - area->low) * area->height;
}

void widen(panel* area) {
    // Keeps a flat or nearly flat history from giving a scale of no height. With low and high both
    // 3, the range becomes 2 to 4, and the margin of 0.12 makes it 1.88 to 4.12.
    if (area->high - area->low < 2.0) {
        double middle = (area->high + area->low) / 2.0;
        area->low = middle - 1.0;
        area->high = middle + 1.0;
    }
    double margin = (area->high - area->low) * 0.06;
    area->low -= margin;
    area->high += margin;
}

// The words go into the markup as given, so characters that XML reserves must not be in them.
std::string text_at(double at_x, double at_y, const char* anchor, const std::string& words, const char* style) {
    return formatted("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\" %s>%s</text>\n", at_x, at_y, anchor, style,
                     words.c_str());
}

std::string line_at(double from_x, double from_y, double to_x, double to_y, const char* style) {
    return formatted("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" %s/>\n", from_x, from_y, to_x, to_y,
                     style);
}

std::string frame(const panel* area, const axis_x* axis, bool local, const char* label) {
    std::string text;
    double step = tick_step(area->high - area->low);
    // Counts in whole steps and multiplies, so that rounding errors do not add up from line to
    // line and the zero line is found by an exact test.
    for (auto tick = static_cast<long>(std::ceil(area->low / step)); static_cast<double>(tick) * step <= area->high; ++tick) {
        double seconds = static_cast<double>(tick) * step;
        double down = y_of(area, seconds);
        text += line_at(LEFT, down, LEFT + PLOT_WIDTH, down, tick == 0 ? AXIS : GRID);
        text += text_at(LEFT - 8, down + 4, "end", formatted("%+g", tick == 0 ? 0.0 : seconds), SMALL);
    }
    // A line at the first of each month, named, with the year at January
    // and at the first line.
    tm month = calendar_of(axis->first, local);
    // Going back to the first of the month before counting on keeps a start on the 31st from
    // spilling over into a later month.
    month.tm_mday = 1;
    month.tm_hour = month.tm_min = month.tm_sec = 0;
    // Leaves it to mktime to find out for each month whether summer time holds.
    month.tm_isdst = -1;
    bool first_label = true;
    double span_days = (axis->last - axis->first) / SECONDS_PER_DAY;
    // Beyond 800 days the month names would crowd, so January, April, July and October alone are
    // drawn.
    int every = span_days > 800 ? 3 : 1;
    for (int count = 0; count < 400; ++count) {
        // Counts up before drawing, so the first line is that of the month after the one in which
        // the axis starts.
        ++month.tm_mon;
        // The conversion brings its argument into range, so it gets a copy. The month in the
        // original may run past 11: from November on, 12 becomes January of the next year in
        // probe, whose fields then name the line.
        tm probe = month;
        double at = static_cast<double>(local ? mktime(&probe) : timegm(&probe));
        if (at > axis->last) break;
        if (probe.tm_mon % every != 0) continue;
        double across = x_of(axis, at);
        text += line_at(across, area->top, across, area->top + area->height, GRID);
        std::string name = MONTHS[probe.tm_mon];
        if (probe.tm_mon == 0 || first_label) name += formatted(" %d", probe.tm_year + 1900);
        first_label = false;
        text += text_at(across, area->top + area->height + 16, "middle", name, SMALL);
    }
    text += formatted("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" %s/>\n", LEFT,
                      area->top, PLOT_WIDTH, area->height, AXIS);
    double middle = area->top + area->height / 2;
    text += formatted("<text x=\"28\" y=\"%.1f\" text-anchor=\"middle\" transform=\"rotate(-90 28 %.1f)\" %s>%s</text>\n",
                      middle, middle, SMALL, label);
    return text;
}

std::string marker(double at_x, double at_y, int verdict) {
    // A blunder is two crossing strokes, 12 units each way, so it can be told from the circles
    // without its colour.
    if (verdict == POINT_BLUNDER) {
        std::string style = formatted("stroke=\"%s\" stroke-width=\"2.5\"", BLUNDER);
        return line_at(at_x - 6, at_y - 6, at_x + 6, at_y + 6, style.c_str()) +
               line_at(at_x - 6, at_y + 6, at_x + 6, at_y - 6, style.c_str());
    }
    return formatted("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"%s\" stroke=\"white\" stroke-width=\"1\"/>\n",
                     at_x, at_y, colour_of(verdict));
}
