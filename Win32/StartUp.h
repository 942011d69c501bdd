// One pass's start-up: the modules' start-up list, the runner's start-up steps up to the prepared game,
// and the registration of every built-in function group.
#pragma once

bool Run_InitSubsystems();
void Runner_StartUp();
bool PrepareGame();
void InitVTLFunctions();
