// The calibration state kept from one run to the next, as the information
// file holds it.
#pragma once

#include "timecal/time_record.h"

struct inf_record {
    double adj_factor;        /* seconds of correction per second of elapsed time */
    double adj_residue;       /* fraction of a second owed but not yet applied */
    double adj_total;         /* seconds applied since base_time */
    time_record last_adjust;  /* the reading just after the last automatic adjustment */
    time_record base_time;    /* the start of the calibration period */
};
