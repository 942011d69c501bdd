// Least stand-ins for the placement tests of the instance command group until it lands.
#pragma once

#include <cstdint>

class CInstance;

bool Command_PlaceFree(CInstance* instance, float x, float y);
bool Command_PlaceEmpty(CInstance* instance, float x, float y);
bool Command_PlaceMeeting(CInstance* instance, int32_t target, float x, float y);
