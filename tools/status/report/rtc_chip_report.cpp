/*
 * Turns the book of learned RTC chips into a sentence, a JSON array or Prometheus samples. Each
 * form walks the first count devices in their stored order, and has its own answer for an empty
 * book. The two machine-read forms share the escaping of the device path and the word for the
 * update interrupt, while the one for people spells the interrupt's state out itself.
 */
#include "report/rtc_chip_report.h"

#include "machine/chip/rtc_chip.h"

namespace {

// Quotes and backslashes escaped, as both JSON and Prometheus labels want:
// a device's path holds no control character.
std::string escaped(const char* text) {
    std::string result;
    for (const char* at = text; *at != '\0'; ++at) {
        // The backslash goes in ahead of the character it protects; other characters pass through
        // unchanged.
        if (*at == '"' || *at == '\\') result += '\\';
        result += *at;
    }
    return result;
}

}  // namespace

std::string rtc_chip_for_people(const status_facts* facts) {
    const rtc_chip_book& book = facts->chips;
    if (book.count == 0) return "not learned yet";
    std::string text;
    for (int index = 0; index < book.count; ++index) {
        const rtc_chip_learned& learned = book.devices[index];
        if (index > 0) text += "; ";
        // Starting from a std::string makes each following + join text, where two bare character
        // pointers could not be added. One setting takes the singular; zero and larger counts take
        // the plural.
        text += std::string(learned.device) + " " + rtc_chip_name(learned.kind) + ", learned " + learned.date +
                ", borne out by " + std::to_string(learned.evidence) +
                (learned.evidence == 1 ? " setting" : " settings") + ", update interrupt " +
                (!learned.updates_tried ? "not tried yet (polled)"
                                        : learned.updates_trusted ? "waited for" : "not waited for (polled)");
    }
    return text;
}

// Only the device is escaped; the kind, date and interrupt word go in as they are, so they must
// hold no quote or backslash.
std::string rtc_chip_json(const status_facts* facts) {
    const rtc_chip_book& book = facts->chips;
    if (book.count == 0) return "[]";
    std::string text = "[";
    for (int index = 0; index < book.count; ++index) {
        const rtc_chip_learned& learned = book.devices[index];
        // The separator goes before each element but the first, so the array has no trailing
        // comma.
        if (index > 0) text += ", ";
        text += "{\"device\": \"" + escaped(learned.device) + "\", \"kind\": \"" + rtc_chip_name(learned.kind) +
                "\", \"evidence\": " + std::to_string(learned.evidence) + ", \"learned\": \"" + learned.date +
                "\", \"update_interrupt\": \"" + rtc_chip_updates_word(&learned) + "\"}";
    }
    return text + "]";
}

std::string rtc_chip_prometheus(const status_facts* facts) {
    const rtc_chip_book& book = facts->chips;
    // Returns before the header is built, so that no HELP and TYPE lines stand without a sample.
    if (book.count == 0) return "";
    std::string text =
        "# HELP skewadj_rtc_chip_evidence_settings The settings that bore out the RTC chip's kind skewadj learned.\n"
        "# TYPE skewadj_rtc_chip_evidence_settings gauge\n";
    // The header above is written once for the metric, and the devices differ in their labels
    // alone.
    for (int index = 0; index < book.count; ++index) {
        const rtc_chip_learned& learned = book.devices[index];
        text += "skewadj_rtc_chip_evidence_settings{device=\"" + escaped(learned.device) + "\",kind=\"" +
                rtc_chip_name(learned.kind) + "\",update_interrupt=\"" + rtc_chip_updates_word(&learned) + "\"} " +
                std::to_string(learned.evidence) + "\n";
    }
    return text;
}
