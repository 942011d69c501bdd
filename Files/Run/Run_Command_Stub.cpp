// Stand-ins until motion planning, game save and load, the run state's room index and transition kind, and
// the PNG writer land; their owners delete the parts they provide.
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Command_Neighbours.h"

int32_t g_RunRoomIndex = 0;
int32_t g_TransitionKind = 0;

#define RUN_COMMAND_STUB(name)                                                                                         \
    void name(RValue*, CInstance*, CInstance*, int32_t, RValue*) {}
RUN_COMMAND_STUB(F_MpLinearStep)
RUN_COMMAND_STUB(F_MpLinearPath)
RUN_COMMAND_STUB(F_MpLinearStepObject)
RUN_COMMAND_STUB(F_MpLinearPathObject)
RUN_COMMAND_STUB(F_MpPotentialSettings)
RUN_COMMAND_STUB(F_MpPotentialStep)
RUN_COMMAND_STUB(F_MpPotentialPath)
RUN_COMMAND_STUB(F_MpPotentialStepObject)
RUN_COMMAND_STUB(F_MpPotentialPathObject)
RUN_COMMAND_STUB(F_MpGridCreate)
RUN_COMMAND_STUB(F_MpGridDestroy)
RUN_COMMAND_STUB(F_MpGridClearAll)
RUN_COMMAND_STUB(F_MpGridClearCell)
RUN_COMMAND_STUB(F_MpGridClearRectangle)
RUN_COMMAND_STUB(F_MpGridAddCell)
RUN_COMMAND_STUB(F_MpGridGetCell)
RUN_COMMAND_STUB(F_MpGridAddRectangle)
RUN_COMMAND_STUB(F_MpGridAddInstances)
RUN_COMMAND_STUB(F_MpGridPath)
RUN_COMMAND_STUB(F_MpGridDraw)
RUN_COMMAND_STUB(F_MpGridToDsGrid)
#undef RUN_COMMAND_STUB

bool SaveGame_ToBuffer(int32_t)
{
    return false;
}
void SaveGame_ToFile(const char*) {}
void LoadGame_FromFile(const char*) {}
bool LoadGame_QueueBuffer(int32_t)
{
    return false;
}

bool write_png_file(const char*, uint8_t*, int32_t, int32_t)
{
    return false;
}
