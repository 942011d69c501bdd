// Stand-in for the audio engine's frame work until it lands: nothing plays.
#include "Files/Run/Run_Services.h"

void Sound_Tick() {}
void Audio_StopAll() {}
