// Start-up, registration and shut-down of sprites, backgrounds, fonts, particles and the drawing
// built-ins, in the order the process entry calls them.
#pragma once

#include "Files/Background/Background_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Sprite/Sprite_Main.h"

#include <cstdint>

void Graphics_InitFunctions();
void Sprite_ShutdownClasses();
void Font_Shutdown();
void Text_Shutdown();
// Assets by exact name, -1 when none.
int32_t Font_Find(const char* name);
