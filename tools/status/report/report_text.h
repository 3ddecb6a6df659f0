// The three forms of the report, each built whole in memory so that it is
// written in one piece.
#pragma once

#include <string>

#include "model/formatted.h"
#include "model/status_facts.h"

std::string report_for_people(const status_facts* facts);
std::string report_json(const status_facts* facts);
std::string report_prometheus(const status_facts* facts);

// A number of the information file written as skewadj writes it (the
// factor and residue with 13 significant digits, the total with 7), so that
// the report shows the file's own digits.
std::string file_number(double value, const char* format);

// YYYY-MM-DD HH:MM:SS.
std::string time_text(const time_record* time);


constexpr const char* FACTOR_DIGITS = "%.13lg";
constexpr const char* TOTAL_DIGITS = "%.7lg";
