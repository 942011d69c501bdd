// The game's sound table, the gains that its volume options give, music that replaces its own voices, the
// sounds outside the table, the debug switch, and the fall-off of positional effects beyond the view.
#include "Files/Base/Code_Function.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "tests/GameFramework/FrameworkWorld.h"

#include <gtest/gtest.h>

using namespace Game;

// Runs the game's audio scripts and checks what reached the audio functions. The fixture sets up
// the world and runs the game's start-up; a test then sets option globals, runs a script and reads
// g_Fake, which records plays, stops, gains, pitches and start positions. The scripts also leave
// results in variables of m_pSelf, such as audio_id and audio_type. Keys in g_Fake.gains come in
// two kinds: a sound index after scr_audio_play, and a voice handle after the scripts that adjust
// one playing voice. One test binds the engine's own audio functions instead and needs an audio
// device.
class AudioScripts : public FrameworkWorld
{
protected:
    void SetUp() override
    {
        FrameworkWorld::SetUp();
        StartUp();
    }
};

TEST_F(AudioScripts, TheTablesHoldEverySoundOnceWithItsBaseGain)
{
    // Column 0 is the sound index and column 1 its base gain, before a volume option scales it.
    const double music[5][2] = {{0, 1}, {1, 1}, {19, 1}, {55, 0.15}, {58, 1}};
    for (int32_t row = 0; row < 5; ++row)
    {
        EXPECT_EQ(GetGlobalAt(VAR(ARRAY_BGM), At(row, 0)).Real(), music[row][0]) << row;
        EXPECT_EQ(GetGlobalAt(VAR(ARRAY_BGM), At(row, 1)).Real(), music[row][1]) << row;
    }
    // The set drops duplicates, so 54 entries from 54 rows prove that no effect is listed twice.
    // With the 5 music rows that makes the 59 sounds of the full table below.
    std::set<double> seen;
    for (int32_t row = 0; row < 54; ++row)
        seen.insert(GetGlobalAt(VAR(ARRAY_SFX), At(row, 0)).Real());
    EXPECT_EQ(seen.size(), 54u);
    // Each entry is a row, the sound found there and its base gain: row 3 holds sound 12 at 0.1.
    // The first and last rows are part of the sample.
    const double effects[][3] = {{0, 9, 1}, {1, 4, 0.25}, {3, 12, 0.1}, {18, 23, 0.3}, {46, 56, 1}, {53, 11, 1}};
    for (const auto& e : effects)
    {
        EXPECT_EQ(GetGlobalAt(VAR(ARRAY_SFX), At(int32_t(e[0]), 0)).Real(), e[1]) << e[0];
        EXPECT_EQ(GetGlobalAt(VAR(ARRAY_SFX), At(int32_t(e[0]), 1)).Real(), e[2]) << e[0];
    }
}

TEST_F(AudioScripts, EverySoundOfTheTablePlaysWithItsPriorityLoopAndScaledGain)
{
    // The options count in tenths, so effects are scaled by 0.5 and music by 0.8. Sound 4 gives
    // 0.25 * 0.5 = 0.125, and sound 55 gives 0.15 * 0.8 = 0.12.
    SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 5);
    SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), 8);
    const struct
    {
        double sound, priority, loop, gain;
    } cases[] = {{4, 100, 0, 0.125}, {0, 99, 1, 0.8}, {55, 2, 1, 0.12}, {23, 10, 1, 0.15}, {56, 21, 1, 0.5},
                 {58, 100, 0, 0.8},  {12, 70, 0, 0.05}, {29, 91, 0, 0.5}};
    for (const auto& c : cases)
    {
        const Value voice = Run(Script::scr_audio_play, {c.sound});
        ASSERT_FALSE(g_Fake.plays.empty());
        EXPECT_EQ(g_Fake.plays.back().sound, c.sound);
        EXPECT_EQ(g_Fake.plays.back().priority, c.priority) << c.sound;
        EXPECT_EQ(g_Fake.plays.back().loop, c.loop) << c.sound;
        EXPECT_DOUBLE_EQ(g_Fake.gains[c.sound], c.gain) << "the sound's gain, not the voice's: " << c.sound;
        // The script hands the voice back twice, as its result and in audio_id of the calling
        // instance, and both must name the same voice.
        EXPECT_EQ(voice.Real(), Get(m_pSelf, VAR(audio_id)).Real());
    }
    // gains[0] still holds 0.8 from the loop, so a zero shows that a muted play writes its gain
    // too instead of keeping the last one.
    SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), 0);
    Run(Script::scr_audio_play, {0});
    EXPECT_EQ(g_Fake.gains[0], 0);
}

TEST_F(AudioScripts, TheWholeTableOfFiftyNineSounds)
{
    // Sound index, priority, loop, base gain.
    const double table[59][4] = {
        {0, 99, 1, 1},
        {1, 100, 1, 1},
        {2, 90, 0, 1},
        {3, 88, 0, 1},
        {4, 100, 0, 0.25},
        {5, 87, 0, 1},
        {6, 80, 0, 1},
        {7, 86, 0, 1},
        {8, 16, 0, 1},
        {9, 75, 0, 1},
        {10, 11, 0, 1},
        {11, 90, 0, 1},
        {12, 70, 0, 0.1},
        {13, 70, 0, 0.4},
        {14, 60, 0, 0.75},
        {15, 59, 0, 0.5},
        {16, 58, 0, 0.5},
        {17, 15, 0, 0.6},
        {18, 16, 0, 0.4},
        {19, 3, 1, 1},
        {20, 21, 0, 0.6},
        {21, 22, 0, 0.6},
        {22, 20, 0, 0.4},
        {23, 10, 1, 0.3},
        {24, 30, 0, 0.8},
        {25, 23, 0, 0.7},
        {26, 24, 0, 0.4},
        {27, 25, 0, 0.7},
        {28, 21, 0, 0.4},
        {29, 91, 0, 1},
        {30, 5, 0, 0.25},
        {31, 6, 0, 0.25},
        {32, 7, 0, 0.3},
        {33, 8, 0, 0.3},
        {34, 30, 0, 1},
        {35, 32, 0, 1},
        {36, 33, 0, 1},
        {37, 67, 0, 0.8},
        {38, 68, 0, 1},
        {39, 69, 0, 1},
        {40, 43, 0, 1},
        {41, 69, 0, 1},
        {42, 81, 0, 1},
        {43, 82, 0, 1},
        {44, 83, 0, 1},
        {45, 47, 0, 1},
        {46, 48, 0, 1},
        {47, 49, 0, 1},
        {48, 83, 0, 0.8},
        {49, 84, 0, 0.8},
        {50, 5, 0, 1},
        {51, 6, 0, 1},
        {52, 7, 0, 0.5},
        {53, 8, 0, 0.5},
        {54, 9, 0, 1},
        {55, 2, 1, 0.15},
        {56, 21, 1, 1},
        {57, 90, 0, 1},
        {58, 100, 0, 1}};
    // Must match the sounds of ARRAY_BGM: membership picks both the 0.8 factor over 0.5 and the
    // audio_type text expected for a row.
    const std::set<double> music = {0, 1, 19, 55, 58};
    SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 5);
    SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), 8);
    for (const auto& row : table)
    {
        Run(Script::scr_audio_play, {row[0]});
        EXPECT_EQ(g_Fake.plays.back().sound, row[0]);
        EXPECT_EQ(g_Fake.plays.back().priority, row[1]) << row[0];
        EXPECT_EQ(g_Fake.plays.back().loop, row[2]) << row[0];
        EXPECT_DOUBLE_EQ(g_Fake.gains[row[0]], row[3] * (music.count(row[0]) ? 0.8 : 0.5)) << row[0];
        EXPECT_STREQ(Get(m_pSelf, VAR(audio_type)).Text(), music.count(row[0]) ? "BGM" : "SFX") << row[0];
    }
}

TEST_F(AudioScripts, MusicStopsOnlyItsOwnVoicesAndTheRampageStartsLate)
{
    Run(Script::scr_audio_play, {1});
    // Sound 1 is the one that skips its opening, by 0.7 seconds.
    EXPECT_DOUBLE_EQ(g_Fake.trackPositions[1], 0.7);
    Run(Script::scr_audio_play, {0});
    EXPECT_TRUE(g_Fake.stops.empty()) << "nothing of the first tune played yet";
    Run(Script::scr_audio_play, {0});
    EXPECT_EQ(g_Fake.stops, std::vector<double>{0}) << "the tune stops its own voices and not the rampage";
    Run(Script::scr_audio_play, {9});
    EXPECT_EQ(g_Fake.stops.size(), 1u) << "effects never stop earlier voices";
}

// The same against the audio engine itself, where a sound asset always exists: a tune played again stops its
// earlier voice gently and starts 0.7 s in, an effect stops nothing, and each play sets the sound's gain only.
TEST_F(AudioScripts, WithTheEngineATuneReplacesItsVoiceAndAnEffectLeavesItPlaying)
{
    // Looks up each engine function by name and stores its index in the slot record, so that the
    // scripts run below reach the engine and not the recording fakes.
    for (BuiltinSlotRecord* record :
         {&BUILTIN(audio_play_sound), &BUILTIN(audio_sound_gain), &BUILTIN(audio_sound_get_gain),
          &BUILTIN(audio_exists), &BUILTIN(audio_stop_sound), &BUILTIN(audio_sound_set_track_position)})
        ASSERT_TRUE(Code_Function_Find(record->pName, &record->index)) << record->pName;
    SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), 5);
    SetGlobal(VAR(OPTION_AUDIO_SFX_VOLUME), 4);
    const Value first = Run(Script::scr_audio_play, {Sound::bgm_rampage});
    // A result below 400000 is taken to mean that no voice was created, and the rest of the test
    // needs a real one.
    if (first.Real() < 400000) GTEST_SKIP() << "no audio device: the play answered " << first.Real();
    const Value second = Run(Script::scr_audio_play, {Sound::bgm_rampage});
    EXPECT_GT(second.Real(), first.Real());
    EXPECT_EQ(Builtin("audio_is_playing", {first}).Real(), 0) << "the earlier voice is stopping";
    EXPECT_EQ(Builtin("audio_is_playing", {second}).Real(), 1);
    // The voice plays on from where it started while the test runs, so only its start is bounded.
    const double position = Builtin("audio_sound_get_track_position", {second}).Real();
    // The start is at 0.7 s: 0.69 leaves room for rounding, and 1.7 gives the test a whole second
    // to get here.
    EXPECT_GE(position, 0.69);
    EXPECT_LT(position, 1.7);
    EXPECT_FLOAT_EQ(Builtin("audio_sound_get_gain", {Sound::bgm_rampage}).Real(), 0.5);
    EXPECT_FLOAT_EQ(Builtin("audio_sound_get_gain", {second}).Real(), 1) << "the voice keeps its own gain";

    Run(Script::scr_audio_play, {Sound::sfx_coin_collect_001});
    EXPECT_EQ(Builtin("audio_is_playing", {second}).Real(), 1) << "an effect stops no other sound";
    // Effect volume 4 on a base gain of 0.25 gives 0.1.
    EXPECT_FLOAT_EQ(Builtin("audio_sound_get_gain", {Sound::sfx_coin_collect_001}).Real(), 0.1);
}

TEST_F(AudioScripts, ASoundOutsideTheTableTakesTheCallersSettingsAndTheMusicVolume)
{
    SetGlobal(VAR(OPTION_AUDIO_MUSIC_VOLUME), 5);
    // After the sound come priority, loop and base gain. The music option applies although the
    // type is NONE: 0.6 * 0.5 = 0.3.
    Run(Script::scr_audio_play, {400123, 44, 1, 0.6, 250});
    EXPECT_EQ(g_Fake.plays.back().priority, 44);
    EXPECT_EQ(g_Fake.plays.back().loop, 1);
    EXPECT_DOUBLE_EQ(g_Fake.gains[400123], 0.3);
    EXPECT_STREQ(Get(m_pSelf, VAR(audio_type)).Text(), "NONE");
    Run(Script::scr_audio_play, {-4});
    EXPECT_EQ(g_Fake.plays.back().priority, 100) << "missing extras keep the defaults";
}

TEST_F(AudioScripts, TheDebugSwitchSilencesStopPauseAndResumeOnly)
{
    SetGlobal(VAR(DEBUG_AUDIO), 0);
    // The play is recorded with the switch at 0, while the stop that follows must leave no trace
    // in g_Fake.stops.
    Run(Script::scr_audio_play, {9});
    Run(Script::scr_audio_stop, {9});
    EXPECT_TRUE(g_Fake.stops.empty());
    EXPECT_EQ(Get(m_pSelf, VAR(audio_name)).Real(), 9);
    EXPECT_EQ(g_Fake.plays.size(), 1u);
    SetGlobal(VAR(DEBUG_AUDIO), 1);
    Run(Script::scr_audio_stop, {9});
    EXPECT_EQ(g_Fake.stops, std::vector<double>{9});
}

TEST_F(AudioScripts, PositionalEffectsFallOffBeyondTheViewsSides)
{
    Run_SetCurrentRoom(Room_Data(Room::rm_main_engine));
    // The view spans x 1000 to 1960. The factor is the distance outside it divided by 1000: x 750
    // is 250 short of the left side and gives 0.25, x 2060 is 100 past the right side and gives
    // 0.1.
    SetAt(m_pSelf, VAR(view_xview), 0, 1000);
    SetAt(m_pSelf, VAR(view_wview), 0, 960);
    const Value voice = Run(Script::scr_audio_play, {20});
    const struct
    {
        // The factor is subtracted from a gain between 0.5 and 0.6, the latter being the base gain
        // of sound 20. At 750 that leaves 0.25 to 0.35; at 300 the result would be negative and is
        // held at 0.
        double x, factor, low, high;
    } cases[] = {{1000, 0, 0.5, 0.6}, {1500, 0, 0.5, 0.6}, {750, 0.25, 0.25, 0.35},
                 {2060, 0.1, 0.4, 0.5}, {300, 0.7, 0, 0}, {1960, 0, 0.5, 0.6}};
    // The gain varies within its range from call to call, so each position is tried twenty times.
    for (const auto& c : cases)
        for (int repeat = 0; repeat < 20; ++repeat)
        {
            Set(m_pSelf, VAR(x), c.x);
            Run(Script::scr_audio_distance, {voice});
            EXPECT_NEAR(Get(m_pSelf, VAR(sfx_distance_mod)).Real(), c.factor, 1e-9) << c.x;
            const double gain = g_Fake.gains[voice.Real()];
            EXPECT_GE(gain, c.low - 1e-9) << c.x;
            EXPECT_LE(gain, c.high + 1e-9) << c.x;
        }
    // A voice that is not playing is left alone.
    g_Fake.gains.erase(123);
    Run(Script::scr_audio_distance, {123});
    // count() is used because reading with [] would itself create the entry whose absence is
    // tested.
    EXPECT_EQ(g_Fake.gains.count(123), 0u);
}

TEST_F(AudioScripts, TheCrackleLoopStartsOncePerBurnAndOnlyWhileBurning)
{
    Run_SetCurrentRoom(Room_Data(Room::rm_main_engine));
    SetAt(m_pSelf, VAR(view_xview), 0, 0);
    SetAt(m_pSelf, VAR(view_wview), 0, 960);
    // sfx_is_burning holds the loop's voice, with -4 for none, whereas is_burning is the flag that
    // the script tests.
    Set(m_pSelf, VAR(sfx_is_burning), -4);
    Set(m_pSelf, VAR(is_burning), 0);
    Run(Script::scr_burning_sfx);
    EXPECT_TRUE(g_Fake.plays.empty());
    Set(m_pSelf, VAR(is_burning), 1);
    Run(Script::scr_burning_sfx);
    Run(Script::scr_burning_sfx);
    // Two calls while burning give one play, because the second finds the first voice still
    // playing.
    ASSERT_EQ(g_Fake.plays.size(), 1u);
    EXPECT_EQ(g_Fake.plays[0].sound, 23);
    const double voice = Get(m_pSelf, VAR(sfx_is_burning)).Real();
    EXPECT_GE(g_Fake.pitches[voice], 0.8);
    EXPECT_LE(g_Fake.pitches[voice], 1.2);
    EXPECT_GE(g_Fake.gains[voice], 0.5);
    // Ends the voice in the fake but leaves its handle in sfx_is_burning. The script must
    // therefore ask whether the voice plays, and not just whether a handle is stored.
    g_Fake.playing.erase(voice);
    Run(Script::scr_burning_sfx);
    EXPECT_EQ(g_Fake.plays.size(), 2u) << "a stopped loop starts again";
}

TEST_F(AudioScripts, ABuildingHitIsTheFireEffectAtAFractionOfItsGain)
{
    Run(Script::scr_sfx_building_hit);
    ASSERT_EQ(g_Fake.plays.size(), 1u);
    EXPECT_EQ(g_Fake.plays[0].sound, 9);
    // Gain and pitch vary within a range and are set on this voice, so they are looked up by its
    // handle and not by sound 9.
    const double voice = Get(m_pSelf, VAR(id_sfx_gib)).Real();
    EXPECT_GE(g_Fake.gains[voice], 0.2);
    EXPECT_LE(g_Fake.gains[voice], 0.5);
    EXPECT_GE(g_Fake.pitches[voice], 0.9);
    EXPECT_LE(g_Fake.pitches[voice], 1.25);
}
