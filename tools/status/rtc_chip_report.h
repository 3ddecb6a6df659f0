// What skewadj has learned of each RTC chip (the .rtc file beside the
// information file, machine/chip/rtc_chip_file.h), in each form of the report.
#pragma once

#include <string>

// One line's value for people: "/dev/rtc0 pc, learned 2027-01-04, borne out
// by 12 settings, update interrupt waited for"; devices apart by "; ";
// "not learned yet" where the file is missing or not trusted.
std::string rtc_chip_for_people(const char* inf_file);

// A JSON array of {"device", "kind", "evidence", "learned", "update_interrupt"}.
std::string rtc_chip_json(const char* inf_file);

// The gauge skewadj_rtc_chip_evidence_settings{device,kind,update_interrupt}
// per device, with its HELP and TYPE; empty where nothing is learned.
std::string rtc_chip_prometheus(const char* inf_file);
