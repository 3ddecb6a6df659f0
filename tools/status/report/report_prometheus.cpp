// The report as metrics in the Prometheus text format, for the node
// exporter's textfile collector: base units, the factor as a ratio, points
// in time as seconds since 1970. The kernel's own offset and sync status are
// left to the node exporter's timex collector.
#include "report/report_text.h"
#include "report/drift_report.h"
#include "report/rtc_chip_report.h"

namespace {

// A label value: backslash, double quote and line feed escaped.
std::string label_value(const std::string& text) {
    // Works in one pass over the input, so a backslash added here is not itself escaped again. The
    // text a"b becomes a\"b, and a line feed becomes a backslash and the letter n, which keeps the
    // sample on one line.
    std::string result;
    for (char ch : text) {
        if (ch == '\\' || ch == '"') {
            result += '\\';
            result += ch;
        } else if (ch == '\n') {
            result += "\\n";
        } else {
            result += ch;
        }
    }
    return result;
}

// Writes one metric with its HELP and TYPE lines. The sample is joined straight to the name, so it
// must begin with a label block or with the space before the number; value and value_text supply
// that space.
void gauge(std::string* text, const char* name, const char* help, const std::string& sample) {
    *text += formatted("# HELP %s %s\n# TYPE %s gauge\n%s%s\n", name, help, name, name, sample.c_str());
}

// Ten significant digits hold a present-day time in seconds since 1970 to the whole second:
// 1767225600 prints in full, while a fraction after it would be rounded away.
std::string value(double number) { return formatted(" %.10g", number); }

// For numbers already turned to text with the file's own digits, which a second formatting as a
// double with ten digits would shorten.
std::string value_text(const std::string& number) { return formatted(" %s", number.c_str()); }

}  // namespace

// The metrics from the file's record come first and are present in every report; those that rest
// on a clock reading, an offset, a slew or a drift are added only when the facts hold them. A
// missing fact thus gives no sample instead of a misleading zero.
std::string report_prometheus(const status_facts* facts) {
    const inf_record& record = facts->record;
    status_figures figures = {};
    derive_status_figures(facts, &figures);
    // The record's times are calendar fields, so the same timescale has to be passed to each
    // conversion to seconds below.
    bool local = facts->rtc_local;
    std::string text;
    gauge(&text, "skewadj_info", "The information file reported on and the timescale its real-time clock keeps.",
          formatted("{file=\"%s\",timescale=\"%s\"} 1", label_value(facts->inf_file).c_str(), local ? "local" : "utc"));
    gauge(&text, "skewadj_adjustment_factor_ratio",
          "Seconds of correction per second of elapsed time (negative: the real-time clock gains).",
          value_text(file_number(record.adj_factor, FACTOR_DIGITS)));
    gauge(&text, "skewadj_residue_seconds", "Fraction of a second owed but not yet applied.",
          value_text(file_number(record.adj_residue, FACTOR_DIGITS)));
    gauge(&text, "skewadj_calibration_correction_seconds",
          "Seconds of correction applied since the calibration period began.",
          value_text(file_number(record.adj_total, TOTAL_DIGITS)));
    gauge(&text, "skewadj_calibration_start_timestamp_seconds", "When the calibration period began.",
          value(epoch_seconds(&record.base_time, local)));
    gauge(&text, "skewadj_last_adjustment_timestamp_seconds", "When the last automatic adjustment was made.",
          value(epoch_seconds(&record.last_adjust, local)));
    // Zero stands for no uncertainty worked out, and as a metric it would read as a factor known
    // perfectly, so it is left out.
    if (figures.factor_uncertainty > 0.0) {
        gauge(&text, "skewadj_adjustment_factor_uncertainty_ratio",
              "What a correction by hand off by half a second makes the factor off by, over the period so far.",
              value(figures.factor_uncertainty));
    }
    if (facts->clock_read) {
        gauge(&text, "skewadj_rtc_timestamp_seconds", "The real-time clock's reading.",
              value(epoch_seconds(&facts->now, local)));
        gauge(&text, "skewadj_correction_due_seconds",
              "The step an automatic adjustment would make at that reading.", value(facts->due_seconds));
    }
    if (facts->offset_known) {
        gauge(&text, "skewadj_rtc_offset_seconds", "The real-time clock minus the system clock, at a tick.",
              formatted(" %.6f", facts->rtc_minus_system));
    }
    if (facts->slew_known) {
        gauge(&text, "skewadj_system_clock_slew_seconds", "The offset the kernel still has to slew the system clock by.",
              formatted(" %.6f", facts->slew_left));
    }
    if (facts->drift != nullptr) text += drift_metrics(facts->drift);
    text += rtc_chip_prometheus(facts);
    return text;
}
