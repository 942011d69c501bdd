// Sprite classes own no state beyond the sprite table, which the asset code frees itself.
#include "Files/Sprite/SpriteServices.h"

void Sprite_ShutdownClasses() {}
