// 10,000 additive shape particles (speed with an increment, gravity, two colours, three alphas) updated and
// drawn a frame by the particle system, against a plain struct loop on the same context that does the same
// motion, colour and alpha and draws the same quads from one buffer with one draw call. The ratio is the
// system's cost per particle over the bare minimum.
#include "Files/Base/Gen8.h"
#include "Files/Graphics_API/BuiltinImages.h"
#include "Files/Graphics_API/Colour.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/GraphicsState.h"
#include "Files/Graphics_API/Textures.h"
#include "Files/Graphics_API/VertexBatcher.h"
#include "Files/Particle/Particle_Main.h"
#include "Host/D3D9/D3D9.h"
#include "Platform/Random.h"
#include "bench/RatioReporter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kParticles = 10000;
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Holds the window and graphics device for one benchmark. The destructor also cleans up after an
// Open that returned false halfway, so callers can simply return.
struct Scene
{
    bool Open()
    {
        g_GameHeader.infoFlags = 0;
        Display_CreateWindow(kWidth, kHeight);
        if (!g_hMainWindow || !Graphics_Init(g_hMainWindow, kWidth, kHeight, 0) || !g_pD3DDevice) return false;
        // With vertical sync on, ending a frame could wait for the display, and both sides would
        // then show the refresh rate in place of their own work.
        Display_SetVSync(false);
        DeviceTexture_SetBuiltinImages();
        Particle_FreeAll();
        Particle_CreateTextures();
        return true;
    }
    // Takes things down in the reverse of the order Open made them: particles, device, window. The
    // two checks cover an Open that stopped before the device or the window existed.
    ~Scene()
    {
        Particle_Shutdown();
        if (g_pD3DDevice) Graphics_Shutdown();
        if (g_hMainWindow) Display_DestroyWindow(g_hMainWindow);
    }
};

// What one particle needs for the same motion and looks, nothing more.
struct Plain
{
    // Direction is in degrees, anticlockwise from the right; size scales a quad 64 pixels wide;
    // colour keeps red in its low byte.
    float x, y, speed, direction, size, alpha;
    int32_t age, life;
    uint32_t colour;
};

void BM_PlainLoop(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    DeviceTexture* shape = DeviceTexture_CreateBuiltin(11);
    DeviceTexture_EnsureCreated(shape);
    Random_Seed(1);
    std::vector<Plain> particles(kParticles);
    // A life of a billion frames means no particle reaches its end, so the loop needs no removal
    // step and the count stays at 10,000.
    for (int32_t i = 0; i < kParticles; ++i)
        particles[size_t(i)] = Plain{float(Random_Real(kWidth)),
                                     float(Random_Real(kHeight)),
                                     2.0f,
                                     float(Random_Real(360)),
                                     0.3f,
                                     1.0f,
                                     0,
                                     1000000000,
                                     0xFF};
    // Six vertices a particle, as two triangles, allocated once so that the timed loop only
    // overwrites them.
    std::vector<VertexPosColourUV> vertices(size_t(kParticles) * 6);
    D3DMATRIX identity{}, projection{};
    // Maps pixels to clip space with y pointing down: x becomes x * 2 / 640 - 1 and y becomes 1 -
    // y * 2 / 480. The pixel (320, 120) lands at (0, 0.5).
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    projection._11 = 2.0f / kWidth;
    projection._22 = -2.0f / kHeight;
    projection._33 = projection._44 = 1.0f;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        g_pD3DDevice->SetTransform(D3DTS_WORLD, &identity);
        g_pD3DDevice->SetTransform(D3DTS_VIEW, &identity);
        g_pD3DDevice->SetTransform(D3DTS_PROJECTION, &projection);
        // Source alpha with a destination factor of one adds each quad to what is already drawn,
        // the counterpart of ParticleType_SetBlend on the other side.
        g_pD3DDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        g_pD3DDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        for (int32_t i = 0; i < kParticles; ++i)
        {
            Plain& p = particles[size_t(i)];
            ++p.age;
            p.speed = std::max(p.speed - 0.001f, 0.0f);
            // Speed and direction become a vector, gravity adds 0.05 downwards, and the result is
            // turned back. The sine is negated because y grows down the screen. At direction 0 and
            // speed 1.999 the vector is (1.999, 0.05), which gives direction 358.57 and speed
            // 1.9996.
            const double d = p.direction * kDegToRad;
            const double vx = p.speed * std::cos(d), vy = -p.speed * std::sin(d) + 0.05;
            // atan2 gives -180 to 180 degrees; adding 360 to its negative keeps the value
            // positive, since fmod would keep a minus sign.
            p.direction = float(std::fmod(-std::atan2(vy, vx) / kDegToRad + 360.0, 360.0));
            p.speed = float(std::sqrt(vx * vx + vy * vy));
            const double r = p.direction * kDegToRad;
            p.x += float(std::cos(r) * p.speed);
            p.y -= float(std::sin(r) * p.speed);
            p.colour = Colour_Merge(0xFF, 0xFF00, std::min(float(p.age) / float(p.life), 1.0f));
            // f runs from 0 to 2 over a life. The first half blends alpha from 1 to 0.6 and the
            // second from 0.6 to 0.2: f = 0.5 gives 0.8 and f = 1.5 gives 0.4.
            const float f = float(p.age) * 2.0f / float(p.life);
            p.alpha = f < 1.0f ? (1.0f - f) * 1.0f + f * 0.6f : (2.0f - f) * 0.6f + (f - 1.0f) * 0.2f;
            // Swaps red and blue, as the vertex wants ARGB: colour 0x0000FF with an alpha byte of
            // 0xFF becomes 0xFFFF0000.
            const uint32_t argb = Colour_FloatToByte(p.alpha) << 24 | (p.colour & 0xFF) << 16 | (p.colour & 0xFF00) |
                                  (p.colour >> 16 & 0xFF);
            // The centre is cut to whole pixels while p.x and p.y keep their fractions, so slow
            // motion still adds up. At size 0.3, h is 9.6.
            const float cx = std::trunc(p.x), cy = std::trunc(p.y), h = 32.0f * p.size;
            VertexPosColourUV* q = &vertices[size_t(i) * 6];
            q[0] = {cx - h, cy - h, 0, argb, 0, 0};
            q[1] = {cx + h, cy - h, 0, argb, 1, 0};
            q[2] = {cx + h, cy + h, 0, argb, 1, 1};
            q[3] = q[2];
            q[4] = {cx - h, cy + h, 0, argb, 0, 1};
            q[5] = q[0];
        }
        D3D9Host_PlainDraw(g_pD3DDevice, shape->texture, vertices.data(), UINT(vertices.size()));
        Graphics_EndFrame(true);
    }
    // Freed here while the device still exists; scene's destructor shuts the device down when the
    // function returns.
    DeviceTexture_Free(shape);
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_ParticleSystem(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open())
    {
        state.SkipWithError("no OpenGL 3.3 device");
        return;
    }
    Random_Seed(1);
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, 10);
    ParticleType_SetSize(type, 0.3f, 0.3f, 0, 0);
    ParticleType_SetSpeed(type, 2, 2, -0.001f, 0);
    ParticleType_SetDirection(type, 0, 360, 0, 0);
    // Direction 270 points down the screen, the same pull as the 0.05 added to vy in the plain
    // loop.
    ParticleType_SetGravity(type, 0.05f, 270);
    ParticleType_SetColour2(type, 0xFF, 0xFF00);
    ParticleType_SetAlpha3(type, 1, 0.6f, 0.2f);
    ParticleType_SetLife(type, 1000000000, 1000000000);
    ParticleType_SetBlend(type, true);
    const int32_t system = ParticleSystem_Create();
    const int32_t emitter = Emitter_Create(system);
    Emitter_Region(system, emitter, 0, kWidth, 0, kHeight, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    // All particles are made before timing starts, and their long life keeps them there, so each
    // frame updates and draws the full 10,000.
    Emitter_Burst(system, emitter, type, kParticles);
    for (auto _ : state)
    {
        Graphics_BeginFrame();
        Graphics_SetViewProjection(0, 0, float(kWidth), float(kHeight), 0);
        ParticleSystem_Update(system);
        ParticleSystem_Draw(system);
        Graphics_EndFrame(true);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
} // namespace

// Both sides ask for the same number of frames, so their particles age and drift for equally long
// and the ratio compares like with like.
BENCHMARK(BM_PlainLoop)->Name("Baseline/10000particles")->Iterations(FixedIterations(200))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleSystem)->Name("Runner/10000particles")->Iterations(FixedIterations(200))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Runner/", "Baseline/",
                                   "Particle update and draw per frame as a ratio to the plain struct loop:");
}
