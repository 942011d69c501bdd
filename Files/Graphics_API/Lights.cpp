// The light tables and the device's lights.
#include "Files/Graphics_API/Lights.h"

#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/VertexBatcher.h"

namespace
{
// Keeps two separate light states: the tables for shader uniforms, which are only put back to
// start values here, and the lights given to the Direct3D device. The define and enable calls send
// a light to the device and record it in s_Sent, so that Light_RestoreDevice can replay it after a
// device reset. With no device they return before recording, so such a call is not replayed later.
// Light_EndGame undoes on the device what s_Sent says was sent, then clears both states.
constexpr LightTables kStartTables = {{}, {}, {}, {}, 0, 0xFFFFFFFFu};
} // namespace

LightTables g_LightTables = kStartTables;

void Light_ResetTables()
{
    g_LightTables = kStartTables;
}

namespace
{

// What the device was given, to give it again after a reset.
struct SentLights
{
    bool ambientDefined;
    DWORD ambient;
    bool defined[MAX_LIGHTS];
    D3DLIGHT9 light[MAX_LIGHTS];
    bool enabled[MAX_LIGHTS];
};
SentLights s_Sent{};

D3DMATERIAL9 WhiteMaterial()
{
    D3DMATERIAL9 material = {};
    material.Diffuse = material.Ambient = material.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    material.Power = 1.0f;
    return material;
}

void SendLight(int32_t index, const D3DLIGHT9& light)
{
    FlushVertexBatch();
    s_Sent.defined[index] = true;
    s_Sent.light[index] = light;
    g_pD3DDevice->SetLight(static_cast<DWORD>(index), &light);
}

D3DCOLORVALUE DiffuseOf(uint32_t colour)
{
    // Red is the low byte: 0x000080FF gives red 1.0, green 128/255 (about 0.5) and blue 0.
    return {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colour >> 16) & 0xFF) / 255.0f, 0.0f};
}

} // namespace

void Light_DefineAmbient(uint32_t colour)
{
    if (g_pD3DDevice == nullptr) return;
    // The lights reach the device at once: what the batch holds is drawn in the lights it was made in first.
    FlushVertexBatch();
    const D3DMATERIAL9 material = WhiteMaterial();
    g_pD3DDevice->SetMaterial(&material);
    // Swaps red and blue and keeps alpha and green: opaque red 0xFF0000FF becomes 0xFFFF0000.
    const uint32_t argb = (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
    s_Sent.ambientDefined = true;
    s_Sent.ambient = argb;
    g_pD3DDevice->SetRenderState(D3DRS_AMBIENT, argb);
}

void Light_DefineDirection(int32_t index, float x, float y, float z, uint32_t colour)
{
    if (g_pD3DDevice == nullptr) return;
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = DiffuseOf(colour);
    light.Direction = {x, y, z};
    // The mask wraps every index into 0 to 7, so 9 lands on light 1 and -1 on light 7.
    SendLight(index & 7, light);
}

void Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour)
{
    if (g_pD3DDevice == nullptr) return;
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = DiffuseOf(colour);
    light.Position = {x, y, z};
    light.Range = range;
    light.Attenuation0 = 1.0f;
    // Brightness falls as 1 / (1 + distance / range): with range 200 it is half at distance 200,
    // and the device cuts the light off beyond that. A range of zero or less would divide badly,
    // so it gets no falloff.
    light.Attenuation1 = range > 0.0f ? 1.0f / range : 0.0f;
    light.Attenuation2 = 0.0f;
    SendLight(index & 7, light);
}

void Light_Enable(int32_t index, bool on)
{
    if (g_pD3DDevice == nullptr) return;
    FlushVertexBatch();
    s_Sent.enabled[index & 7] = on;
    g_pD3DDevice->LightEnable(static_cast<DWORD>(index & 7), on ? TRUE : FALSE);
}

void Light_RestoreDevice()
{
    if (g_pD3DDevice == nullptr) return;
    if (s_Sent.ambientDefined)
    {
        const D3DMATERIAL9 material = WhiteMaterial();
        g_pD3DDevice->SetMaterial(&material);
        g_pD3DDevice->SetRenderState(D3DRS_AMBIENT, s_Sent.ambient);
    }
    for (int32_t i = 0; i < MAX_LIGHTS; ++i)
    {
        // Defined before enabled, because Direct3D gives an enabled but undefined index a default
        // light. Only TRUE needs sending, as lights are off after a reset.
        if (s_Sent.defined[i]) g_pD3DDevice->SetLight(static_cast<DWORD>(i), &s_Sent.light[i]);
        if (s_Sent.enabled[i]) g_pD3DDevice->LightEnable(static_cast<DWORD>(i), TRUE);
    }
}

void Light_ForgetDevice()
{
    s_Sent = {};
}

void Light_EndGame()
{
    if (g_pD3DDevice != nullptr)
    {
        FlushVertexBatch();
        if (s_Sent.ambientDefined)
        {
            const D3DMATERIAL9 material = {};
            g_pD3DDevice->SetMaterial(&material);
            g_pD3DDevice->SetRenderState(D3DRS_AMBIENT, 0);
        }
        // The same values as Direct3D's own default light, a white one shining along +z.
        D3DLIGHT9 unset = {};
        unset.Type = D3DLIGHT_DIRECTIONAL;
        unset.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        unset.Direction = {0.0f, 0.0f, 1.0f};
        for (int32_t i = 0; i < MAX_LIGHTS; ++i)
        {
            if (s_Sent.enabled[i]) g_pD3DDevice->LightEnable(static_cast<DWORD>(i), FALSE);
            if (s_Sent.defined[i]) g_pD3DDevice->SetLight(static_cast<DWORD>(i), &unset);
        }
    }
    // Comes after the loop, which still reads the flags, and runs without a device too.
    Light_ForgetDevice();
    Light_ResetTables();
}
