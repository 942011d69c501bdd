// Stand-ins for the file and high-score steps until that subsystem lands; its owner deletes this file.
#include "Win32/RunnerServices.h"

#include "Files/IO/IO_Functions.h"

void HighScore_Init() {}
void HighScore_Save() {}
void HighScore_RegisterFunctions() {}
void HighScore_CreateForm() {}
// The interaction registrar's own built-ins come with the files layer; the input ones are here already.
void Function_Interaction_Init()
{
    IO_RegisterInputFunctions();
}
void Function_PushStubs_Init() {}
