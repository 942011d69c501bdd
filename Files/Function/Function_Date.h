// Date-time values: days since 30 December 1899 as reals, the fraction the time of day.
#pragma once

#include <ctime>

// Now, broken down by the time-zone setting of the date built-ins.
std::tm Date_CurrentTm();
