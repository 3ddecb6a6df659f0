// What skewadj has learned of each RTC chip, in each form of the report.
#pragma once

#include <string>

#include "model/status_facts.h"

// One line's value for people: "/dev/rtc0 pc, learned 2027-01-04, borne out
// by 12 settings, update interrupt waited for"; devices apart by "; ";
// "not learned yet" where nothing is learned.
std::string rtc_chip_for_people(const status_facts* facts);

// A JSON array of {"device", "kind", "evidence", "learned", "update_interrupt"}.
std::string rtc_chip_json(const status_facts* facts);

// The gauge skewadj_rtc_chip_evidence_settings{device,kind,update_interrupt}
// per device, with its HELP and TYPE; empty where nothing is learned.
std::string rtc_chip_prometheus(const status_facts* facts);
