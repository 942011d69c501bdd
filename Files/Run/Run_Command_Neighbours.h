// What the group registers or calls of its neighbours by the names their modules give them: the
// motion-planning built-ins and game save and load. A module's own header replaces its block here.
#pragma once

#include "Files/Code/Code_Function.h"

#include <cstdint>

// Motion planning: the built-ins that the group registers in its table order.
#define RUN_COMMAND_PLANNING_ROUTINE(name)                                                                             \
    void name(RValue* result, CInstance* self, CInstance* other, int32_t argumentCount, RValue* arguments)
RUN_COMMAND_PLANNING_ROUTINE(F_MpLinearStep);
RUN_COMMAND_PLANNING_ROUTINE(F_MpLinearPath);
RUN_COMMAND_PLANNING_ROUTINE(F_MpLinearStepObject);
RUN_COMMAND_PLANNING_ROUTINE(F_MpLinearPathObject);
RUN_COMMAND_PLANNING_ROUTINE(F_MpPotentialSettings);
RUN_COMMAND_PLANNING_ROUTINE(F_MpPotentialStep);
RUN_COMMAND_PLANNING_ROUTINE(F_MpPotentialPath);
RUN_COMMAND_PLANNING_ROUTINE(F_MpPotentialStepObject);
RUN_COMMAND_PLANNING_ROUTINE(F_MpPotentialPathObject);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridCreate);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridDestroy);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridClearAll);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridClearCell);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridClearRectangle);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridAddCell);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridGetCell);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridAddRectangle);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridAddInstances);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridPath);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridDraw);
RUN_COMMAND_PLANNING_ROUTINE(F_MpGridToDsGrid);
#undef RUN_COMMAND_PLANNING_ROUTINE

// Game save and load.
bool SaveGame_ToBuffer(int32_t buffer);
void SaveGame_ToFile(const char* name);
void LoadGame_FromFile(const char* name);
bool LoadGame_QueueBuffer(int32_t buffer);
