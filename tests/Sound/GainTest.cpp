// Gains with their fades, pitch clamps, lengths and track positions, and emitters and the listener.
#include "AudioFixture.h"

#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace AudioFixture;

namespace
{
// One second of stereo sound, since 44100 frames play at 44100 Hz, as asset 0 with a volume of
// 0.5. That volume is the extra factor 0.5 in the source gains the tests below expect.
GameSpec OneSecondStereo()
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0, 0, 0.5f)};
    spec.audio = {Wav(2, 44100, 44100)};
    return spec;
}

// Ticks until the voice has no fade steps left and returns how many ticks that took. The id must
// name a live voice, as the record found is read without a null check. The cap of 1000 turns a
// fade that never ends into a failed comparison instead of a hang.
int32_t StepsToFinish(int32_t id)
{
    int32_t ticks = 0;
    while (Audio_FindVoice(id)->m_GainSteps > 0 && ticks < 1000)
    {
        Ticks(1);
        ++ticks;
    }
    return ticks;
}
} // namespace

TEST(AudioGain, FadeLengthFollowsTheRoomSpeed)
{
    CAudioGame game(OneSecondStereo());
    ASSERT_TRUE(game.loaded) << game.log;
    CRoom room;
    // The expected steps fit a tick cut to whole milliseconds: at speed 60 it is 1000 / 60 = 16
    // ms, and 1000 / 16 gives 62 steps, not 60; at 30 it is 33 ms and 30 steps. Without a room the
    // fade runs as at speed 30.
    struct Row
    {
        CRoom* room;
        int32_t speed, steps;
    } rows[] = {{&room, 60, 62}, {&room, 30, 30}, {nullptr, 0, 30}};
    for (const Row& r : rows)
    {
        room.m_Speed = r.speed;
        // The room has to be in place before the gain is set and ticked, or the steps would be
        // those of the row before.
        Run_Room = r.room;
        const int32_t id = Audio_PlaySimpleSound(0, 0, true);
        Audio_SetGain(id, 0.0f, 1000);
        EXPECT_EQ(StepsToFinish(id), r.steps) << r.speed;
        EXPECT_NEAR(Audio_GetGain(id), 0.0f, 1e-5);
    }
    // The room is destroyed before the game, which was declared first, so the global must not
    // point at it by then. The last row leaves it null already; this holds if the rows change
    // order.
    Run_Room = nullptr;
}

TEST(AudioGain, SourceGainIsVoiceTimesSoundTimesEmitter)
{
    CAudioGame game(OneSecondStereo());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterGain(e, 0.5f);
    const int32_t id = Audio_PlaySound(e, 0, true, 0);
    Audio_SetGain(id, 0.2f, 100);
    // The product must hold at each step, not just at the end, where it would be 0.2 * 0.5 * 0.5 =
    // 0.05.
    for (int i = 0; i < 3; ++i)
    {
        Ticks(1);
        EXPECT_NEAR(SourceGain(id), Audio_GetGain(id) * 0.5f * 0.5f, 1e-6);
    }
}

TEST(AudioGain, FadeClampsButImmediateGainDoesNot)
{
    CAudioGame game(OneSecondStereo());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    Audio_SetGain(id, 2.0f, 100);
    Ticks(10);
    EXPECT_FLOAT_EQ(Audio_GetGain(id), 1.0f);
    Audio_SetGain(id, 2.0f, 0);
    EXPECT_FLOAT_EQ(Audio_GetGain(id), 2.0f);
    // No tick runs between the call and this check, so a gain set with no fade time has to reach
    // the source within the call.
    EXPECT_FLOAT_EQ(SourceGain(id), 2.0f * 0.5f);
    // Id 0 is the asset, not the voice: its 0.5 is replaced by 0.25 while the voice keeps its own
    // 2.0.
    Audio_SetGain(0, 0.25f, 0);
    EXPECT_FLOAT_EQ(SourceGain(id), 2.0f * 0.25f) << "a sound's gain reaches its playing voices at once";
}

TEST(AudioGain, PitchIsClampedAndLengthsComeFromTheBuffer)
{
    CAudioGame game(OneSecondStereo());
    ASSERT_TRUE(game.loaded) << game.log;
    // The lower limit is 0.0039 itself: 1/256 is 0.00390625, too far off for this comparison to
    // accept.
    struct Row
    {
        float asked, stored;
    } rows[] = {{0.0f, 0.0039f}, {1000.0f, 256.0f}, {2.0f, 2.0f}};
    for (const Row& r : rows)
    {
        Audio_SetPitch(0, r.asked);
        EXPECT_FLOAT_EQ(Audio_GetPitch(0), r.stored) << r.asked;
    }
    // The last row left the pitch at 2, and the length is still the full second: pitch does not
    // shorten it.
    EXPECT_FLOAT_EQ(Audio_GetLength(0), 1.0f);
    Audio_SetTrackPos(0, 1.5f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(0), 0.0f) << "a start position at or past the length is refused";
    Audio_SetTrackPos(0, 0.25f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(0), 0.25f);
    // Coming after 0.25, the 0 read back shows that a negative position is stored as the start,
    // not refused like one past the end.
    Audio_SetTrackPos(0, -3.0f);
    EXPECT_FLOAT_EQ(Audio_GetTrackPos(0), 0.0f);
}

TEST(AudioGain, AVoiceStartsAtPitchOneWhateverItsRecordLastPlayed)
{
    CAudioGame game(OneSecondStereo());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t e = Audio_CreateEmitter();
    using Play = int32_t (*)(int32_t emitter);
    // One entry for each way to start a voice. The emitter is passed as an argument because only
    // lambdas without captures convert to a plain function pointer.
    const Play plays[] = {
        [](int32_t) { return Audio_PlaySimpleSound(0, 0, true); },
        [](int32_t) { return Audio_PlaySoundAt(0, 1, 2, 3, 10, 100, 1, true, 0); },
        [](int32_t emitter) { return Audio_PlaySound(emitter, 0, true, 0); },
    };
    for (const Play play : plays)
    {
        const int32_t first = play(e);
        const CAudioVoice* record = Audio_FindVoice(first);
        Audio_SetPitch(first, 3.0f);
        Audio_StopAll(true);
        const int32_t second = play(e);
        // Without the same record the pitch check below would prove nothing, as a fresh record has
        // no old pitch to carry over.
        ASSERT_EQ(Audio_FindVoice(second), record) << "the stopped voice's record is taken again";
        EXPECT_FLOAT_EQ(Audio_GetPitch(second), 1.0f) << "the stopped voice's pitch is not the new one's";
        Audio_StopAll(true);
    }
}

TEST(AudioEmitters, FreedEmittersKeepTheirSettingsAndTheTableGrowsByEight)
{
    CAudioGame game(OneSecondStereo());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t e = Audio_CreateEmitter();
    Audio_SetEmitterPosition(e, 1, 2, 3);
    Audio_SetEmitterFalloff(e, 10, 20, 2);
    Audio_SetEmitterPitch(e, 1.5f);
    Audio_FreeEmitter(e);
    EXPECT_FALSE(Audio_EmitterExists(e));
    // The freed slot is handed out again under its old index, with the position and pitch set
    // before the free.
    EXPECT_EQ(Audio_CreateEmitter(), e);
    float x, y, z;
    Audio_GetEmitterPosition(e, &x, &y, &z);
    EXPECT_EQ(x + y + z, 6.0f);
    EXPECT_FLOAT_EQ(Audio_GetEmitterPitch(e), 1.5f);
    // Seven more emitters fill slots 1 to 7 beside the first, so the table is full at 8 and the
    // next one, index 8, makes it grow to 16.
    for (int i = 1; i < 8; ++i)
        Audio_CreateEmitter();
    EXPECT_EQ(g_AudioEmitters.size(), 8u);
    EXPECT_EQ(Audio_CreateEmitter(), 8);
    EXPECT_EQ(g_AudioEmitters.size(), 16u);
    // Negative gains are treated differently: an emitter stays at 1, while the master gain becomes
    // 0.
    Audio_SetEmitterGain(e, -1.0f);
    EXPECT_FLOAT_EQ(Audio_GetEmitterGain(e), 1.0f);
    Audio_SetMasterGain(0, -1.0f);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(0), 0.0f);
    // Listener 1 does not exist, so setting its gain must leave that of listener 0 alone.
    Audio_SetMasterGain(1, 0.5f);
    EXPECT_FLOAT_EQ(Audio_GetMasterGain(0), 0.0f);
    EXPECT_EQ(Audio_GetListenerData(1), -1);
}

TEST(AudioEmitters, VoicesFollowTheirEmitterAndLeaveItWhenDone)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_short", 101, 0)};
    // 441 frames last only 10 ms, so the voice is played looping to be still there when its
    // position is read.
    spec.audio = {Wav(1, 44100, 441)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t e = Audio_CreateEmitter();
    const int32_t id = Audio_PlaySound(e, 0, true, 0);
    Audio_SetEmitterPosition(e, 7, 8, 9);
    Ticks(1);
    ALfloat p[3] = {};
    alGetSourcefv(Voice_Source(Audio_FindVoice(id)), AL_POSITION, p);
    EXPECT_EQ(p[0] + p[1] + p[2], 24.0f);
    Audio_StopSound(id);
    Ticks(2);
    // The emitter's list may keep its slots after a voice ends, but each must be null so that none
    // points at a record another play can take.
    for (CAudioVoice* v : g_AudioEmitters[size_t(e)]->m_Voices)
        EXPECT_EQ(v, nullptr);
}

// A paused voice of a loaded sound is moved where it is asked to stand and stays there; a place past its end is
// refused with the device's error and leaves it where it was, and one that is no number or below 0 is its start.
TEST(AudioGain, APausedVoiceMovesToItsTrackPosition)
{
    CAudioGame game(OneSecondStereo());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, false);
    ASSERT_GT(id, AUDIO_VOICE_BASE);
    Audio_PauseSound(id);
    // The order matters: each row starts from where the last one left the voice. The refused 1.5
    // must still read 0.5, and the rows expecting 0 follow 0.25 and 0.75, so a position that was
    // merely ignored would show.
    struct Row
    {
        float asked, at;
        bool refused;
    } rows[] = {{0.5f, 0.5f, false},          {1.5f, 0.5f, true},    {0.25f, 0.25f, false},
                {std::nanf(""), 0.0f, false}, {0.75f, 0.75f, false}, {-3.0f, 0.0f, false}};
    for (const Row& r : rows)
    {
        testing::internal::CaptureStdout();
        Audio_SetTrackPos(id, r.asked);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NEAR(Audio_GetTrackPos(id), r.at, 0.001f) << r.asked;
        EXPECT_EQ(out.find("Set track position failed") != std::string::npos, r.refused) << r.asked << out;
        EXPECT_TRUE(Audio_IsPlaying(id)) << "a paused voice still plays: " << r.asked;
    }
    Audio_StopSound(id);
    Ticks(1);
}
