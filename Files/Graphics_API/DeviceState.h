// The device layer's state that the batcher, textures and primitives read; stands in until the window and
// device module declares it (see DeviceState_Stub.cpp).
#pragma once

#include <cstdint>

class IDirect3DDevice9;
extern IDirect3DDevice9* g_pD3DDevice;
extern bool g_PlainD3D9;
extern bool g_ManualClear;
extern int32_t g_BaseTextureStage;
uint64_t RenderStateCache_PendingMask();
void RenderStateCache_FlushPending();
float Graphics_GetDepth();
void Graphics_GetViewBounds(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
void Graphics_Clear(uint32_t colour, float depth, int32_t reserved, uint32_t flags);
