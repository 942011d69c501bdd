// The clock of the date built-ins and of the current_* variables: now in whole seconds since 1970, read through
// the playback so that a recorded run sees the dates it was recorded with, and the time zone the game chose.
#pragma once

#include <cstdint>
#include <ctime>

int64_t DateClock_Now();

// Local time unless the game chose UTC (date_set_timezone); each game starts in local time.
bool DateClock_IsUtc();
void DateClock_SetUtc(bool utc);

// Now, broken down in the chosen zone.
std::tm DateClock_CurrentTm();
