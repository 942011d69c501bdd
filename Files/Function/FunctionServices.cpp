// The resource group's registrar.
#include "Files/Function/FunctionServices.h"

#include "Files/Base/RunConfig.h"
#include "Files/Graphics_API/VertexBuffer.h"
#include "Files/Path/Path_Main.h"
#include "Files/timeline/TimeLine_Main.h"

// Runs the registrars of the sprite, path, time line, resource and room built-ins in one fixed
// sequence, and switches checked mode.
void Function_Resource_Register();
void Function_ResourceSprite_Register();
void Function_Room_Register();

void Function_Resource_Init()
{
    Function_ResourceSprite_Register();
    Path_InitFunctions();
    TimeLine_InitFunctions();
    Function_Resource_Register();
    Function_Room_Register();
}

void Run_SetReleaseMode(bool checked)
{
    // The flag and both accessor sets take the same value here, so they change together.
    g_CheckedMode = checked;
    DsGrid_RegisterAccessors(checked);
    VertexBuffer_SetWriterMode(checked);
}
