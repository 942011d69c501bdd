// The game-data loader: finds the container, walks its chunks in the header pass and the full pass,
// and hands each chunk to the module that owns it.
#pragma once

#include "Files/Base/Container.h"

#include <cstdint>

// Finds the container (embedded, "-game", "data.win" or the open-file dialog), reads "options.ini"
// and the debug-data file beside it, and reads the container into memory.
void RunnerLoadGame();
// The game cannot be loaded: shows why in a message box (standard error when headless) and ends the
// process with exit code 1; in a run started by a game change with an exit file, requests the end of
// the game instead and returns.
void LoadGame_ReportFailure();
// The header pass, before the window exists. False when the container cannot be walked.
bool LoadGameHeaders(uint8_t* container, uint32_t size);
// The full pass: logs "LoadGameData()\n" and runs LoadGameChunks on the loaded container.
bool LoadGameData();
bool LoadGameChunks(uint8_t* container, uint32_t size);
// The debug-data container (".zvdebug"): keeps its DBGI, SCPT and INST tables.
bool DebugFile_Load(uint8_t* data, uint32_t size);
void RunnerUnloadGame();

// Changes the display mode when the options ask for it and starts the graphics device and the
// asset textures; false when the device cannot be made.
bool Runner_InitGraphics();
// The preparation steps of the loaded game; the first that fails shows its message and ends them.
bool PrepareGameSteps();
// The open-file dialog for a game file: the chosen path as new engine text, or null.
char* GameFile_OpenDialog();
// Closes the "options.ini" that RunnerLoadGame opened (unload).
void LoadGame_FreeOptionsIni();
// The first game file this process loaded (the exit file of a later game change), or null.
const char* LoadGame_FirstGameFile();

// Makes these bytes the loaded container; an owned one is engine memory, freed when replaced or unloaded.
void LoadGame_SetContainer(uint8_t* data, uint32_t size, bool owned);
// Keeps the debug-data file's buffer (engine memory) until unload.
void LoadGame_SetDebugFile(uint8_t* data, uint32_t size);

// The loaded container (address and size), or null and 0.
uint8_t* LoadGame_Container();
uint32_t LoadGame_ContainerSize();

