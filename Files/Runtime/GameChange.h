// Game changes: zvw_player_run asks for another game, and an exit file names the game to return to;
// the end of a pass turns either into the command of the next pass.
#pragma once

// Stores a pending change to the target game file with its save folder; the exit file is the first
// game file of this process. Each is copied; null clears.
void Run_RequestGameChange(const char* target, const char* saveFolder, const char* exitFile);
bool Run_GameChangePending();

// After Run_Shutdown: builds the next pass's command when a change is pending or this run had an exit
// file, and sets the restart flag.
void Run_GameChange();
