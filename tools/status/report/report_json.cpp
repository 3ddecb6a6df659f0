// The report for scripts: one JSON object. Values the run did not measure
// are null.
#include "report/report_text.h"
#include "report/drift_report.h"
#include "report/rtc_chip_report.h"

namespace {

// A JSON string: quotes, backslashes and control characters escaped; other
// bytes as they are.
std::string quoted(const std::string& text) {
    std::string result(1, '"');
    for (char ch : text) {
        // A plain char may be signed; bytes from 0x80 up would then be negative, pass the test
        // below 0x20 and be escaped, which would break UTF-8 text.
        unsigned char byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            result += '\\';
            result += ch;
        } else if (byte < 0x20) {
            result += formatted("\\u%04x", byte);
        } else {
            result += ch;
        }
    }
    result += '"';
    return result;
}

// The value is finished JSON text, written out untouched, so strings must have gone through quoted
// before they are stored here.
struct member {
    const char* name;
    std::string value;
};

// Ten significant digits hold a present-day time since 1970 to the whole second, such as
// 1700000000. The value must be finite, as JSON has no form for infinity or NaN.
std::string number(double value) { return formatted("%.10g", value); }

}  // namespace

std::string report_json(const status_facts* facts) {
    const inf_record& record = facts->record;
    status_figures figures = {};
    // Must come before the table below, which reads the derived figures while it is being filled.
    derive_status_figures(facts, &figures);
    const std::string none = "null";
    bool read = facts->clock_read;
    // The factor is a correction, so its sign is opposite to the clock's drift: a negative factor
    // means that the RTC gains.
    const char* drift = record.adj_factor < 0.0 ? "gains" : record.adj_factor > 0.0 ? "loses" : "none";

    // The order here is the order of the output. Each conditional evaluates only the branch it
    // takes, so facts->now is not converted when the clock was not read, and the member is null.
    // An uncertainty of zero or less also counts as unknown.
    const member members[] = {
        {"file", quoted(facts->inf_file)},
        {"timescale", quoted(facts->rtc_local ? "local" : "utc")},
        {"adjustment_factor", file_number(record.adj_factor, FACTOR_DIGITS)},
        {"factor_ppm", number(figures.factor_ppm)},
        {"factor_seconds_per_day", number(figures.factor_seconds_per_day)},
        {"drift", quoted(drift)},
        {"factor_beyond_200_ppm", factor_beyond_drift(record.adj_factor) ? "true" : "false"},
        {"residue_seconds", file_number(record.adj_residue, FACTOR_DIGITS)},
        {"total_correction_seconds", file_number(record.adj_total, TOTAL_DIGITS)},
        {"calibration_start", quoted(time_text(&record.base_time))},
        {"calibration_start_timestamp_seconds", number(epoch_seconds(&record.base_time, facts->rtc_local))},
        {"calibration_seconds", number(figures.calibration_seconds)},
        {"calibration_until", quoted(read ? "rtc" : "last_adjustment")},
        {"factor_uncertainty_ppm", figures.factor_uncertainty > 0.0 ? number(figures.factor_uncertainty * 1e6) : none},
        {"last_adjustment", quoted(time_text(&record.last_adjust))},
        {"last_adjustment_timestamp_seconds", number(epoch_seconds(&record.last_adjust, facts->rtc_local))},
        {"since_adjustment_seconds", read ? number(figures.since_adjustment) : none},
        {"rtc", read ? quoted(time_text(&facts->now)) : none},
        {"rtc_timestamp_seconds", read ? number(epoch_seconds(&facts->now, facts->rtc_local)) : none},
        {"correction_due_seconds", read ? formatted("%d", facts->due_seconds) : none},
        {"residue_after_seconds", read ? file_number(facts->residue_after, FACTOR_DIGITS) : none},
        {"rtc_offset_seconds", facts->offset_known ? formatted("%.6f", facts->rtc_minus_system) : none},
        {"ntp_synchronised", facts->sync_known ? (facts->synchronised ? "true" : "false") : none},
        {"system_clock_slew_seconds", facts->slew_known ? formatted("%.6f", facts->slew_left) : none},
        {"rtc_chips", rtc_chip_json(facts)},
    };
    std::string text = "{\n";
    // The comma goes before each member but the first, so none trails after the last, which JSON
    // would reject.
    bool first = true;
    for (const member& each : members) {
        if (!first) text += ",\n";
        first = false;
        text += formatted("  %s: %s", quoted(each.name).c_str(), each.value.c_str());
    }
    // Without a drift these members are missing, not null. Each can start with a comma because the
    // table above is never empty.
    if (facts->drift != nullptr) {
        for (const key_value& each : drift_members_json(facts, facts->drift)) {
            text += formatted(",\n  %s: %s", quoted(each.first).c_str(), each.second.c_str());
        }
    }
    return text + "\n}\n";
}
