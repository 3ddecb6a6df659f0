// The forms of the report, one row each: the option that asks for it and
// the renderer that makes it. A form is known by its place in the table;
// the first, the report for people, has no option.
#pragma once

#include <string>

#include "model/status_drift.h"
#include "model/status_facts.h"

struct report_form {
    const char* option;
    /* tells the run that has just ended: reads no clock, warns of nothing */
    bool tells_last_run;
    std::string (*render)(const status_facts* facts, const status_drift* drift);
};

constexpr int REPORT_FOR_PEOPLE = 0;

// The form at its place in the table.
const report_form* report_form_at(int place);

// The place of the form the option asks for, or REPORT_FOR_PEOPLE for an
// argument that names none.
int report_form_of(const char* option);
