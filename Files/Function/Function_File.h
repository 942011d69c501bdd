// The file built-in group and the file state it owns.
#pragma once

void Function_File_Init();
// Closes and saves open binary files, stops HTTP transfers and empties the request list (shut-down).
void File_CloseAll();
// Closes every handle without saving and forgets the current INI file (start of registration and tests).
void File_ResetTables();
