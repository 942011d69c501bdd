// The buffer built-in group.
#pragma once

void Function_Buffer_Init();
// Drops an open group and its pending items (end of run and tests).
void BufferGroup_Reset();
