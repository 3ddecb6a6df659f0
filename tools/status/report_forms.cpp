#include "report_forms.h"

#include <cstring>

#include "report/drift_report.h"
#include "report/report_text.h"
#include "talk/last_run.h"

namespace {

std::string for_people(const status_facts* facts, const status_drift* /*drift*/) { return report_for_people(facts); }
std::string json(const status_facts* facts, const status_drift* /*drift*/) { return report_json(facts); }
std::string prometheus(const status_facts* facts, const status_drift* /*drift*/) { return report_prometheus(facts); }
std::string last_run(const status_facts* facts, const status_drift* drift) {
    return last_run_line(facts, drift, facts->slew_known, facts->slew_left);
}

constexpr report_form FORMS[] = {
    {"", false, for_people},
    {"--json", false, json},
    {"--prometheus", false, prometheus},
    {"--history", false, drift_table},  /* the journal's corrections as a table */
    {"--svg", false, drift_svg},        /* the same as a picture */
    {"--last-run", true, last_run},     /* one line: what the last run did, for the service's journal */
};

}  // namespace

const report_form* report_form_at(int place) { return &FORMS[place]; }

int report_form_of(const char* option) {
    for (int place = REPORT_FOR_PEOPLE + 1; place < static_cast<int>(sizeof FORMS / sizeof FORMS[0]); ++place) {
        if (std::strcmp(option, FORMS[place].option) == 0) return place;
    }
    return REPORT_FOR_PEOPLE;
}
