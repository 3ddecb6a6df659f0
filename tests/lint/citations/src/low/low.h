// The fixture's one header.
#pragma once

constexpr int WAIT_LIMIT_MS = 2000;
int low_value();
