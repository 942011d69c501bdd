// Vertex buffers: the writer, submit and freeze built-ins.
#pragma once

void VertexBuffer_InitFunctions();
// Registers the writer, submit and freeze built-ins again as their checked or unchecked variants.
void VertexBuffer_SetWriterMode(bool checked);
