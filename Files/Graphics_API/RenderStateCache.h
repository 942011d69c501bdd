// The render-state cache: every render and sampler state the runner changes is requested here and
// reaches the device only at the next batch flush, and only when it differs from what the device has.
#pragma once

#include <cstdint>

// The engine's render states (1 to 32); each maps to one Direct3D render state (14, 19 and 22 to none).
enum GraphicsRenderState : int32_t
{
    GRS_ZENABLE = 1,
    GRS_FILLMODE = 2,
    GRS_SHADEMODE = 3,
    GRS_ZWRITEENABLE = 4,
    GRS_ALPHATESTENABLE = 5,
    GRS_SRCBLEND = 6,
    GRS_DESTBLEND = 7,
    GRS_CULLMODE = 8,
    GRS_ZFUNC = 9,
    GRS_ALPHAREF = 10,
    GRS_ALPHAFUNC = 11,
    GRS_ALPHABLENDENABLE = 12,
    GRS_FOGENABLE = 13,
    GRS_FOGCOLOR = 15,
    GRS_FOGTABLEMODE = 16,
    GRS_FOGSTART = 17,
    GRS_FOGEND = 18,
    GRS_RANGEFOGENABLE = 20,
    GRS_LIGHTING = 21,
    GRS_FOGVERTEXMODE = 23,
    GRS_COLORWRITEENABLE = 24,
    GRS_STENCILENABLE = 25,
    GRS_STENCILFAIL = 26,
    GRS_STENCILZFAIL = 27,
    GRS_STENCILPASS = 28,
    GRS_STENCILFUNC = 29,
    GRS_STENCILREF = 30,
    GRS_STENCILMASK = 31,
    GRS_STENCILWRITEMASK = 32,
};
constexpr int32_t GRS_COUNT = 33;

// Sampler kinds: 0 and 1 filters (0 linear, else point), 2 and 3 addressing (0 wrap, else clamp).
enum GraphicsSamplerKind : int32_t
{
    GSS_MAGFILTER = 0,
    GSS_MINFILTER = 1,
    GSS_ADDRESSU = 2,
    GSS_ADDRESSV = 3,
};
constexpr int32_t GSS_STAGES = 8;
constexpr int32_t GSS_KINDS = 4;

class RenderStateCache
{
public:
    static void Reset();
    static void SetRenderState(int32_t state, uint32_t value);
    static void SetSamplerState(int32_t stage, int32_t kind, uint32_t value);
    static uint32_t GetRenderState(int32_t state);
    static uint32_t GetSamplerState(int32_t stage, int32_t kind);
    static void Save();
    static void Restore();
    static void Flush();
    static void FlushAll();
    // The requested values of states 1 to 32 as 32 consecutive words.
    static void WriteToBuffer(uint32_t* buffer);
    // Non-zero while any state waits for the next flush; the batcher appends to an open batch only at 0.
    static uint64_t PendingMask() { return s_CombinedDirty; }

    static uint64_t s_RenderDirty;
    static uint32_t s_AppliedRender[GRS_COUNT];
    static uint32_t s_RequestedRender[GRS_COUNT];
    static uint64_t s_SamplerDirty;
    static uint32_t s_AppliedSampler[GSS_STAGES * GSS_KINDS];
    static uint32_t s_RequestedSampler[GSS_STAGES * GSS_KINDS];
    static uint64_t s_CombinedDirty;
    static uint32_t s_SavedRender[GRS_COUNT];
    static uint32_t s_SavedSampler[GSS_STAGES * GSS_KINDS];
};

// Send one translated value to the device.
void RenderState_Apply(int32_t state, uint32_t value);
void SamplerState_Apply(int32_t stage, int32_t kind, uint32_t value);

// Shorthands for the batcher.
inline uint64_t RenderStateCache_PendingMask()
{
    return RenderStateCache::PendingMask();
}
inline void RenderStateCache_FlushPending()
{
    RenderStateCache::Flush();
}
