// The executable, game and save folders, and environment variables as engine texts.
#pragma once

#include <cstddef>
#include <cstdint>

// UTF-8 texts owned here; computed on first use.
const char* Run_GetExePath();
const char* Run_GetGameDirectory(); // the game file's folder with a trailing "/"; "" without a game file
const char* Run_GetSaveDirectory(); // "" until the container's game name is known

// The save folder for a game name: <application-data folder>/<game name>/ (the roaming folder when
// roaming is set; on Linux both are $XDG_DATA_HOME, default ~/.local/share). Returns false, with out
// empty, when no folder can be found, the name is not one plain folder name, or the result does not fit.
bool Run_MakeSaveDirectory(const char* gameName, bool roaming, char* out, size_t size);

// Makes the save folder (and any missing folder above it) and removes the temporary files that a write cut
// short by a kill left in it. False when there is no save folder or it cannot be made.
bool Run_PrepareSaveDirectory();

// Replaces the cached save folder (game change: the folder zvw_player_run named; exit-file restart: "").
void Run_SetSaveDirectory(const char* folder);

// Forgets the game-folder cache (end-of-run reset).
void Run_ResetGameDirectory();

// Value of an environment variable as new engine text, or null when it is not set.
char* Run_GetEnvUtf8(const char* name);

// "data.win" beside the executable when it opens for reading, as new engine text; null otherwise.
char* Run_FindDataWinBesideExe();

// Replaces the game file by its absolute path (an empty game file stays empty).
void Run_MakeGameFileAbsolute();

// Once the game file is known: the folder of the game file with its separator (the text the
// working_directory variable reads and the file layer maps names against). Computed once per run; the
// built-in variables' end-of-pass reset frees it.
void WorkingDirectory_Init();
void WorkingDirectory_Free();
// The text, "" before WorkingDirectory_Init.
const char* WorkingDirectory_Get();
