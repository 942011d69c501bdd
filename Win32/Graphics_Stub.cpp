// Stand-ins for the graphics device layer's start-up and shut-down steps until that layer lands;
// its owner deletes this file.
#include "Win32/RunnerServices.h"

void Graphics_ResetCounters() {}
void VertexFormat_FreeAll() {}
void VertexFormat_FreeScratch() {}
void VertexBuffer_SetWriterMode(bool checked) {}
void VertexBuffer_InitFunctions() {}
void VertexFormat_InitFunctions() {}
