// The journal's history and the drift fitted over it in every form of the
// report, each built from the facts and the drift gathered.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/status_drift.h"
#include "model/status_facts.h"

using key_value = std::pair<const char*, std::string>;

// The fit's lines of the report for people, and the small plot that follows them.
std::vector<key_value> drift_lines_for_people(const status_facts* facts, const status_drift* drift);
std::string drift_plot(const status_facts* facts, const status_drift* drift, int columns, int rows);
// The members of the JSON object, values already in JSON.
std::vector<key_value> drift_members_json(const status_facts* facts, const status_drift* drift);
// The metrics, whole Prometheus text.
std::string drift_metrics(const status_drift* drift);
// The history as a table for people.
std::string drift_table(const status_facts* facts, const status_drift* drift);
// The history as an SVG picture.
std::string drift_svg(const status_facts* facts, const status_drift* drift);
