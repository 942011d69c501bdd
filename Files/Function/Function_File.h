// The file built-in group and the file state it owns.
#pragma once

void Function_File_Init();
// Closes and saves open binary files, stops HTTP transfers, empties the request list and forgets the places
// outside the save area that the game was allowed (shut-down).
void File_CloseAll();
// Closes every handle without saving and forgets the current INI file (start of registration and tests).
void File_ResetTables();
