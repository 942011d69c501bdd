// Velocities and the listener gain beyond the range of a float reach the device as the largest float of their
// sign, places as half of it, and the frame's update of the listener and the emitters takes them; a falloff the
// device would refuse is not taken at all.
#include "AudioFixture.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace AudioFixture;

namespace
{
RValue SpatialReal(double v)
{
    RValue r;
    r.kind = VALUE_REAL;
    r.flags = 0;
    r.val = v;
    return r;
}

void CallSpatial(const char* name, std::vector<double> args)
{
    std::vector<RValue> values;
    for (double a : args)
        values.push_back(SpatialReal(a));
    RValue result;
    RValue_SetUndefined(&result);
    for (int32_t i = 0; i < g_FunctionCount; ++i)
    {
        if (std::strcmp(g_pFunctions[i].m_Name, name) != 0) continue;
        g_pFunctions[i].m_pFunction(&result, nullptr, nullptr, int32_t(values.size()), values.data());
        return;
    }
    ADD_FAILURE() << name << " is not registered";
}
} // namespace

TEST(AudioSpatialRange, ValuesBeyondAFloatSaturateInsteadOfBeingRefused)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_mono", 101, 0)};
    spec.audio = {Wav(1, 44100, 44100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Function_Free();
    Audio_InitFunctions();

    const int32_t emitter = Audio_CreateEmitter();
    CallSpatial("audio_emitter_position", {double(emitter), 1e300, -1e300, 5});
    CallSpatial("audio_emitter_velocity", {double(emitter), -1e40, 0, 1e40});
    CallSpatial("audio_listener_position", {1e300, 2, -1e300});
    CallSpatial("audio_listener_velocity", {0, 1e39, 0});
    const int32_t voice = Audio_PlaySound(emitter, 0, true, 0);
    ASSERT_NE(Audio_FindVoice(voice), nullptr);
    alGetError();
    Ticks(2);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    const ALuint source = Voice_Source(Audio_FindVoice(voice));
    ALfloat position[3] = {}, velocity[3] = {};
    alGetSourcefv(source, AL_POSITION, position);
    alGetSourcefv(source, AL_VELOCITY, velocity);
    // Places reach the device within half the float range (see below), velocities whole.
    EXPECT_EQ(position[0], FLT_MAX / 2);
    EXPECT_EQ(position[1], -FLT_MAX / 2);
    EXPECT_EQ(position[2], 5.0f);
    EXPECT_EQ(velocity[0], -FLT_MAX);
    EXPECT_EQ(velocity[2], FLT_MAX);
    ALfloat listener[3] = {}, listenerVelocity[3] = {};
    alGetListenerfv(AL_POSITION, listener);
    alGetListenerfv(AL_VELOCITY, listenerVelocity);
    EXPECT_EQ(listener[0], FLT_MAX / 2);
    EXPECT_EQ(listener[1], 2.0f);
    EXPECT_EQ(listener[2], -FLT_MAX / 2);
    EXPECT_EQ(listenerVelocity[1], FLT_MAX);

    CallSpatial("audio_set_master_gain", {0, 1e300});
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    EXPECT_EQ(gain, FLT_MAX) << "the device took the gain";
    EXPECT_EQ(Audio_GetMasterGain(0), FLT_MAX) << "and the game reads back what the device has";
    Function_Free();
}

TEST(AudioSpatialRange, ASoundPlayedFarAwayIsPlacedThereNotWhereItsSourceLastWas)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_mono", 101, 0)};
    spec.audio = {Wav(1, 44100, 44100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Function_Free();
    Audio_InitFunctions();
    for (double x : {10.0, 1e300})
    {
        CallSpatial("audio_play_sound_at", {0, x, 1, 2, 100, 300, 1, 0, 0});
        ALfloat position[3] = {};
        for (CAudioVoice* voice : g_Audio.voices)
            if (voice->m_Active) alGetSourcefv(Voice_Source(voice), AL_POSITION, position);
        EXPECT_EQ(position[0], x > FLT_MAX ? FLT_MAX / 2 : float(x)) << x;
        EXPECT_EQ(position[1], 1.0f) << x;
        Audio_StopAll();
        Ticks(1);
    }
    Function_Free();
}

// A falloff the device would refuse (a distance or factor below 0 or no number) leaves the emitter's falloff as
// it was, as a gain or pitch below 0 does: a sound played on it then falls off by the emitter's distances, not by
// those the sound before it left on its source.
TEST(AudioSpatialRange, AFalloffTheDeviceRefusesKeepsTheEmittersOwn)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_mono", 101, 0)};
    spec.audio = {Wav(1, 44100, 44100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<double>> refused = {{-1, 500, 2},  {50, -500, 2}, {50, 500, -2},
                                                      {nan, 500, 2}, {50, nan, 2},  {50, 500, nan}};
    for (const std::vector<double>& falloff : refused)
    {
        const std::string row = ::testing::PrintToString(falloff);
        // The sound before leaves falloff values of its own on the source the next play takes.
        const int32_t before = Audio_PlaySoundAt(0, 0, 0, 0, 7, 70, 0.5f, false, 0);
        Audio_StopAll(true);
        const int32_t emitter = Audio_CreateEmitter();
        Audio_SetEmitterFalloff(emitter, 30, 300, 3);
        Audio_SetEmitterFalloff(emitter, float(falloff[0]), float(falloff[1]), float(falloff[2]));
        testing::internal::CaptureStdout();
        const int32_t id = Audio_PlaySound(emitter, 0, true, 0);
        Ticks(1);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(Audio_FindVoice(id), nullptr) << row;
        ASSERT_EQ(Voice_Source(Audio_FindVoice(id)), Voice_Source(g_Audio.voices[0])) << row << " " << before;
        const ALuint source = Voice_Source(Audio_FindVoice(id));
        ALfloat reference = 0, maximum = 0, factor = 0;
        alGetSourcef(source, AL_REFERENCE_DISTANCE, &reference);
        alGetSourcef(source, AL_MAX_DISTANCE, &maximum);
        alGetSourcef(source, AL_ROLLOFF_FACTOR, &factor);
        EXPECT_EQ(reference, 30.0f) << row;
        EXPECT_EQ(maximum, 300.0f) << row;
        EXPECT_EQ(factor, 3.0f) << row;
        EXPECT_EQ(log.find("Error"), std::string::npos) << row << "\n" << log;
        Audio_FreeEmitter(emitter);
        Audio_StopAll(true);
        Ticks(1);
    }
}

// A sound played at a place with a falloff or a place the device would refuse (below 0 or no number) is not
// heard by the falloff or at the place that the sound before it left on its source: a refused value is the one
// a new source starts with, a place that is no number 0.
TEST(AudioSpatialRange, ASoundPlayedAtAPlaceTakesNothingOfTheSoundBeforeIt)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_mono", 101, 0)};
    spec.audio = {Wav(1, 44100, 44100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Audio_SetChannelCount(2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float x, reference, maximum, factor;
    } rows[] = {{nan, -1, 500, 2}, {nan, 50, -500, 2}, {3, 50, 500, -2},
                {3, nan, 500, 2},  {3, 50, nan, 2},    {3, 50, 500, nan}};
    for (const Row& r : rows)
    {
        const std::string row = ::testing::PrintToString(std::vector<float>{r.x, r.reference, r.maximum, r.factor});
        Audio_PlaySoundAt(0, 900, 800, 700, 7, 70, 0.5f, false, 0);
        Audio_StopAll(true);
        testing::internal::CaptureStdout();
        const int32_t id = Audio_PlaySoundAt(0, r.x, 4, 5, r.reference, r.maximum, r.factor, false, 0);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(Audio_FindVoice(id), nullptr) << row;
        ASSERT_EQ(Voice_Source(Audio_FindVoice(id)), Voice_Source(g_Audio.voices[0])) << row;
        const ALuint source = Voice_Source(Audio_FindVoice(id));
        ALfloat reference = 0, maximum = 0, factor = 0, position[3] = {};
        alGetSourcef(source, AL_REFERENCE_DISTANCE, &reference);
        alGetSourcef(source, AL_MAX_DISTANCE, &maximum);
        alGetSourcef(source, AL_ROLLOFF_FACTOR, &factor);
        alGetSourcefv(source, AL_POSITION, position);
        EXPECT_EQ(reference, r.reference >= 0 ? r.reference : 1.0f) << row;
        EXPECT_EQ(maximum, r.maximum >= 0 ? r.maximum : FLT_MAX) << row;
        EXPECT_EQ(factor, r.factor >= 0 ? r.factor : 1.0f) << row;
        EXPECT_EQ(position[0], r.x >= 0 ? r.x : 0.0f) << row;
        EXPECT_EQ(position[1], 4.0f) << row;
        EXPECT_EQ(position[2], 5.0f) << row;
        EXPECT_EQ(log.find("Error"), std::string::npos) << row << "\n" << log;
        Audio_StopAll(true);
    }
}

// A position or velocity component that is no number is 0, for an emitter as for the listener: a sound played on
// such an emitter does not stand, or move, where the sound before it on its source did, and the frame's update
// does not report a refusal at every tick.
TEST(AudioSpatialRange, APlaceOrVelocityThatIsNoNumberIsZero)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_mono", 101, 0)};
    spec.audio = {Wav(1, 44100, 44100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Audio_SetChannelCount(2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t component = 0; component < 3; ++component)
    {
        const int32_t before = Audio_CreateEmitter();
        Audio_SetEmitterPosition(before, 500, 600, 700);
        Audio_SetEmitterVelocity(before, 30, 40, 50);
        Audio_PlaySound(before, 0, true, 0);
        Ticks(1);
        Audio_StopAll(true);
        Audio_FreeEmitter(before);
        float v[3] = {1, 2, 3};
        v[component] = nan;
        const int32_t emitter = Audio_CreateEmitter();
        Audio_SetEmitterPosition(emitter, v[0], v[1], v[2]);
        Audio_SetEmitterVelocity(emitter, v[0], v[1], v[2]);
        Audio_SetListenerPosition(0, v[0], v[1], v[2]);
        Audio_SetListenerVelocity(0, v[0], v[1], v[2]);
        testing::internal::CaptureStdout();
        const int32_t id = Audio_PlaySound(emitter, 0, true, 0);
        Ticks(2);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(Audio_FindVoice(id), nullptr) << component;
        const ALuint source = Voice_Source(Audio_FindVoice(id));
        float expected[3] = {1, 2, 3};
        expected[component] = 0;
        ALfloat position[3] = {}, velocity[3] = {}, listener[3] = {}, listenerVelocity[3] = {};
        alGetSourcefv(source, AL_POSITION, position);
        alGetSourcefv(source, AL_VELOCITY, velocity);
        alGetListenerfv(AL_POSITION, listener);
        alGetListenerfv(AL_VELOCITY, listenerVelocity);
        float x = 0, y = 0, z = 0;
        Audio_GetEmitterPosition(emitter, &x, &y, &z);
        const float read[3] = {x, y, z};
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(position[i], expected[i]) << component << " " << i;
            EXPECT_EQ(velocity[i], expected[i]) << component << " " << i;
            EXPECT_EQ(listener[i], expected[i]) << component << " " << i;
            EXPECT_EQ(listenerVelocity[i], expected[i]) << component << " " << i;
            EXPECT_EQ(read[i], expected[i]) << component << " " << i;
        }
        EXPECT_EQ(log.find("Error"), std::string::npos) << component << "\n" << log;
        Audio_FreeEmitter(emitter);
        Audio_StopAll(true);
        Ticks(1);
    }
}

// The device works out where a sound is from the listener by a subtraction in single precision: a sound and a
// listener each far out on opposite sides left it no number for the sound's direction, and the sound, which its
// falloff factor of 0 keeps at full gain, came out as one held sample value instead of its tone.
TEST(AudioSpatialRange, ASoundFarFromTheListenerStillPlaysItsTone)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_far", 101, 0)};
    spec.audio = {Wav(1, 44100, 441000)};
    CAudioGame game(spec, false, true);
    if (!game.loopback) GTEST_SKIP() << "the OpenAL loopback extension is missing";
    const float far = 3e38f;
    for (const bool onEmitter : {true, false})
    {
        Audio_SetListenerPosition(0, -far, 0, 0);
        int32_t emitter = -1;
        if (onEmitter)
        {
            emitter = Audio_CreateEmitter();
            Audio_SetEmitterPosition(emitter, far, 0, 0);
            Audio_SetEmitterFalloff(emitter, 100, 100000, 0);
            ASSERT_GT(Audio_PlaySound(emitter, 0, true, 0), AUDIO_VOICE_BASE);
        }
        else
        {
            ASSERT_GT(Audio_PlaySoundAt(0, far, 0, 0, 100, 100000, 0, true, 0), AUDIO_VOICE_BASE);
        }
        Ticks(1);
        Render(4096); // the mixer's gain ramp
        const std::vector<int16_t> out = Render(4410);
        for (int32_t channel = 0; channel < 2; ++channel)
        {
            EXPECT_GT(Peak(out, channel), 1000) << onEmitter << " " << channel;
            // The square wave's period is 100 frames: 88 sign changes in 4410 frames.
            EXPECT_GT(ZeroCrossings(out, channel), 50) << onEmitter << " " << channel;
        }
        if (onEmitter)
        {
            float x = 0, y = 0, z = 0;
            Audio_GetEmitterPosition(emitter, &x, &y, &z);
            EXPECT_EQ(x, far) << "the game reads back the place it gave";
        }
        Audio_FreeEmitter(emitter);
        Audio_StopAll(true);
        Ticks(1);
    }
}
