// The sprite table as the runner core looks sprites up.
#pragma once

#include "Files/Sprite/Sprite_Class.h"

#include <cstdint>

bool Sprite_Exists(int32_t index);
// Null when the index is out of range or its slot is empty.
CSprite* Sprite_Data(int32_t index);
