// Least form of these steps: no font or particle tables and no drawing built-ins exist yet, so there is
// nothing to start, register or free.
#include "Files/Sprite/SpriteServices.h"

void Particle_Init() {}
void Particle_CreateTextures() {}
void Particle_InitFunctions() {}
void Graphics_InitFunctions() {}
void Particle_Shutdown() {}
void Sprite_ShutdownClasses() {}
void Font_Shutdown() {}
void Text_Shutdown() {}
