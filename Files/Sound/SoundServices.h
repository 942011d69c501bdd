// Start-up, registration and shut-down of the audio engine and the legacy sound layer.
#pragma once

#include <cstdint>

void SoundLegacy_Init();
void Audio_InitFunctions();
void Sound_Quit();
void Sound_Shutdown();
// Audio assets and legacy sounds by exact name, -1 when none.
int32_t Audio_Find(const char* name);
int32_t Sound_Find(const char* name);
