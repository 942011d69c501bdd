// One pass's start-up: the modules' start-up list, the runner's start-up steps up to the prepared game,
// and the registration of every built-in function group.
#pragma once

// The calls of the base tier up into the modules above it. Every process entry installs them before anything
// runs: the runner's, the test programs' and the benchmarks'.
void Run_InstallBaseHooks();
bool Run_InitSubsystems();
void Runner_StartUp();
bool PrepareGame();
void InitVTLFunctions();
