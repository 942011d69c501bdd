// A frame's worth of vertices (position, colour, texture coordinates) written through the vertex-buffer
// built-ins as compiled code calls them, in the checked and the unchecked (release) mode, against the same
// bytes converted and copied into a plain byte vector.
#include "BuiltinCalls.h"
#include "RatioReporter.h"

#include "Files/Base/Code_Function.h"
#include "Files/Graphics_API/TextureSlots.h"
#include "Files/Graphics_API/VertexBuffer.h"
#include "Files/Graphics_API/VertexFormat.h"

#include <cstring>
#include <vector>

namespace
{
constexpr int kVertices = 10000;
// Bytes per vertex, matching the format Scene builds: two floats (8), a packed colour (4) and two
// floats (8) make 20. WritePlain's offsets 0, 8 and 12 follow the same layout.
constexpr size_t kStride = 20;

using Bench::Builtin;
using Bench::Real;

struct Scene
{
    int32_t format = 0;
    int32_t buffer = 0;

    Scene()
    {
        VertexFormat_InitFunctions();
        VertexBuffer_InitFunctions();
        VertexFormat_BeginBuild();
        VertexFormat_AddBuildElement(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
        VertexFormat_AddBuildElement(VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
        VertexFormat_AddBuildElement(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
        format = VertexFormat_EndBuild();
        buffer = VertexBuffer_Create(VERTEX_BUFFER_DEFAULT_SIZE);
    }
};

// Built on the first call and kept for the process, so the checked and unchecked runs write into
// the same buffer with the same format.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// TheScene() comes before the Builtin lookups, so both InitFunctions calls have run by then. The
// lookups stay outside the timed loop, leaving only the calls themselves and the building of their
// arguments to be measured.
void WriteThroughBuiltins(benchmark::State& state, bool checked)
{
    Scene& scene = TheScene();
    VertexBuffer_SetWriterMode(checked);
    const TRoutine begin = Builtin("vertex_begin");
    const TRoutine end = Builtin("vertex_end");
    const TRoutine position = Builtin("vertex_position");
    const TRoutine colour = Builtin("vertex_colour");
    const TRoutine texcoord = Builtin("vertex_texcoord");
    RValue result = Real(0);
    for (auto _ : state)
    {
        RValue beginArgs[2] = {Real(scene.buffer), Real(scene.format)};
        begin(&result, nullptr, nullptr, 2, beginArgs);
        for (int i = 0; i < kVertices; ++i)
        {
            // Positions form a grid 256 wide: vertex 1000 gets x = 1000 & 255 = 232 and y = 1000
            // >> 8 = 3, and the last one, 9999, gets (15, 39).
            RValue p[3] = {Real(scene.buffer), Real(i & 255), Real(i >> 8)};
            position(&result, nullptr, nullptr, 3, p);
            RValue c[3] = {Real(scene.buffer), Real(0xFFFFFF), Real(1)};
            colour(&result, nullptr, nullptr, 3, c);
            RValue t[3] = {Real(scene.buffer), Real(0.5), Real(0.25)};
            texcoord(&result, nullptr, nullptr, 3, t);
        }
        RValue endArgs[1] = {Real(scene.buffer)};
        end(&result, nullptr, nullptr, 1, endArgs);
        benchmark::DoNotOptimize(VertexBuffer_Find(scene.buffer)->m_pData);
    }
    // The writer mode outlives this function, so an unchecked run must not leave it switched off
    // for whatever runs next.
    VertexBuffer_SetWriterMode(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

// The same conversions and stores with nothing looked up or checked.
void WritePlain(benchmark::State& state)
{
    // Sized once for all 200000 bytes, so no allocation or growth falls inside the timed loop.
    std::vector<uint8_t> bytes(kVertices * kStride);
    for (auto _ : state)
    {
        uint8_t* at = bytes.data();
        for (int i = 0; i < kVertices; ++i)
        {
            // Element 0 only fills the place of the buffer argument, so that building three values
            // per call costs the same here as in WriteThroughBuiltins.
            RValue p[3] = {Real(0), Real(i & 255), Real(i >> 8)};
            const float xy[2] = {float(p[1].val), float(p[2].val)};
            std::memcpy(at, xy, 8);
            RValue c[3] = {Real(0), Real(0xFFFFFF), Real(1)};
            const uint32_t argb = Colour_MakeARGBAlpha(uint32_t(c[1].val), float(c[2].val));
            std::memcpy(at + 8, &argb, 4);
            RValue t[3] = {Real(0), Real(0.5), Real(0.25)};
            const float uv[2] = {float(t[1].val), float(t[2].val)};
            std::memcpy(at + 12, uv, 8);
            at += kStride;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

void VertexChecked(benchmark::State& state)
{
    WriteThroughBuiltins(state, true);
}
void VertexUnchecked(benchmark::State& state)
{
    WriteThroughBuiltins(state, false);
}
// PlainChecked and PlainUnchecked run identical code; there are two so that each Vertex benchmark
// has a baseline with its own suffix.
void PlainChecked(benchmark::State& state)
{
    WritePlain(state);
}
void PlainUnchecked(benchmark::State& state)
{
    WritePlain(state);
}

BENCHMARK(VertexChecked);
BENCHMARK(PlainChecked);
BENCHMARK(VertexUnchecked);
BENCHMARK(PlainUnchecked);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Vertex", "Plain", "vertex-buffer writing time / plain copy time");
}
