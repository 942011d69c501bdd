/*
 * Passes the current seconds through the playback, then splits them into calendar fields by one
 * shared flag.
 */
#include "Files/IO/DateClock.h"

#include "Files/IO/IO_Replay.h"

namespace
{
bool g_DateUtc = false;
}

int64_t DateClock_Now()
{
    return Replay_Int(REPLAY_DATE, int64_t(std::time(nullptr)));
}

bool DateClock_IsUtc()
{
    return g_DateUtc;
}

void DateClock_SetUtc(bool utc)
{
    g_DateUtc = utc;
}

std::tm DateClock_CurrentTm()
{
    std::tm parts{};
    // Only the seconds are replayed; local fields still follow the zone of the machine playing
    // back.
    const auto now = std::time_t(DateClock_Now());
    if (g_DateUtc)
        gmtime_r(&now, &parts);
    else
        localtime_r(&now, &parts);
    return parts;
}
