// The SVG picture's canvas: its layout and colours, the panels' scales, and
// the axes, words and marks every panel draws with.
#pragma once

#include <string>

constexpr double WIDTH = 960.0;
constexpr double HEIGHT = 1010.0;
constexpr double LEFT = 90.0;
constexpr double PLOT_WIDTH = 800.0;
constexpr double CLOCK_Y = 95.0;
constexpr double CLOCK_H = 290.0;
constexpr double TOP_Y = 450.0;
constexpr double TOP_H = 210.0;
constexpr double LOW_Y = 720.0;
constexpr double LOW_H = 200.0;
constexpr int BAND_STEPS = 200;
constexpr double MIN_RESIDUAL_SCALE = 3.0;  /* seconds, each way */
constexpr const char* SMALL = "font-size=\"12\" fill=\"#444444\"";
constexpr const char* GRID = "stroke=\"#e0e0e0\" stroke-width=\"1\"";
constexpr const char* AXIS = "stroke=\"#444444\" stroke-width=\"1\"";
constexpr const char* HAND = "#1f77b4";
constexpr const char* BLUNDER = "#d62728";
constexpr const char* UNCONFIRMED = "#ff7f0e";
constexpr const char* FIT = "#2ca02c";
constexpr const char* CLOCK = "#222222";
constexpr const char* NOW = "#9467bd";
constexpr const char* OFF_SHADE = "#c8c8d8";

struct panel {
    double top;
    double height;
    double low;
    double high;
};

struct axis_x {
    double first;
    double last;
};

// Where seconds since 1970 fall across the plot, and seconds of error down a panel.
double x_of(const axis_x* axis, double at);
double y_of(const panel* area, double seconds);

// Opens the panel's scale to at least 2 s, with a margin either side.
void widen(panel* area);

std::string text_at(double at_x, double at_y, const char* anchor, const std::string& words, const char* style);
std::string line_at(double from_x, double from_y, double to_x, double to_y, const char* style);

// The panel's grid of seconds, named at the left; a line at the first of
// each month, named; label up its left side.
std::string frame(const panel* area, const axis_x* axis, bool local, const char* label);

// The colour of a reading's POINT_ verdict.
const char* colour_of(int verdict);

// A reading's mark: a circle coloured by its POINT_ verdict, a cross for a blunder.
std::string marker(double at_x, double at_y, int verdict);
