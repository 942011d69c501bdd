// Stand-in for the sprite table until the sprite module's reader fills it: tests put sprites in by hand.
#pragma once

#include "Files/Sprite/Sprite_Class.h"

// The table takes the sprite; answers its index.
int32_t Sprite_StubAdd(CSprite* sprite);
// Deletes every sprite and empties the table.
void Sprite_StubFreeAll();
