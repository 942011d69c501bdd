// The audio engine's frame work with 128 voices (a half on moving emitters, a quarter fading) against a
// plain loop that makes the same OpenAL calls; and the sync-group mix of 8 members against a plain
// saturating add. Figures are ratios to those baselines.
#include "Files/Base/Options.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int32_t VOICES = 128;
constexpr int32_t EMITTERS = 8;

// The engine with one looping sound playing on every source: even voices on emitters, every fourth fading.
struct Engine
{
    std::vector<int32_t> emitters;

    Engine()
    {
        setenv("ALSOFT_DRIVERS", "null", 0);
        g_Options.audioEngine = true;
        alutInit(nullptr, nullptr);
        Audio_Init(nullptr);
        auto* sound = new CAudioSound();
        std::vector<int16_t> silence(22050, 0);
        alGenBuffers(1, &sound->m_ALBuffer);
        alBufferData(sound->m_ALBuffer, AL_FORMAT_MONO16, silence.data(), ALsizei(silence.size() * 2), 22050);
        g_Audio.assets.push_back(sound);
        g_Audio.names.push_back(nullptr);
        for (int32_t e = 0; e < EMITTERS; ++e)
            emitters.push_back(Audio_CreateEmitter());
        for (int32_t v = 0; v < VOICES; ++v)
        {
            const int32_t id = v % 2 == 0 ? Audio_PlaySound(emitters[size_t(v / 2 % EMITTERS)], 0, true, 0)
                                          : Audio_PlaySimpleSound(0, 0, true);
            if (v % 4 == 1) Audio_SetGain(id, 0.0f, 1000000000);
        }
    }
    ~Engine()
    {
        Audio_Shutdown();
        alutExit();
    }
};

void EngineTick(benchmark::State& state)
{
    Engine engine;
    float x = 0;
    for (auto _ : state)
    {
        x += 1.0f;
        for (int32_t e : engine.emitters)
            Audio_SetEmitterPosition(e, x, 0, 0);
        Audio_Tick();
    }
}

// The same OpenAL traffic written out by hand: listener, a gain per voice, state, position and velocity for
// voices on emitters, and the error checks.
void PlainTick(benchmark::State& state)
{
    Engine engine;
    std::vector<uint32_t> sources = g_Audio.sources;
    const float orientation[6] = {0, 0, 1, 0, 1, 0};
    const float zero[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    for (auto _ : state)
    {
        position[0] += 1.0f;
        alListenerfv(AL_POSITION, zero);
        alListenerfv(AL_VELOCITY, zero);
        alListenerfv(AL_ORIENTATION, orientation);
        alGetError();
        for (int32_t v = 0; v < VOICES; ++v)
            alSourcef(sources[size_t(v)], AL_GAIN, 0.5f);
        for (int32_t v = 0; v < VOICES; v += 2)
        {
            ALint playing = 0;
            alGetSourcei(sources[size_t(v)], AL_SOURCE_STATE, &playing);
            alSourcefv(sources[size_t(v)], AL_POSITION, position);
            alSourcefv(sources[size_t(v)], AL_VELOCITY, zero);
            alGetError();
        }
        alGetError();
    }
}

// Argument: 1 for members at a steady full gain, 0 for members whose gain ramps from 0.9 to 1 in this mix.
void EngineSyncMix(benchmark::State& state)
{
    const float g0 = state.range(0) != 0 ? 1.0f : 0.9f;
    COggThread group(true);
    std::vector<int16_t> mix(OGG_HALF_BYTES / 2, 0);
    std::vector<std::vector<int16_t>> members(8, std::vector<int16_t>(OGG_HALF_BYTES / 2));
    for (size_t m = 0; m < members.size(); ++m)
        for (size_t i = 0; i < members[m].size(); ++i)
            members[m][i] = int16_t((i * 131 + m * 7919) % 20000 - 10000);
    for (auto _ : state)
    {
        std::fill(mix.begin(), mix.end(), 0);
        for (const auto& member : members)
            group.MixInto(mix.data(), member.data(), OGG_HALF_BYTES, g0, 1.0f);
        benchmark::DoNotOptimize(mix.data());
    }
}

void PlainSyncMix(benchmark::State& state)
{
    std::vector<int16_t> mix(OGG_HALF_BYTES / 2, 0);
    std::vector<std::vector<int16_t>> members(8, std::vector<int16_t>(OGG_HALF_BYTES / 2));
    for (size_t m = 0; m < members.size(); ++m)
        for (size_t i = 0; i < members[m].size(); ++i)
            members[m][i] = int16_t((i * 131 + m * 7919) % 20000 - 10000);
    for (auto _ : state)
    {
        std::fill(mix.begin(), mix.end(), 0);
        for (const auto& member : members)
            for (size_t i = 0; i < mix.size(); ++i)
                mix[i] = int16_t(std::clamp(int32_t(mix[i]) + int32_t(member[i]), -32767, 32767));
        benchmark::DoNotOptimize(mix.data());
    }
}

BENCHMARK(EngineTick);
BENCHMARK(PlainTick);
BENCHMARK(EngineSyncMix)->Arg(1)->Arg(0);
BENCHMARK(PlainSyncMix)->Arg(1)->Arg(0);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Engine", "Plain",
                                   "engine time / plain OpenAL calls or plain saturating add (goal 1.5 or less)");
}
