// The 3D built-ins: the render-state switches of 3D drawing and the batch and texture flushes. Each converts
// its arguments and hands them to the graphics state; nothing is validated unless said.
#include "Files/Function/Function_D3D.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Graphics_Args.h"

#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/RenderStateCache.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Runtime/RuntimeErrorReporting.h"

#include <cmath>

using namespace GraphicsArgs;

bool g_D3DLightingEnabled = false;

namespace
{

// Fog distances reach the device as 16-bit integers, truncated toward zero.
int16_t FogDistance(double value)
{
    const double t = std::trunc(value);
    return static_cast<int16_t>(t > -2147483649.0 && t < 2147483648.0 ? static_cast<int32_t>(t) : 0);
}

GRAPHICS_BUILTIN(F_D3DStart)
{
    Graphics_Set3DMode(true);
    ZVSetReal(result, 1);
}
GRAPHICS_BUILTIN(F_D3DEnd)
{
    Graphics_Set3DMode(false);
    ZVSetReal(result, 1);
}
GRAPHICS_BUILTIN(F_D3DSetPerspective) { Graphics_SetPerspective(Args{argumentCount, arguments}.Bool(0)); }
GRAPHICS_BUILTIN(F_D3DSetHidden) { Graphics_SetHidden(Args{argumentCount, arguments}.Bool(0)); }
GRAPHICS_BUILTIN(F_D3DSetDepth) { Graphics_SetDepth(Args{argumentCount, arguments}.Float(0)); }
GRAPHICS_BUILTIN(F_D3DSetLighting)
{
    g_D3DLightingEnabled = Args{argumentCount, arguments}.Bool(0);
    Graphics_SetLighting(g_D3DLightingEnabled);
}
GRAPHICS_BUILTIN(F_D3DSetShading) { Graphics_SetShading(Args{argumentCount, arguments}.Bool(0)); }
GRAPHICS_BUILTIN(F_D3DSetFog)
{
    Args a{argumentCount, arguments};
    Graphics_SetFog(a.Bool(0), static_cast<uint32_t>(a.Int(1)), FogDistance(a.Real(2)), FogDistance(a.Real(3)));
}
GRAPHICS_BUILTIN(F_D3DSetCulling) { Graphics_SetCulling(Args{argumentCount, arguments}.Bool(0)); }
GRAPHICS_BUILTIN(F_D3DSetZWriteEnable) { Graphics_SetZWriteEnable(Args{argumentCount, arguments}.Bool(0)); }

GRAPHICS_BUILTIN(F_DrawEnableAlphaBlend)
{
    if (argumentCount != 1)
    {
        Error_ShowAction("Illegal argument count", false);
        return;
    }
    const uint32_t kind = arguments[0].Kind();
    if (kind != VALUE_REAL && kind != VALUE_INT32 && kind != VALUE_INT64 && kind != VALUE_BOOL)
    {
        Error_ShowAction("Illegal argument type: true/false expected", false);
        return;
    }
    RenderStateCache::SetRenderState(GRS_ALPHABLENDENABLE, static_cast<uint32_t>(std::lround(ZVGetReal(arguments, 0))));
}

GRAPHICS_BUILTIN(F_DrawFlush)
{
    FlushVertexBatch();
    ZVSetReal(result, 0);
}
// Device copies come back from their source at their next use.
GRAPHICS_BUILTIN(F_DrawTextureFlush)
{
    FlushVertexBatch();
    Texture_FlushAll();
    ZVSetReal(result, 0);
}

} // namespace

void D3D_InitFunctions()
{
    Function_Add("d3d_start", F_D3DStart, 0, false);
    Function_Add("d3d_end", F_D3DEnd, 0, false);
    Function_Add("d3d_set_perspective", F_D3DSetPerspective, 1, false);
    Function_Add("d3d_set_hidden", F_D3DSetHidden, 1, false);
    Function_Add("d3d_set_depth", F_D3DSetDepth, 1, false);
    Function_Add("d3d_set_lighting", F_D3DSetLighting, 1, false);
    Function_Add("d3d_set_shading", F_D3DSetShading, 1, false);
    Function_Add("d3d_set_fog", F_D3DSetFog, 4, false);
    Function_Add("d3d_set_culling", F_D3DSetCulling, 1, false);
    Function_Add("d3d_set_zwriteenable", F_D3DSetZWriteEnable, 1, false);
    Function_Add("draw_enable_alphablend", F_DrawEnableAlphaBlend, 1, false);
    Function_Add("Zuvo_EnableAlphaBlend", F_DrawEnableAlphaBlend, 1, false);
    Function_Add("draw_flush", F_DrawFlush, 0, false);
    Function_Add("draw_texture_flush", F_DrawTextureFlush, 0, false);
}
