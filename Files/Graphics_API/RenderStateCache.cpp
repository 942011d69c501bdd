// The render-state cache and its translation of engine states to Direct3D 9 values.
#include "Files/Graphics_API/RenderStateCache.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Platform/Assert.h"

#include <bit>
#include <cstring>

// Setters record the requested engine value and keep one dirty bit for each state whose request
// differs from what was last sent. Flush walks those bits, hands the values to RenderState_Apply
// or SamplerState_Apply, which translate them and call the device, and then records them as
// applied. All of it is static, so every caller shares one cache. Reset loads the defaults and
// marks the render states dirty, so the next flush sends them whatever the device held before.
uint64_t RenderStateCache::s_RenderDirty;
// Holds engine values, not translated ones: two engine values that map to the same Direct3D value
// still count as different.
uint32_t RenderStateCache::s_AppliedRender[GRS_COUNT];
uint32_t RenderStateCache::s_RequestedRender[GRS_COUNT];
uint64_t RenderStateCache::s_SamplerDirty;
// Slot is stage * GSS_KINDS + kind, and the same number is the slot's bit in the sampler mask.
uint32_t RenderStateCache::s_AppliedSampler[GSS_STAGES * GSS_KINDS];
uint32_t RenderStateCache::s_RequestedSampler[GSS_STAGES * GSS_KINDS];
// The OR of both masks, useful only as zero or non-zero: bit 5 may mean render state 5 or sampler
// slot 5 (stage 1, kind 1).
uint64_t RenderStateCache::s_CombinedDirty;
// One level deep: a second Save overwrites the first.
uint32_t RenderStateCache::s_SavedRender[GRS_COUNT];
uint32_t RenderStateCache::s_SavedSampler[GSS_STAGES * GSS_KINDS];

namespace
{
// Indexed by engine state number, with slot 0 as filler. FOGEND holds the bits of a float, because
// Direct3D takes float states packed into a DWORD.
constexpr uint32_t kDefaults[GRS_COUNT] = {
    0, 0, 3, 2, 1, 0,  5, 6, 0, 4, 0, 5, 1,           0,          0, 0, 1, 0, std::bit_cast<uint32_t>(1.0f),
    0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
static_assert(sizeof(kDefaults) / sizeof(kDefaults[0]) == GRS_COUNT);

// Engine state numbers to Direct3D render states; 0 for the states that send nothing.
constexpr D3DRENDERSTATETYPE kDeviceState[GRS_COUNT] = {
    static_cast<D3DRENDERSTATETYPE>(0),
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_CULLMODE,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGENABLE,
    static_cast<D3DRENDERSTATETYPE>(0),
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    static_cast<D3DRENDERSTATETYPE>(0),
    D3DRS_RANGEFOGENABLE,
    D3DRS_LIGHTING,
    static_cast<D3DRENDERSTATETYPE>(0),
    D3DRS_FOGVERTEXMODE,
    D3DRS_COLORWRITEENABLE,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
};

// 2 to 17 already match the D3DBLEND numbers; 0, 1 and anything larger become ZERO. The defaults 5
// and 6 therefore pass through as SRCALPHA and INVSRCALPHA.
uint32_t BlendFactor(uint32_t v)
{
    return v >= 2 && v <= 17 ? v : D3DBLEND_ZERO;
}
uint32_t CompareFunc(uint32_t v)
{
    // ALWAYS is 8 in Direct3D, so the stencil default of 8 comes out right through the fallback.
    return v >= 1 && v <= 7 ? v : D3DCMP_ALWAYS;
}
uint32_t StencilOp(uint32_t v)
{
    return v >= 2 && v <= 8 ? v : D3DSTENCILOP_KEEP;
}
uint32_t FogMode(uint32_t v)
{
    return v <= 2 ? v : D3DFOG_LINEAR;
}

// Asking for the applied value again clears the bit: applied 1, then requests 0 and 1 before a
// flush, leaves nothing to send.
void SetRender(int32_t state, uint32_t value)
{
    RenderStateCache::s_RequestedRender[state] = value;
    uint64_t bit = 1ull << state;
    if (value != RenderStateCache::s_AppliedRender[state])
        RenderStateCache::s_RenderDirty |= bit;
    else
        RenderStateCache::s_RenderDirty &= ~bit;
    RenderStateCache::s_CombinedDirty = RenderStateCache::s_RenderDirty | RenderStateCache::s_SamplerDirty;
}

void SetSampler(int32_t index, uint32_t value)
{
    RenderStateCache::s_RequestedSampler[index] = value;
    uint64_t bit = 1ull << index;
    if (value != RenderStateCache::s_AppliedSampler[index])
        RenderStateCache::s_SamplerDirty |= bit;
    else
        RenderStateCache::s_SamplerDirty &= ~bit;
    RenderStateCache::s_CombinedDirty = RenderStateCache::s_RenderDirty | RenderStateCache::s_SamplerDirty;
}
} // namespace

void RenderState_Apply(int32_t state, uint32_t value)
{
    ZV_ASSERT(state >= 1 && state < GRS_COUNT, "the flush applies only the engine's render states");
    // Flush marks the value as applied even when this returns early, so a state without a device
    // counterpart does not stay pending.
    if (!g_pD3DDevice || kDeviceState[state] == 0) return;
    switch (state)
    {
    case GRS_FILLMODE:
        value = value == 1 ? D3DFILL_POINT : value == 2 ? D3DFILL_WIREFRAME : D3DFILL_SOLID;
        break;
    case GRS_SHADEMODE:
        value = value == 1 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD;
        break;
    case GRS_SRCBLEND:
    case GRS_DESTBLEND:
        value = BlendFactor(value);
        break;
    case GRS_CULLMODE:
        value = value == 1 ? D3DCULL_CW : value == 2 ? D3DCULL_CCW : D3DCULL_NONE;
        break;
    case GRS_ZFUNC:
    case GRS_ALPHAFUNC:
    case GRS_STENCILFUNC:
        value = CompareFunc(value);
        break;
    case GRS_FOGTABLEMODE:
    case GRS_FOGVERTEXMODE:
        value = FogMode(value);
        break;
    case GRS_COLORWRITEENABLE:
        // One bit each for red, green, blue and alpha; higher bits are dropped, so 0x1F becomes
        // 0xF.
        value &= 0xF;
        break;
    case GRS_STENCILFAIL:
    case GRS_STENCILZFAIL:
    case GRS_STENCILPASS:
        value = StencilOp(value);
        break;
    // The remaining states go through unchanged, including fog start and end as raw float bits.
    default:
        break;
    }
    g_pD3DDevice->SetRenderState(kDeviceState[state], value);
}

void SamplerState_Apply(int32_t stage, int32_t kind, uint32_t value)
{
    ZV_ASSERT(stage >= 0 && stage < GSS_STAGES, "the flush applies only the engine's sampler stages");
    if (!g_pD3DDevice) return;
    switch (kind)
    {
    case GSS_MAGFILTER:
        g_pD3DDevice->SetSamplerState(static_cast<DWORD>(stage), D3DSAMP_MAGFILTER,
                                      value ? D3DTEXF_POINT : D3DTEXF_LINEAR);
        break;
    case GSS_MINFILTER:
        g_pD3DDevice->SetSamplerState(static_cast<DWORD>(stage), D3DSAMP_MINFILTER,
                                      value ? D3DTEXF_POINT : D3DTEXF_LINEAR);
        break;
    case GSS_ADDRESSU:
        g_pD3DDevice->SetSamplerState(static_cast<DWORD>(stage), D3DSAMP_ADDRESSU,
                                      value ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        break;
    case GSS_ADDRESSV:
        g_pD3DDevice->SetSamplerState(static_cast<DWORD>(stage), D3DSAMP_ADDRESSV,
                                      value ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        break;
    default:
        break;
    }
}

void RenderStateCache::Reset()
{
    std::memcpy(s_AppliedRender, kDefaults, sizeof kDefaults);
    std::memcpy(s_RequestedRender, kDefaults, sizeof kDefaults);
    std::memset(s_AppliedSampler, 0, sizeof s_AppliedSampler);
    std::memset(s_RequestedSampler, 0, sizeof s_RequestedSampler);
    // Bits 1 to 32, without the filler bit 0. They are set by hand because the applied and
    // requested copies were just made equal, so comparing them would send nothing.
    s_RenderDirty = ((1ull << GRS_COUNT) - 1) & ~1ull;
    s_CombinedDirty = s_RenderDirty | s_SamplerDirty;
    Graphics_ResetStateFlags();
}

void RenderStateCache::SetRenderState(int32_t state, uint32_t value)
{
    // An unchanged request can leave early because its dirty bit already reflects the comparison
    // with the applied value.
    if (state < 0 || state >= GRS_COUNT || s_RequestedRender[state] == value) return;
    SetRender(state, value);
}

void RenderStateCache::SetSamplerState(int32_t stage, int32_t kind, uint32_t value)
{
    ZV_ASSERT(stage >= 0 && stage < GSS_STAGES && kind >= 0 && kind < GSS_KINDS,
              "sampler kinds are the engine's constants, and callers keep to its stages");
    int32_t index = stage * GSS_KINDS + kind;
    if (s_RequestedSampler[index] == value) return;
    SetSampler(index, value);
}

// Returns the request, which the device may not have received yet; an out-of-range state reads as
// 0.
uint32_t RenderStateCache::GetRenderState(int32_t state)
{
    return state >= 0 && state < GRS_COUNT ? s_RequestedRender[state] : 0;
}

uint32_t RenderStateCache::GetSamplerState(int32_t stage, int32_t kind)
{
    if (stage < 0 || stage >= GSS_STAGES || kind < 0 || kind >= GSS_KINDS) return 0;
    return s_RequestedSampler[stage * GSS_KINDS + kind];
}

void RenderStateCache::Save()
{
    std::memcpy(s_SavedRender, s_RequestedRender, sizeof s_SavedRender);
    std::memcpy(s_SavedSampler, s_RequestedSampler, sizeof s_SavedSampler);
}

// Goes through the setters, so only values that differ from the applied ones become dirty, and the
// device sees them at the next flush.
void RenderStateCache::Restore()
{
    for (int32_t state = 0; state < GRS_COUNT; ++state)
        SetRenderState(state, s_SavedRender[state]);
    for (int32_t stage = 0; stage < GSS_STAGES; ++stage)
        for (int32_t kind = 0; kind < GSS_KINDS; ++kind)
            SetSamplerState(stage, kind, s_SavedSampler[stage * GSS_KINDS + kind]);
}

void RenderStateCache::Flush()
{
    if (s_RenderDirty)
    {
        for (int32_t state = 1; state < GRS_COUNT; ++state)
            if (s_RenderDirty & (1ull << state))
            {
                RenderState_Apply(state, s_RequestedRender[state]);
                // Recorded after sending, so later requests are compared with this value.
                s_AppliedRender[state] = s_RequestedRender[state];
            }
        s_RenderDirty = 0;
    }
    if (s_SamplerDirty)
    {
        for (int32_t index = 0; index < GSS_STAGES * GSS_KINDS; ++index)
            if (s_SamplerDirty & (1ull << index))
            {
                // Undoes the slot formula: index 11 is stage 2, kind 3.
                SamplerState_Apply(index / GSS_KINDS, index % GSS_KINDS, s_RequestedSampler[index]);
                s_AppliedSampler[index] = s_RequestedSampler[index];
            }
        s_SamplerDirty = 0;
    }
    s_CombinedDirty = 0;
}

// Marks everything first, so values are sent even where the applied copy already matches.
void RenderStateCache::FlushAll()
{
    s_RenderDirty = ((1ull << GRS_COUNT) - 1) & ~1ull;
    // The shift is by 32, so it needs the 64-bit one; the result has the low 32 bits set.
    s_SamplerDirty = (1ull << (GSS_STAGES * GSS_KINDS)) - 1;
    Flush();
}

void RenderStateCache::WriteToBuffer(uint32_t* buffer)
{
    // Starts past the filler, so state n lands in word n - 1: GRS_FOGENABLE (13) is word 12. The
    // buffer must have room for 32 words.
    std::memcpy(buffer, &s_RequestedRender[1], 32 * sizeof(uint32_t));
}
