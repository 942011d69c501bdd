// Least form of these steps: no audio engine exists yet, so there is nothing to start or free.
#include "Files/Sound/SoundServices.h"

void SoundLegacy_Init() {}
void Audio_InitFunctions() {}
void Sound_Quit() {}
void Sound_Shutdown() {}
