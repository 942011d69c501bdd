// Least form of these steps: the general built-in groups are not written yet, so they register nothing.
#include "Files/Function/FunctionServices.h"

#include "Files/Path/Path_Main.h"
#include "Files/timeline/TimeLine_Main.h"

void Function_Math_Init() {}
void Function_Action_Init() {}
void Function_Resource_Init()
{
    Path_InitFunctions();
    TimeLine_InitFunctions();
}
void Function_Misc_Init() {}
void Function_Data_Structures_Init() {}
void DsGrid_RegisterAccessors(bool checked) {}
