// The buffer built-in group.
#pragma once

void Function_Buffer_Init();
// Writes the files of the saves still waiting for the frame that finishes them, without their events (end of
// run: the game asked for them to be saved).
void BufferGroup_FinishSaves();
// Drops an open group and its pending items (end of run and tests).
void BufferGroup_Reset();
