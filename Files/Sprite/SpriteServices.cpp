// Sprite classes own no state beyond the sprite table, which the asset code frees itself.
#include "Files/Sprite/Sprite_Main.h"

void Sprite_ShutdownClasses() {}
