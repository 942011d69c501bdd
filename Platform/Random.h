// The engine's pseudo-random generator (WELL512a with a selectable tempering constant), one per process.
#pragma once

#include <cstdint>

int32_t Random_Seed(int32_t seed);
int32_t Random_GetSeed();
void Random_UseOldVersion(bool old);
uint32_t Random_Next();
double Random_Real(double x);
// 0 to |n| - 1; a bound of 0 answers 0.
int32_t Random_Int(int32_t n);
