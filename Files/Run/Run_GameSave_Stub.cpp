// Stand-in until game save and load land: nothing is ever queued.
#include "Files/Run/Run_GameSave.h"

bool LoadGame_Apply()
{
    return false;
}
