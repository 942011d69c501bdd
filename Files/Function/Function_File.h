// The file built-in group and the file state it owns.
#pragma once

void Function_File_Init();
// Closes and saves open binary files, stops HTTP transfers, empties the request list and forgets the places
// outside the save area that the game was allowed (shut-down).
void File_CloseAll();
// A game's end inside the run (game_restart): the files it left open are closed as at the end of the run, its
// binary files and the older single file saved and its text files unsaved, so that their handles are the next
// game's and no handle of this game writes over a file the next one wrote.
void File_EndGame();
// Closes every handle without saving and forgets the current INI file (start of registration and tests).
void File_ResetTables();
