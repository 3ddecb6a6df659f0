# Writes the picture of the demonstration's clock errors as SVG, from lines of
# "day error-before error-after error-left-alone" (seconds). hand_day is the
# day of the correction by hand: the lower panel's scale is set by the days
# after it, and the climb before it leaves the panel at its top.
function x_of(day) { return LEFT + day / MAX_DAY * WIDTH }
function top_y(seconds) { return TOP_Y + TOP_H - (seconds / 60 - TOP_MIN) / (TOP_MAX - TOP_MIN) * TOP_H }
function low_y(seconds) { return LOW_Y + LOW_H / 2 - seconds / LOW_RANGE * LOW_H / 2 }
function line(x1, y1, x2, y2, style) {
    printf "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" %s/>\n", x1, y1, x2, y2, style
}
function text(x, y, anchor, words, style) {
    printf "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\" %s>%s</text>\n", x, y, anchor, style, words
}
function abs(value) { return value < 0 ? -value : value }
{
    day[NR] = $1; before[NR] = $2; after[NR] = $3; alone[NR] = $4
    if ($1 > MAX_DAY) MAX_DAY = $1
    if ($1 > hand_day && abs($2) > LOW_RANGE) LOW_RANGE = abs($2)
    if ($1 > hand_day && abs($3) > LOW_RANGE) LOW_RANGE = abs($3)
    if ($4 / 60 > TOP_MAX) TOP_MAX = $4 / 60
}
END {
    LEFT = 80; WIDTH = 760; TOP_Y = 60; TOP_H = 260; LOW_Y = 400; LOW_H = 180
    TOP_MIN = -1; TOP_MAX = int(TOP_MAX) + 1
    LOW_RANGE = int(LOW_RANGE) + 1
    GRID = "stroke=\"#dddddd\" stroke-width=\"1\""
    AXIS = "stroke=\"#444444\" stroke-width=\"1\""
    SMALL = "font-size=\"12\" fill=\"#444444\""
    printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"900\" height=\"640\" viewBox=\"0 0 900 640\" font-family=\"sans-serif\">\n"
    printf "<rect width=\"900\" height=\"640\" fill=\"white\"/>\n"
    printf "<clipPath id=\"lower\"><rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/></clipPath>\n", LEFT, LOW_Y, WIDTH, LOW_H
    text(450, 28, "middle", "Two PCs whose real-time clocks gain 23 ppm, over a year", "font-size=\"18\" fill=\"#222222\"")

    for (minutes = TOP_MIN; minutes <= TOP_MAX; minutes++) {
        line(LEFT, top_y(minutes * 60), LEFT + WIDTH, top_y(minutes * 60), GRID)
        text(LEFT - 8, top_y(minutes * 60) + 4, "end", minutes, SMALL)
    }
    for (seconds = -LOW_RANGE; seconds <= LOW_RANGE; seconds++) {
        line(LEFT, low_y(seconds), LEFT + WIDTH, low_y(seconds), GRID)
        text(LEFT - 8, low_y(seconds) + 4, "end", (seconds > 0 ? "+" : "") seconds, SMALL)
    }
    for (month_day = 0; month_day <= MAX_DAY; month_day += 30) {
        line(x_of(month_day), TOP_Y, x_of(month_day), TOP_Y + TOP_H, GRID)
        line(x_of(month_day), LOW_Y, x_of(month_day), LOW_Y + LOW_H, GRID)
        text(x_of(month_day), TOP_Y + TOP_H + 16, "middle", month_day, SMALL)
        text(x_of(month_day), LOW_Y + LOW_H + 16, "middle", month_day, SMALL)
    }
    line(LEFT, TOP_Y, LEFT, TOP_Y + TOP_H, AXIS)
    line(LEFT, LOW_Y, LEFT, LOW_Y + LOW_H, AXIS)
    line(LEFT, top_y(0), LEFT + WIDTH, top_y(0), AXIS)
    line(LEFT, low_y(0), LEFT + WIDTH, low_y(0), AXIS)
    text(LEFT + WIDTH / 2, TOP_Y + TOP_H + 34, "middle", "days since skewadj -i", SMALL)
    text(LEFT + WIDTH / 2, LOW_Y + LOW_H + 34, "middle", "days since skewadj -i", SMALL)
    printf "<text x=\"24\" y=\"%.1f\" text-anchor=\"middle\" transform=\"rotate(-90 24 %.1f)\" %s>clock error, minutes</text>\n", TOP_Y + TOP_H / 2, TOP_Y + TOP_H / 2, SMALL
    printf "<text x=\"24\" y=\"%.1f\" text-anchor=\"middle\" transform=\"rotate(-90 24 %.1f)\" %s>clock error, seconds</text>\n", LOW_Y + LOW_H / 2, LOW_Y + LOW_H / 2, SMALL
    text(LEFT + 8, LOW_Y - 10, "start", "The PC with skewadj, seconds: before each morning run (grey) and after it (blue)", "font-size=\"13\" fill=\"#222222\"")

    printf "<polyline fill=\"none\" stroke=\"#d62728\" stroke-width=\"2\" points=\""
    for (row = 1; row <= NR; row++) printf "%.1f,%.1f ", x_of(day[row]), top_y(alone[row])
    printf "\"/>\n<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"2\" points=\""
    for (row = 1; row <= NR; row++) printf "%.1f,%.1f ", x_of(day[row]), top_y(after[row])
    printf "\"/>\n"
    printf "<g clip-path=\"url(#lower)\">\n"
    printf "<polyline fill=\"none\" stroke=\"#999999\" stroke-width=\"1\" points=\""
    for (row = 1; row <= NR; row++) printf "%.1f,%.1f ", x_of(day[row]), low_y(before[row])
    printf "\"/>\n<polyline fill=\"none\" stroke=\"#1f77b4\" stroke-width=\"2\" points=\""
    for (row = 1; row <= NR; row++) printf "%.1f,%.1f ", x_of(day[row]), low_y(after[row])
    printf "\"/>\n</g>\n"
    text(x_of(MAX_DAY) - 4, top_y(alone[NR]) - 10, "end", sprintf("left alone: %+.0f s", alone[NR]), "font-size=\"13\" fill=\"#d62728\"")
    text(x_of(MAX_DAY) - 4, top_y(after[NR]) - 8, "end", sprintf("with skewadj: %+.1f s", after[NR]), "font-size=\"13\" fill=\"#1f77b4\"")
    text(x_of(hand_day) + 6, LOW_Y + 16, "start", "day " hand_day ": corrected by hand", SMALL)
    line(x_of(hand_day), LOW_Y, x_of(hand_day), LOW_Y + LOW_H, "stroke=\"#999999\" stroke-dasharray=\"4 3\"")
    printf "</svg>\n"
}
