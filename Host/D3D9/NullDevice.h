// The null device: the Direct3D 9 device interface without any drawing (chosen by D3D9Host_UseNullDevice or
// SKARNHOLD_GRAPHICS=null, see D3D9.h). Only the Direct3D object and the host extras of Host/D3D9 use this.
#pragma once

#include "Host/D3D9/D3D9.h"

// True when devices made from now on are null devices.
bool NullDevice_Chosen();
// A null device presenting to the window (no GL context is made on it); false with *error set when the
// presentation parameters are refused.
bool NullDevice_Create(HWND window, D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device, HRESULT* error);
// The counters of a null device, or null for a device of another kind.
D3D9HostStats* NullDevice_Stats(IDirect3DDevice9* device);
void NullDevice_SetLost(IDirect3DDevice9* device);
// Counts one draw of vertexCount vertices on a null device (the host's plain draw).
void NullDevice_CountDraw(IDirect3DDevice9* device, UINT vertexCount);
// Recorder buffers of a null device: kept in memory, drawn by counting.
HRESULT NullDevice_CreateRecorderBuffer(IDirect3DDevice9* device, UINT length, DWORD fvf,
                                        IDirect3DVertexBuffer9** buffer);
HRESULT NullDevice_DrawRecorderBuffer(IDirect3DDevice9* device, IDirect3DVertexBuffer9* buffer, UINT stride,
                                      D3DPRIMITIVETYPE type, UINT primitiveCount);
