// The audio family of built-ins: registration order and counts, the gates, and the number conversions.
#include "AudioFixture.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Function/FunctionServices.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Support/DS_Map.h"
#include "Host/OpenAL/OpenAL.h"
#include "tests/fixtures/ValueOfObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace AudioFixture;

namespace
{
int32_t IndexOf(const char* name)
{
    for (int32_t i = 0; i < g_FunctionCount; ++i)
        if (std::strcmp(g_pFunctions[i].m_Name, name) == 0) return i;
    return -1;
}

RValue Call(const char* name, std::vector<RValue> args)
{
    const int32_t index = IndexOf(name);
    RValue result;
    RValue_SetUndefined(&result);
    if (index < 0) return result;
    g_pFunctions[index].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    return result;
}

RValue Real(double v)
{
    RValue r;
    r.kind = VALUE_REAL;
    r.flags = 0;
    r.val = v;
    return r;
}

class AudioBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        Function_Free();
        Audio_InitFunctions();
    }
    void TearDown() override { Function_Free(); }
};
} // namespace

TEST_F(AudioBuiltins, RegisteredInOrderWithTheirCounts)
{
    ASSERT_EQ(g_FunctionCount, 135);
    struct Row
    {
        int32_t index;
        const char* name;
        int32_t arguments;
        uint8_t flag;
    } rows[] = {{0, "sound_play", 1, 0},          {22, "sound_3d_set_sound_cone", 7, 1},
                {23, "audio_system", 0, 1},       {27, "audio_play_sound_at", 9, 1},
                {39, "audio_debug", 1, 0},        {41, "audio_sound_pitch", 2, 1},        {82, "audio_group_load", 1, 0},
                {95, "audio_stop_recording", 1, 0}, {102, "audio_play_in_sync_group", 4, 0},
                {110, "audio_play_music", 2, 0},  {111, "audio_stop_music", 0, 1},
                {116, "cd_init", 0, 1},           {134, "MCI_command", 1, 1}};
    for (const Row& r : rows)
    {
        EXPECT_STREQ(g_pFunctions[r.index].m_Name, r.name) << r.index;
        EXPECT_EQ(g_pFunctions[r.index].m_ArgumentCount, r.arguments) << r.name;
        EXPECT_EQ(g_pFunctions[r.index].m_Flag, r.flag) << r.name;
    }
}

TEST_F(AudioBuiltins, MasksReadAsUnsignedAndSyncGroupLoopIsAnInteger)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Call("audio_set_listener_mask", {Real(-1)});
    EXPECT_EQ(Call("audio_get_listener_mask", {}).val, 4294967295.0);
    EXPECT_EQ(Call("audio_music_is_playing", {}).val, 0.0);
    const RValue name = Call("audio_get_name", {Real(0)});
    ASSERT_EQ(name.Kind(), VALUE_STRING);
    RValue copy = name;
    RValueRelease(&copy);
}

TEST_F(AudioBuiltins, NoAudioAnswersAsASilentEngineButCdStillAnswers)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec, true);
    ASSERT_TRUE(game.loaded) << game.log;
    // What a game keeps and asks again (the voice it played, whether it still sounds) reads as no voice;
    // a game that goes on to ask about that voice runs on, silent.
    const struct
    {
        const char* name;
        std::vector<RValue> args;
        double answer;
    } answered[] = {
        {"audio_play_sound", {Real(0), Real(0), Real(0)}, -1.0},
        {"audio_play_sound_on", {Real(0), Real(0), Real(0), Real(0)}, -1.0},
        {"audio_play_sound_at",
         {Real(0), Real(0), Real(0), Real(0), Real(100), Real(300), Real(1), Real(0), Real(0)},
         -1.0},
        {"audio_play_in_sync_group", {Real(0), Real(0), Real(0), Real(0)}, -1.0},
        {"audio_exists", {Real(0)}, 0.0},
        {"audio_is_playing", {Real(0)}, 0.0},
        {"audio_is_paused", {Real(0)}, 0.0},
        {"audio_system", {}, 0.0},
    };
    for (const auto& c : answered)
    {
        const RValue r = Call(c.name, c.args);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << c.name;
        EXPECT_EQ(r.val, c.answer) << c.name;
    }
    EXPECT_EQ(Call("audio_sound_pitch", {Real(0), Real(2)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("audio_stop_recording", {Real(0)}).val, -1.0);
    const RValue present = Call("cd_present", {});
    EXPECT_EQ(present.Kind(), VALUE_REAL);
    EXPECT_EQ(present.val, 0.0) << "this machine has no CD drive";
}

TEST_F(AudioBuiltins, OlderBuiltinsAreSilentUnderTheEngine)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("sound_play", {Real(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Call("sound_isplaying", {Real(0)}).Kind(), VALUE_UNDEFINED);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Sound does not exist."), std::string::npos) << out;
}

TEST_F(AudioBuiltins, PitchOfAPlayingVoiceByName)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const double voice = Call("audio_play_sound", {Real(0), Real(0), Real(1)}).val;
    ASSERT_GE(voice, double(AUDIO_VOICE_BASE));
    struct Row
    {
        double asked, stored;
    } rows[] = {{1.5, 1.5}, {1000, 256}, {0, 0.0039f}};
    for (const Row& r : rows)
    {
        Call("audio_sound_pitch", {Real(voice), Real(r.asked)});
        EXPECT_FLOAT_EQ(float(Call("audio_sound_get_pitch", {Real(voice)}).val), float(r.stored)) << r.asked;
    }
    EXPECT_EQ(Call("audio_sound_get_pitch", {Real(0)}).val, 1.0) << "the sound's own pitch is left alone";
}

// The forms that reach one operation alike, the built-ins that read an integer before comparing it, and the
// three older 3D built-ins whose gate looks past the engine.
TEST_F(AudioBuiltins, ArgumentsAndGatesAsTheGameSeesThem)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;

    struct LoopRow
    {
        double argument;
        bool loops;
    } loops[] = {{0.5, false}, {1, true}, {-2, false}, {3.9, true}};
    for (const LoopRow& r : loops)
    {
        const int32_t id = int32_t(Call("audio_create_sync_group", {Real(r.argument)}).val);
        ASSERT_NE(COggAudio::GetSyncGroup(id), nullptr) << r.argument;
        EXPECT_EQ(COggAudio::GetSyncGroup(id)->m_Loop, r.loops) << r.argument;
        Call("audio_destroy_sync_group", {Real(id)});
    }

    Call("audio_master_gain", {Real(0.5)});
    EXPECT_EQ(Call("audio_get_master_gain", {Real(0)}).val, 0.5);
    Call("audio_set_master_gain", {Real(0), Real(0.25)});
    EXPECT_EQ(Call("audio_get_master_gain", {Real(0)}).val, 0.25);
    Call("audio_set_master_gain", {Real(1), Real(0.75)});
    EXPECT_EQ(Call("audio_get_master_gain", {Real(0)}).val, 0.25) << "listener 1 changes nothing";

    struct MusicRow
    {
        const char* name;
        int32_t arguments;
    } music[] = {{"audio_play_music", 2}, {"audio_stop_music", 0},      {"audio_pause_music", 0},
                 {"audio_resume_music", 0}, {"audio_music_is_playing", 0}, {"audio_music_gain", 2}};
    for (const MusicRow& r : music)
    {
        testing::internal::CaptureStdout();
        const RValue result = Call(r.name, {Real(0), Real(0)});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(r.name) + " :: deprecated function\n");
        EXPECT_EQ(result.Kind(), std::strcmp(r.name, "audio_music_is_playing") == 0 ? VALUE_REAL : VALUE_UNDEFINED)
            << r.name;
    }

    struct GateRow
    {
        const char* name;
        bool reports;
    } gates[] = {{"sound_3d_set_sound_cone", true},     {"sound_3d_set_sound_velocity", true},
                 {"sound_3d_set_sound_distance", true}, {"sound_3d_set_sound_position", false},
                 {"sound_effect_echo", false},          {"sound_pan", false}};
    for (const GateRow& r : gates)
    {
        g_ErrorOccurred = false;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Call(r.name, {Real(7), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)});
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_ErrorOccurred, r.reports) << r.name << ": a missing older sound under the engine";
        if (r.reports)
        {
            ASSERT_NE(g_pLastErrorText, nullptr);
            EXPECT_NE(std::strstr(g_pLastErrorText->m_pText, "Sound does not exist."), nullptr) << r.name;
        }
    }
    g_ErrorOccurred = false;
}

// An older sound that a script object's valueOf deletes while its volume or fade is converted is left alone.
TEST_F(AudioBuiltins, AnOlderSoundDeletedByAnArgumentIsLeftAlone)
{
    const std::vector<std::pair<const char*, std::vector<double>>> cases = {
        {"sound_volume", {0, -1}}, {"sound_fade", {0, -1, 100}}, {"sound_fade", {0, 0.5, -1}}};
    for (const auto& [call, numbers] : cases)
    {
        SCOPED_TRACE(call);
        CAudioGame game(OlderGame("snd_effect", 0, 100));
        ASSERT_TRUE(game.loaded) << game.log;
        ASSERT_NE(Sound_Data(0), nullptr);
        Fixture::ValueOfObject doom([] { Sound_Delete(0); }, 0.5);
        std::vector<RValue> args;
        for (double n : numbers)
            args.push_back(n < 0 ? doom.v : Real(n));
        Call(call, args);
        EXPECT_EQ(Sound_Data(0), nullptr);
    }
}

// A sound, voice, emitter, group or sync group given as NaN, an infinity or a 64-bit integer past 32 bits is
// none, where the getter read it as 0: sound 0's voices were stopped, emitter 0 and sync group 0 freed, and
// sound 0 and group 0 answered for it.
TEST_F(AudioBuiltins, AnIdThatIsNoWholeNumberOf32BitsNamesNoSoundEmitterOrGroup)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const double voice = Call("audio_play_sound", {Real(0), Real(0), Real(1)}).val;
    ASSERT_GE(voice, 0);
    ASSERT_EQ(Call("audio_emitter_create", {}).val, 0);
    ASSERT_EQ(Call("audio_create_sync_group", {Real(0)}).val, 0);
    ASSERT_TRUE(Call("audio_is_playing", {Real(voice)}).val);
    ASSERT_TRUE(Call("audio_group_is_loaded", {Real(0)}).val);

    RValue wide{};
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t{1} << 32;
    for (const RValue& bad : {Real(std::nan("")), Real(INFINITY), wide})
    {
        EXPECT_FALSE(Call("audio_exists", {bad}).val);
        EXPECT_FALSE(Call("audio_is_playing", {bad}).val);
        EXPECT_FALSE(Call("audio_emitter_exists", {bad}).val);
        EXPECT_FALSE(Call("audio_group_is_loaded", {bad}).val);
        EXPECT_EQ(Call("audio_play_sound", {bad, Real(0), Real(0)}).val,
                  Call("audio_play_sound", {Real(-1), Real(0), Real(0)}).val)
            << "played as no sound";
        Call("audio_stop_sound", {bad});
        Call("audio_emitter_free", {bad});
        Call("audio_destroy_sync_group", {bad});
        Call("audio_group_stop_all", {bad});
        Call("audio_sync_group_debug", {bad});
        EXPECT_EQ(g_AudioDebugSyncGroup, -1) << "the overlay shows no sync group";
        EXPECT_TRUE(Call("audio_is_playing", {Real(voice)}).val) << "sound 0 plays on";
        EXPECT_TRUE(Call("audio_emitter_exists", {Real(0)}).val);
        EXPECT_NE(COggAudio::GetSyncGroup(0), nullptr);
    }
    Call("audio_emitter_free", {Real(0)});
    Call("audio_destroy_sync_group", {Real(0)});
}

// The older sound built-ins take such a sound for a missing one as well.
TEST_F(AudioBuiltins, AnOlderSoundGivenAsNaNIsMissing)
{
    CAudioGame game(OlderGame("snd_effect", 0, 100));
    ASSERT_TRUE(game.loaded) << game.log;
    ASSERT_NE(Sound_Data(0), nullptr);
    const double volume = Sound_Data(0)->m_Volume;
    g_ErrorOccurred = false;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Call("sound_volume", {Real(std::nan("")), Real(volume / 2)});
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Sound_Data(0)->m_Volume, volume);
    ASSERT_NE(g_pLastErrorText, nullptr);
    EXPECT_NE(std::strstr(g_pLastErrorText->m_pText, "Sound does not exist."), nullptr);
    g_ErrorOccurred = false;
}

// A rate, offset, length, format, channel code or fade time beyond the 32-bit range, as a real or as a 64-bit
// integer, stands at the end of the range on its own side: an offset or length past any buffer is refused, a
// rate is held at the top and a fade takes its longest time, as the same value inside the range would.
TEST_F(AudioBuiltins, NumbersBeyondThirtyTwoBitsStandAtTheEndOfTheRange)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t buffer = Buffer_Create(4800, BUFFER_FIXED, 1);
    auto wide = [](int64_t v)
    {
        RValue r{};
        r.kind = VALUE_INT64;
        r.v64 = v;
        return r;
    };
    const RValue past = wide((int64_t{1} << 32) + 100);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    struct Row
    {
        const char* what;
        RValue format, rate, offset, length, channels;
        double seconds; // -1: refused
    } rows[] = {
        {"offset 3e9", Real(1), Real(8000), Real(3e9), Real(0), Real(0), -1},
        {"offset 2^32 + 100", Real(1), Real(8000), past, Real(0), Real(0), -1},
        {"length 2^32 + 100", Real(1), Real(8000), Real(0), past, Real(0), -1},
        {"format 2^32 + 1", wide((int64_t{1} << 32) + 1), Real(8000), Real(0), Real(0), Real(0), -1},
        {"channels 2^32 + 1", Real(1), Real(8000), Real(0), Real(0), wide((int64_t{1} << 32) + 1), -1},
        {"rate 1e10", Real(1), Real(1e10), Real(0), Real(0), Real(0), 0.1},
        {"rate 2^32 + 100", Real(1), past, Real(0), Real(0), Real(0), 0.1},
    };
    std::vector<double> ids;
    for (const Row& r : rows)
        ids.push_back(
            Call("audio_create_buffer_sound", {Real(buffer), r.format, r.rate, r.offset, r.length, r.channels}).val);
    const double queue = Call("audio_create_play_queue", {Real(1), Real(1e10), Real(0)}).val;
    const double queued = Call("audio_queue_sound", {Real(queue), Real(buffer), Real(3e9), Real(0)}).val;
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        if (rows[i].seconds < 0)
            EXPECT_EQ(ids[i], -1) << rows[i].what;
        else
            EXPECT_NEAR(Call("audio_sound_length", {Real(ids[i])}).val, rows[i].seconds, 1e-6) << rows[i].what;
    }
    ASSERT_GE(queue, 200000);
    EXPECT_EQ(Audio_GetSound(int32_t(queue))->m_SampleRate, 48000);
    EXPECT_EQ(queued, -1) << "an offset of 3e9 is past the buffer";
    // A fade of 3e9 ms has far more steps left after a frame than one of a frame's length.
    for (const RValue& time : {Real(3e9), past})
    {
        Call("audio_sound_gain", {Real(0), Real(1), Real(0)});
        Call("audio_sound_gain", {Real(0), Real(0), time});
        Ticks(1);
        EXPECT_GT(Audio_GetGain(0), 0.99f);
    }
    Audio_FreeRuntimeSounds();
    Buffer_Delete(buffer);
}

// sound_fade takes a time beyond the 32-bit range as the engine's fades do, at the end of the range on its own
// side: a fade of 3e9 ms or of 2^32 + 100 ms is the longest, where the first was read as the lowest integer and
// the second by its low word, and both faded the sound within a few frames.
TEST_F(AudioBuiltins, AnOlderFadeOfATimeBeyondThirtyTwoBitsTakesItsLongestTime)
{
    CAudioGame game(OlderGame("snd_effect", 0, 100));
    ASSERT_TRUE(game.loaded) << game.log;
    RValue past{};
    past.kind = VALUE_INT64;
    past.v64 = (int64_t{1} << 32) + 100;
    for (const RValue& time : {Real(3e9), past})
    {
        Call("sound_volume", {Real(0), Real(1)});
        Ticks(2);
        Call("sound_fade", {Real(0), Real(0), time});
        Ticks(4);
        const HardwareSound* hw = g_SoundSlots[size_t(Sound_Data(0)->m_PlaybackId)].hardware;
        ASSERT_NE(hw, nullptr);
        EXPECT_GT(hw->volume, 0.99f) << time.val;
        EXPECT_GT(hw->fadeSteps, 1000000) << time.val;
    }
}

// A source count or falloff model beyond the 32-bit range stands at the end of the range too: a count past any
// device makes the pool of as many sources as the device gives, as a count of 100,000 does, and a model past 6
// is an unknown one; before, 3e9 made a pool of 2, 2^32 + 8 one of 8, and 2^32 + 3 set the linear model.
TEST_F(AudioBuiltins, ACountOrModelBeyondThirtyTwoBitsIsNotReadByItsLowBits)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    RValue past{};
    past.kind = VALUE_INT64;
    auto call = [](const char* name, const RValue& value)
    {
        testing::internal::CaptureStdout();
        Call(name, {value});
        return testing::internal::GetCapturedStdout();
    };
    call("audio_channel_num", Real(100000));
    const int32_t most = g_Audio.sourceCount;
    past.v64 = (int64_t{1} << 32) + 8;
    for (const RValue& count : {Real(3e9), past})
    {
        call("audio_channel_num", Real(16));
        call("audio_channel_num", count);
        EXPECT_EQ(g_Audio.sourceCount, most) << count.Kind();
    }
    call("audio_falloff_set_model", Real(5));
    past.v64 = (int64_t{1} << 32) + 3;
    for (const RValue& model : {Real(3e9), past})
    {
        const std::string log = call("audio_falloff_set_model", model);
        EXPECT_NE(log.find("Attempting to set audio falloff to unknown model"), std::string::npos) << model.Kind();
        EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_EXPONENT_DISTANCE) << model.Kind();
    }
}

// A listener given as NaN, an infinity or a 64-bit integer past 32 bits is none, as a sound or emitter is: the
// listener built-ins leave listener 0 alone and its getters answer as for another listener; before, such an
// index was read as 0, so audio_set_master_gain(NaN, 0) silenced the game and the position setters moved it.
TEST_F(AudioBuiltins, AListenerThatIsNoWholeNumberOf32BitsIsNone)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    RValue wide{};
    wide.kind = VALUE_INT64;
    wide.v64 = int64_t{1} << 32;
    for (const RValue& bad : {Real(std::nan("")), Real(INFINITY), wide})
    {
        Call("audio_set_master_gain", {bad, Real(0)});
        Call("audio_listener_set_position", {bad, Real(5), Real(6), Real(7)});
        Call("audio_listener_set_velocity", {bad, Real(5), Real(6), Real(7)});
        Call("audio_listener_set_orientation", {bad, Real(1), Real(0), Real(0), Real(0), Real(0), Real(1)});
        EXPECT_EQ(Audio_GetMasterGain(0), 1.0f) << bad.Kind();
        const int32_t data = Audio_GetListenerData(0);
        const std::map<std::string, std::string> values = MapValues(data);
        DsMap_Destroy(data);
        EXPECT_EQ(values.at("x"), "0") << bad.Kind();
        EXPECT_EQ(values.at("vy"), "0") << bad.Kind();
        EXPECT_EQ(values.at("lookat_z"), "1") << bad.Kind();
        EXPECT_EQ(Call("audio_get_master_gain", {bad}).val, 0) << bad.Kind();
        EXPECT_EQ(Call("audio_listener_get_data", {bad}).val, -1) << bad.Kind();
        EXPECT_EQ(Call("audio_get_listener_info", {bad}).val, -1) << bad.Kind();
    }
}

// A listener mask read back (unsigned, 2^31 and up with its top bit set) and given again is the same mask, for
// the default mask, a voice's and an emitter's; before, a mask from 2^31 up was read as the lowest integer, so
// giving back the 4294967295 that a mask of -1 reads as set the mask 2147483648.
TEST_F(AudioBuiltins, AListenerMaskReadBackAndGivenAgainIsTheSame)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const double voice = Call("audio_play_sound", {Real(0), Real(0), Real(1)}).val;
    const double emitter = Call("audio_emitter_create", {}).val;
    ASSERT_GT(voice, 400000);
    struct Row
    {
        const char* setter;
        const char* getter;
        std::vector<RValue> target;
    } rows[] = {{"audio_set_listener_mask", "audio_get_listener_mask", {}},
                {"audio_sound_set_listener_mask", "audio_sound_get_listener_mask", {Real(voice)}},
                {"audio_emitter_set_listener_mask", "audio_emitter_get_listener_mask", {Real(emitter)}}};
    for (const Row& r : rows)
        for (const double mask : {-1.0, 3000000000.0, 4294967295.0, 5.0})
        {
            std::vector<RValue> args = r.target;
            args.push_back(Real(mask));
            Call(r.setter, args);
            const double read = Call(r.getter, r.target).val;
            EXPECT_EQ(read, mask < 0 ? mask + 4294967296.0 : mask) << r.setter << " " << mask;
            args.back() = Real(read);
            Call(r.setter, args);
            EXPECT_EQ(Call(r.getter, r.target).val, read) << r.setter << " " << mask << ": given back";
        }
    Call("audio_set_listener_mask", {Real(1)});
}

// A loop or on flag beyond the 32-bit range is above 0 when the number is: 3e9 and 2^32 as a 64-bit integer loop
// the sound (played plainly, on an emitter or at a place) and the sync group, where they were read as the lowest
// integer or by their low bits and played once; -3e9 does not loop.
TEST_F(AudioBuiltins, ALoopFlagBeyondThirtyTwoBitsLoopsWhenAboveZero)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const double emitter = Call("audio_emitter_create", {}).val;
    RValue past{};
    past.kind = VALUE_INT64;
    past.v64 = int64_t{1} << 32;
    auto loops = [](double voice)
    {
        ALint looping = AL_FALSE;
        alGetSourcei(Voice_Source(Audio_FindVoice(int32_t(voice))), AL_LOOPING, &looping);
        return looping == AL_TRUE;
    };
    for (const RValue& flag : {Real(3e9), past, Real(-3e9)})
    {
        const bool expected = flag.Kind() == VALUE_INT64 || flag.val > 0;
        const double plain = Call("audio_play_sound", {Real(0), Real(0), flag}).val;
        const double on = Call("audio_play_sound_on", {Real(emitter), Real(0), flag, Real(0)}).val;
        const double at = Call("audio_play_sound_at",
                               {Real(0), Real(0), Real(0), Real(0), Real(100), Real(300), Real(1), flag, Real(0)})
                              .val;
        for (const double voice : {plain, on, at})
        {
            ASSERT_NE(Audio_FindVoice(int32_t(voice)), nullptr) << flag.Kind();
            EXPECT_EQ(loops(voice), expected) << flag.Kind() << " " << voice;
        }
        const double group = Call("audio_create_sync_group", {flag}).val;
        ASSERT_NE(COggAudio::GetSyncGroup(int32_t(group)), nullptr);
        EXPECT_EQ(COggAudio::GetSyncGroup(int32_t(group))->m_Loop, expected) << flag.Kind();
        Audio_DestroySyncGroup(int32_t(group));
        Audio_StopAll(true);
    }
}

// Whether a voice plays moves with the mixer's thread: action_if_sound reads it as audio_is_playing does, through
// the recording, so a played-back run takes the recorded answer, where it read the voice of the machine it ran on.
TEST_F(AudioBuiltins, TheSoundActionTakesTheRecordedAnswerWhenPlayedBack)
{
    Function_Action_Init();
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100000)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const double voice = Call("audio_play_sound", {Real(0), Real(0), Real(1)}).val;
    ASSERT_GE(voice, double(AUDIO_VOICE_BASE));
    const std::string recording = testing::TempDir() + "skarnhold_ifsound_" + std::to_string(getpid()) + ".rec";
    Replay_Open(recording.c_str(), false);
    Replay_BeginFrame();
    EXPECT_EQ(Call("action_if_sound", {Real(voice)}).val, 1.0);
    EXPECT_EQ(Call("audio_is_playing", {Real(voice)}).val, 1.0);
    Replay_Close();

    Call("audio_stop_sound", {Real(voice)});
    Replay_Open(recording.c_str(), true);
    Replay_BeginFrame();
    EXPECT_EQ(Call("action_if_sound", {Real(voice)}).val, 1.0) << "the recorded answer";
    EXPECT_EQ(Call("audio_is_playing", {Real(voice)}).val, 1.0) << "and the next recorded answer is the next read's";
    Replay_Close();
    std::filesystem::remove(recording + ".sync");
}

// A recorder or recording named by a number that is no whole number of 32 bits is none, as a sound or a voice is:
// a recording goes on and no device starts, where NaN and the infinities were read as 0 and a 64-bit integer by its
// low word, so audio_stop_recording of 2^32 stopped recording 0 and audio_start_recording of 2^32 started device 0.
TEST_F(AudioBuiltins, ARecorderNamedByANumberThatIsNoWholeNumberOf32BitsIsNone)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    Events();
    HostCapture_SetTestDevice(true);
    const double device = Call("audio_get_recorder_count", {}).val - 1;
    ASSERT_GE(device, 0);
    const double recording = Call("audio_start_recording", {Real(device)}).val;
    ASSERT_EQ(recording, 0);
    RValue wide{};
    wide.kind = VALUE_INT64;
    for (const int64_t low : {int64_t(recording), int64_t(device)})
    {
        wide.v64 = (int64_t{1} << 32) + low;
        for (const RValue& bad : {Real(std::nan("")), Real(INFINITY), wide})
        {
            testing::internal::CaptureStdout();
            EXPECT_EQ(Call("audio_stop_recording", {bad}).val, -1) << bad.val;
            EXPECT_EQ(Call("audio_get_recorder_info", {bad}).val, -1) << bad.val;
            testing::internal::GetCapturedStdout();
        }
    }
    std::vector<int16_t> samples(2000, 7);
    HostCapture_TestFeed(samples.data(), int32_t(samples.size()));
    Ticks(1);
    EXPECT_EQ(Events().size(), 1u) << "recording 0 goes on";
    EXPECT_EQ(Call("audio_stop_recording", {Real(recording)}).val, 0);
    wide.v64 = (int64_t{1} << 32) + int64_t(device);
    for (const RValue& bad : {Real(std::nan("")), Real(INFINITY), wide})
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("audio_start_recording", {bad}).val, -1) << bad.val;
        testing::internal::GetCapturedStdout();
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("audio_stop_recording", {Real(0)}).val, -1) << "no device was started";
    testing::internal::GetCapturedStdout();
    HostCapture_SetTestDevice(false);
}
