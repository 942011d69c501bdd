// Vertex buffers for recorded geometry: written once, then kept in the device's own memory, so that drawing
// them again and again sends no vertices.
#pragma once

#include "Host/D3D9/D3D9.h"

// A buffer of length bytes of vertices of the FVF code; filled through Lock and Unlock (each Unlock sends the
// whole buffer to the device) and drawn only through D3D9Host_DrawRecorderBuffer.
HRESULT D3D9Host_CreateRecorderBuffer(IDirect3DDevice9* device, UINT length, DWORD fvf,
                                      IDirect3DVertexBuffer9** buffer);
// Draws primitiveCount primitives from the start of the buffer, vertices stride bytes apart, laid out as the
// device's current FVF code or vertex declaration says, with the device's current states and transforms.
HRESULT D3D9Host_DrawRecorderBuffer(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer, UINT stride,
                                    D3DPRIMITIVETYPE type, UINT primitiveCount);
