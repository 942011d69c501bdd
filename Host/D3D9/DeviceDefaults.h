// The render, texture-stage and sampler states a device starts with and returns to on a reset; every back end
// fills its tables from here, so that they answer the same.
#pragma once

#include "Host/D3D9/D3D9Types.h"

#include <array>
#include <bit>

using D3DRenderStateTable = std::array<DWORD, D3DRS_TABLE_SIZE>;
using D3DStageStateTable = std::array<std::array<DWORD, 33>, 8>;
// Pixel shaders sample from 16 stages, as on a Direct3D 9 device of shader model 3; the fixed-function pipeline
// blends the first 8.
constexpr DWORD D3D_SAMPLER_COUNT = 16;
// One bit per sampler: with 16 samplers this is 0xFFFF. The OpenGL device assigns it to its dirty
// masks to have the whole set sent again; the shift needs D3D_SAMPLER_COUNT to stay below 32.
constexpr uint32_t D3D_ALL_SAMPLERS = (1u << D3D_SAMPLER_COUNT) - 1;
using D3DSamplerStateTable = std::array<std::array<DWORD, 14>, D3D_SAMPLER_COUNT>;

// Zeroes the three tables and then writes the entries whose default is not zero, so the caller may
// pass tables that still hold old state. A default of zero needs no line here.
inline void D3D_FillDefaultStates(D3DRenderStateTable& renderStates, D3DStageStateTable& stageStates,
                                  D3DSamplerStateTable& samplerStates, bool autoDepthStencil)
{
    // Float states live in DWORD slots as raw bits: 1.0f is stored as 0x3F800000, not as the
    // integer 1. Slots left at zero read back as 0.0f.
    const auto bits = [](float f) { return std::bit_cast<DWORD>(f); };
    DWORD* rs = renderStates.data();
    renderStates.fill(0);
    // Depth testing starts on when the device makes its own depth surface, and off otherwise.
    rs[D3DRS_ZENABLE] = autoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = bits(1.0f);
    rs[D3DRS_FOGDENSITY] = bits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = bits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    for (DWORD stage = 0; stage < 8; ++stage)
    {
        auto& s = stageStates[stage];
        s.fill(0);
        // Stage 0 multiplies the texture by the current colour and takes alpha from the texture
        // alone; the later stages start disabled.
        s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Stage n reads texture coordinate set n until told otherwise.
        s[D3DTSS_TEXCOORDINDEX] = stage;
    }
    for (auto& sm : samplerStates)
    {
        sm.fill(0);
        sm[D3DSAMP_ADDRESSU] = sm[D3DSAMP_ADDRESSV] = sm[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sm[D3DSAMP_MAGFILTER] = sm[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sm[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        // This line must follow the fill, which would zero it.
        sm[D3DSAMP_MAXANISOTROPY] = 1;
    }
}
