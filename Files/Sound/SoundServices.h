// Start-up, registration and shut-down of the audio engine and the legacy sound layer.
#pragma once

void SoundLegacy_Init();
void Audio_InitFunctions();
void Sound_Quit();
void Sound_Shutdown();
