// Registration of the general built-in groups and the checked or unchecked grid accessors.
#pragma once

void Function_Math_Init();
void Function_Action_Init();
void Function_Resource_Init();
void Function_Misc_Init();
void Function_Data_Structures_Init();
// Registers ds_grid_set and ds_grid_get as the checked or the unchecked pair.
void DsGrid_RegisterAccessors(bool checked);
// Stores the checked-mode flag and swaps the checked and unchecked accessors of grids and vertex buffers.
void Run_SetReleaseMode(bool checked);
