// Voices on the source pool: choosing, stealing, gentle and immediate stops, ids, the pool size, and the
// answers of the play operations for missing sounds and groups.
#include "AudioFixture.h"

#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using namespace AudioFixture;

namespace
{
GameSpec TwoSounds()
{
    GameSpec spec;
    spec.sounds = {Sound("snd_long", 101, 0), Sound("snd_grouped", 101, 0, 1)};
    spec.audio = {Wav(1, 22050, 22050)};
    spec.groups = std::vector<std::string>{"audiogroup_default", "audiogroup_music"};
    return spec;
}
} // namespace

TEST(AudioVoices, StealingNeedsAStrictlyLowerPriority)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    std::vector<int32_t> ids;
    for (int i = 0; i < 128; ++i)
        ids.push_back(Audio_PlaySimpleSound(0, 0.0f, true));
    for (size_t i = 1; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], ids[i - 1] + 1) << "voice ids grow by one";
    EXPECT_EQ(ids[0], AUDIO_VOICE_BASE + 1);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0.0f, true), -1) << "equal priority does not steal";
    const int32_t stolen = Audio_PlaySimpleSound(0, 1.0f, true);
    EXPECT_EQ(stolen, ids.back() + 1);
    EXPECT_FALSE(Audio_IsPlaying(ids[0])) << "the first of the lowest is stolen";
    EXPECT_TRUE(Audio_IsPlaying(ids[1]));
    EXPECT_EQ(int32_t(g_Audio.voices.size()), 128);
}

TEST(AudioVoices, GentleStopSilencesAtOnceStopsNextTickAndFreesTheVoice)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 5.0f, true);
    ASSERT_EQ(SourceState(id), AL_PLAYING);
    Audio_StopSound(id);
    EXPECT_EQ(SourceGain(id), 0.0f);
    EXPECT_FALSE(Audio_IsPlaying(id)) << "a stopping voice is not found by its id";
    EXPECT_EQ(SourceState(id), AL_PLAYING);
    Ticks(1);
    EXPECT_EQ(SourceState(id), AL_STOPPED);
    EXPECT_FALSE(g_Audio.voices[0]->m_Active);
    const int32_t next = Audio_PlaySimpleSound(0, 0.0f, false);
    EXPECT_EQ(next, id + 1) << "ids are never reused";
    EXPECT_EQ(g_Audio.voices.size(), 1u) << "the freed voice is taken again";
    EXPECT_EQ(Audio_FindVoice(id), nullptr);
}

// A priority that is no number is below no other and no other is below it: it steals nothing, and a voice
// playing at it is never the lowest, whatever comes before or after it in the pool.
TEST(AudioVoices, APriorityThatIsNoNumberStealsNothingAndIsNotStolen)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        const char* what;
        float first, second, asked;
        int32_t stolen; // index of the voice taken, -1 for none
    } rows[] = {
        {"no number asked", 5.0f, 5.0f, nan, -1},
        {"no number first", nan, 0.0f, 1.0f, 1},
        {"no number second", 0.0f, nan, 1.0f, 0},
        {"both no number", nan, nan, 1.0f, -1},
    };
    Audio_SetChannelCount(2);
    for (const Row& r : rows)
    {
        const int32_t ids[2] = {Audio_PlaySimpleSound(0, r.first, true), Audio_PlaySimpleSound(0, r.second, true)};
        const int32_t next = Audio_PlaySimpleSound(0, r.asked, true);
        EXPECT_EQ(next > 0, r.stolen >= 0) << r.what;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Audio_IsPlaying(ids[i]), i != r.stolen) << r.what << ", voice " << i;
        Audio_StopAll(true);
    }
}

TEST(AudioVoices, GentlyStoppedVoiceIsStolenFirst)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    Audio_SetChannelCount(2);
    const int32_t a = Audio_PlaySimpleSound(0, 9.0f, true);
    const int32_t b = Audio_PlaySimpleSound(0, 9.0f, true);
    Audio_StopSound(b);
    EXPECT_GT(Audio_PlaySimpleSound(0, 0.0f, true), b);
    EXPECT_TRUE(Audio_IsPlaying(a));
}

TEST(AudioVoices, ChannelCountHasAFloorOfTwoAndSameSizeStopsNothing)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0.0f, true);
    Audio_SetChannelCount(128);
    EXPECT_TRUE(Audio_IsPlaying(id));
    Audio_SetChannelCount(1);
    EXPECT_EQ(g_Audio.sourceCount, 2);
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_GT(Audio_PlaySimpleSound(0, 0.0f, true), id);
    EXPECT_GT(Audio_PlaySimpleSound(0, 0.0f, true), id);
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0.0f, true), -1);
}

// A pool larger than the device can give is held at the device's number of sources, each of them a real
// source: a count from game code beyond it made a pool of sources the device never gave (name 0), each stream
// thread's share of them with its decode memory, and at 2^31 - 1 more memory than the machine has.
TEST(AudioVoices, ChannelCountIsHeldAtTheSourcesTheDeviceGives)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    Audio_SetChannelCount(100000);
    EXPECT_GE(g_Audio.sourceCount, 2);
    EXPECT_LT(g_Audio.sourceCount, 100000);
    for (const uint32_t source : g_Audio.sources)
        EXPECT_TRUE(alIsSource(source)) << "source " << source;
    EXPECT_GT(Audio_PlaySimpleSound(0, 0.0f, true), 0);
    Audio_SetChannelCount(128);
}

// Without a device (none could be opened: no context is current) no source can be made, whatever the count: the
// pool is empty and the count takes no memory. Before, the pool's names were made room for at the count asked,
// 256 MiB for this one and more than the machine has at 2^31 - 1, before the device refused them all.
TEST(AudioVoices, AChannelCountWithoutADeviceMakesAnEmptyPoolAndNoRoomForIt)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    alcMakeContextCurrent(nullptr);
    testing::internal::CaptureStdout();
    Audio_SetChannelCount(1 << 26);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_Audio.sourceCount, 0);
    EXPECT_LT(g_Audio.sources.capacity(), size_t(1) << 20) << "no room for the names the count asked for";
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0.0f, false), -1) << "no voice without a source";
    alcMakeContextCurrent(context);
    Audio_SetChannelCount(128);
    EXPECT_EQ(g_Audio.sourceCount, 128);
    EXPECT_GT(Audio_PlaySimpleSound(0, 0.0f, false), AUDIO_VOICE_BASE);
}

// A device that has fewer sources left than the pool asks for (a device set up with fewer, or one whose sources
// others hold) gives a pool of as many as it has, each of them a real source, and the sounds play on them; before,
// the whole request was refused and every voice of the pool had no source, so nothing played, while each play
// still answered a voice id.
TEST(AudioVoices, APoolTheDeviceCannotGiveWholeIsMadeOfTheSourcesItHas)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    struct Row
    {
        const char* what;
        void (*build)();
    } rows[] = {
        {"start", [] { Audio_Init(nullptr); }},
        {"channel count", [] { Audio_SetChannelCount(128); }},
    };
    for (const Row& r : rows)
    {
        // All the device has but 40 sources and the 2 of the pool are held elsewhere.
        Audio_SetChannelCount(2);
        std::vector<ALuint> held;
        for (ALuint source = 0; alGenSources(1, &source), alGetError() == AL_NO_ERROR;)
            held.push_back(source);
        ASSERT_GT(held.size(), 40u) << r.what;
        alDeleteSources(40, held.data() + held.size() - 40);
        held.resize(held.size() - 40);
        testing::internal::CaptureStdout();
        r.build();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(g_Audio.sourceCount, 42) << r.what;
        for (const uint32_t source : g_Audio.sources)
            EXPECT_TRUE(alIsSource(source)) << r.what << ", source " << source;
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < 42; ++i)
            ids.push_back(Audio_PlaySimpleSound(0, 0.0f, true));
        for (const int32_t id : ids)
            EXPECT_TRUE(Audio_IsPlaying(id)) << r.what << ", voice " << id;
        EXPECT_EQ(Audio_PlaySimpleSound(0, 0.0f, true), -1) << r.what << ": every source plays";
        Audio_StopAll(true);
        alDeleteSources(ALsizei(held.size()), held.data());
    }
    Audio_SetChannelCount(128);
}

// Starting the engine again without a shut-down frees the first start's sources: none is left alive but the
// ones of the new pool (the library may hand a freed name out again).
TEST(AudioVoices, StartingAgainFreesTheFirstSources)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0.0f, true);
    const std::vector<uint32_t> first = g_Audio.sources;
    Audio_Init(nullptr);
    ASSERT_EQ(g_Audio.sources.size(), first.size());
    for (uint32_t source : first)
    {
        const bool reused = std::find(g_Audio.sources.begin(), g_Audio.sources.end(), source) != g_Audio.sources.end();
        EXPECT_TRUE(!alIsSource(source) || reused) << "source " << source << " of the first start is still alive";
    }
    EXPECT_FALSE(Audio_IsPlaying(id));
    EXPECT_TRUE(g_Audio.voices.empty());
    EXPECT_TRUE(Audio_IsPlaying(Audio_PlaySimpleSound(0, 0.0f, true))) << "the new pool plays";
}

TEST(AudioVoices, MissingSoundsAndUnloadedGroupsAnswerPerOperation)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t emitter = Audio_CreateEmitter();
    struct Row
    {
        const char* what;
        int32_t result, expected;
    } rows[] = {
        {"play missing", Audio_PlaySimpleSound(57, 0, false), 0},
        {"play unloaded group", Audio_PlaySimpleSound(1, 0, false), -1},
        {"at missing", Audio_PlaySoundAt(57, 0, 0, 0, 100, 1000, 1, false, 0), 0},
        {"at unloaded group", Audio_PlaySoundAt(1, 0, 0, 0, 100, 1000, 1, false, 0), 0},
        {"on missing", Audio_PlaySound(emitter, 57, false, 0), 0},
        {"on unloaded group", Audio_PlaySound(emitter, 1, false, 0), 0},
        {"on no emitter", Audio_PlaySound(emitter + 1, 0, false, 0), -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.result, r.expected) << r.what;
}

TEST(AudioVoices, SoundWithoutBufferStillAnswersAVoiceId)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_none", 101, 0)};
    spec.audio = {std::vector<uint8_t>{'n', 'o', 't', 'w', 'a', 'v'}};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, false);
    EXPECT_GT(id, AUDIO_VOICE_BASE);
    EXPECT_FALSE(Audio_IsPlaying(id));
}

TEST(AudioVoices, PauseAndResumeByVoiceAndBySound)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t a = Audio_PlaySimpleSound(0, 0, true);
    const int32_t b = Audio_PlaySimpleSound(0, 0, true);
    Audio_PauseSound(a);
    EXPECT_TRUE(Audio_IsPaused(a));
    EXPECT_FALSE(Audio_IsPaused(b));
    EXPECT_TRUE(Audio_IsPlaying(a)) << "a paused voice still counts as playing";
    Audio_PauseSound(0);
    EXPECT_TRUE(Audio_IsPaused(b));
    Audio_ResumeAll();
    EXPECT_EQ(SourceState(a), AL_PLAYING);
    EXPECT_EQ(SourceState(b), AL_PLAYING);
}

// What a voice id answers while it plays and once it is gently stopped, and the lines a refused play logs.
TEST(AudioVoices, VoiceIdsNameTheirSoundUntilStoppedAndRefusalsAreLogged)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t id = Audio_PlaySimpleSound(0, 0, true);
    EXPECT_STREQ(Audio_GetName(id), "snd_long");
    EXPECT_TRUE(Audio_Exists(id));
    Audio_StopSound(id);
    EXPECT_FALSE(Audio_Exists(id)) << "a gently stopping voice no longer exists";
    EXPECT_STREQ(Audio_GetName(id), "<undefined>");
    EXPECT_EQ(Audio_GetType(id), -1);

    testing::internal::CaptureStdout();
    Audio_PlaySimpleSound(57, 0, false);
    Audio_PlaySimpleSound(1, 0, false);
    Audio_PlaySoundAt(1, 0, 0, 0, 100, 1000, 1, false, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    ExpectInOrder(out, {"Error: no sound exists for soundid 57\n", "snd_grouped: Audio Group 1 is not loaded\n",
                        "snd_grouped: Audio Group 1 is not loaded\n"});
}

// After the largest integer the ids start again above the base, passing over one a voice still plays under,
// so that the id answered always names the new voice alone.
TEST(AudioVoices, IdsStartAgainAfterTheLargestIntegerAndPassOverLiveOnes)
{
    CAudioGame game(TwoSounds());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t first = Audio_PlaySimpleSound(0, 0, true);
    ASSERT_EQ(first, AUDIO_VOICE_BASE + 1);
    g_Audio.nextVoiceId = std::numeric_limits<int32_t>::max();
    const int32_t last = Audio_PlaySimpleSound(0, 0, true);
    EXPECT_EQ(last, std::numeric_limits<int32_t>::max());
    const int32_t wrapped = Audio_PlaySimpleSound(0, 0, true);
    EXPECT_EQ(wrapped, AUDIO_VOICE_BASE + 2) << "the first id is still playing";
    for (const int32_t id : {first, last, wrapped})
        EXPECT_TRUE(Audio_IsPlaying(id)) << id;
    Audio_StopSound(wrapped);
    EXPECT_TRUE(Audio_IsPlaying(first)) << "stopping the new id leaves the old voice playing";
    EXPECT_TRUE(Audio_IsPlaying(last));
}
