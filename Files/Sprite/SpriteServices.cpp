// Least form of these steps: no sprite, background, font or particle tables exist yet, so there is
// nothing to start, register or free.
#include "Files/Sprite/SpriteServices.h"

void Particle_Init() {}
void Particle_CreateTextures() {}
void Particle_InitFunctions() {}
void Graphics_InitFunctions() {}
void Particle_Shutdown() {}
void Sprite_ShutdownClasses() {}
void Sprite_Shutdown() {}
void Background_Shutdown() {}
void Font_Shutdown() {}
void Text_Shutdown() {}
