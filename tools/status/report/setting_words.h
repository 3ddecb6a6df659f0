// The words for a setting made elsewhere, in every report that tells it.
#pragma once

#include <string>

#include "model/drift_fit.h"

// "the clock was set wrong before 2027-03-02: -300 s taken as a setting", or
// for one the next reading must confirm "unconfirmed: the clock may have
// been set wrong before ... (-300 s), which the next correction tells";
// empty when the readings tell of none.
std::string set_wrong_text(const drift_fit* fit, bool local);

// The date of the reading that found it, as the report writes dates.
std::string set_wrong_date(const drift_fit* fit, bool local);

// The mark of the reading that found it in a picture: "set wrong before
// it: -300 s", "?" after "wrong" while unconfirmed.
std::string set_wrong_label(const drift_fit* fit);

// The offer of --apply-rate when it restores the rate the setting displaced.
std::string restore_offer_text(const std::string& command);
