// Time values of script Date objects: milliseconds since 1970-01-01 00:00 UTC as reals, with no time zones.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>

class CInstance;

constexpr double DATE_MS_PER_DAY = 86400000.0;

double Date_DaysInYear(double year);
double Date_DayFromYear(double year);
double Date_TimeFromYear(double year);
double Date_YearFromTime(double time);
// Month 0 to 11 (-1 when the day lies outside the year, NaN for an invalid time).
double Date_MonthFromTime(double time);
// Day of the month 1 to 31.
double Date_DateFromTime(double time);
double Date_MakeTime(double hours, double minutes, double seconds, double milliseconds);
double Date_MakeDay(double year, double month, double date);
double Date_MakeDate(double day, double time);
double Date_TimeClip(double time);

// The Date constructor's functions, in the engine built-in form; each sets a real.
void Date_Now(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void Date_UTC(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);
void Date_Parse(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments);

// The ISO text of a finite time value ("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ").
void Date_ISOText(double time, char* out, int32_t capacity);
