// The run loop's clock in microseconds and its frame sleep.
#pragma once

#include <cstdint>

void Timing_Init();
// Microseconds since Timing_Init.
uint64_t Timing_Time();
// Sleeps us microseconds (at most 3 s): a coarse wait that stops a sleep margin early, then the message
// pump spins out the rest.
void Timing_Sleep(int64_t us);
