// The direct forms of the general built-ins that compiled game code calls as plain functions: the same
// numbers as the registered built-ins, without building argument values.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

// Random numbers, from the one shared generator.
double Math_Random(double x);
double Math_RandomRange(double a, double b);
int64_t Math_IRandom(int32_t n);
int32_t Math_IRandomRange(int32_t a, int32_t b);
void Math_Choose(RValue* result, int32_t count, RValue** values);
// 0 to n - 1 for positive n, n + 1 to 0 for negative n; 0 for n = 0.
int64_t Math_RandomInt64(int64_t n);

// Numbers and geometry.
double Math_Abs(double x);
double Math_Sign(double x);
double Math_Cos(double x);
double Math_DegToRad(double x);
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
void Math_Min(RValue* result, int32_t count, RValue** values);
void Math_Max(RValue* result, int32_t count, RValue** values);

// The text form of a value in new engine memory; the caller frees it.
char* Math_ValueToString(const RValue* value);

// Writes the value's text to the debug console as one line, as show_debug_message does.
void ShowDebugMessage(const RValue* value);
