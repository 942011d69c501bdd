// Sound assets from the container: ids, names, kinds and what preparation makes of each.
#include "AudioFixture.h"

#include "Files/Base/Options.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "tests/fixtures/ContainerBytes.h"
#include "tests/fixtures/ContainerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace AudioFixture;

namespace
{
GameSpec MixedKinds()
{
    GameSpec spec;
    const std::vector<uint8_t> ogg = ReadFile(MonoOgaPath());
    spec.sounds = {Sound("snd_wav", 101, 0),   std::nullopt,           Sound("snd_ogg", 102, 1),
                   Sound("snd_whole", 103, 1), Sound("snd_file", 100, 7), Sound("snd_old0", 0, 0),
                   Sound("snd_old5", 5, 1),    Sound("snd_wav", 104, 0),   Sound("snd_none", 101, 2)};
    spec.audio = {Wav(1, 22050, 2205), ogg, std::nullopt};
    return spec;
}
} // namespace

TEST(AudioAssets, IdsAddressOnlyTheTablesThatHoldThem)
{
    CAudioGame game(MixedKinds());
    ASSERT_TRUE(game.loaded) << game.log;
    const int32_t count = Audio_Count();
    ASSERT_EQ(count, 9);
    EXPECT_NE(Audio_GetSound(0), nullptr);
    EXPECT_EQ(Audio_GetSound(1), nullptr) << "an empty SOND slot holds no sound";
    for (int32_t id : {count, count + 1, 99999, 100000, 200000, 300000, 400000, -1})
        EXPECT_EQ(Audio_GetSound(id), nullptr) << id;
    EXPECT_EQ(Audio_Find("snd_wav"), 7) << "a repeated name finds the higher index";
    EXPECT_EQ(Audio_Find("SND_WAV"), -1);
    EXPECT_STREQ(Audio_GetName(2), "snd_ogg");
    EXPECT_STREQ(Audio_GetName(100000), "<undefined>");
    EXPECT_FALSE(Audio_Exists(1));
    EXPECT_TRUE(Audio_Exists(0));
}

TEST(AudioAssets, KindDecidesHowEachSoundIsKept)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    CAudioGame game(MixedKinds());
    ASSERT_TRUE(game.loaded) << game.log;
    struct Row
    {
        int32_t id;
        bool streamed, compressed, bufferMade;
        int32_t type;
    } rows[] = {
        {0, false, false, true, 0}, // WAV: a buffer at preparation
        {2, false, true, false, 0}, // Ogg kept compressed
        {3, false, false, true, 0}, // Ogg decoded whole
        {4, true, true, false, 1},  // its own file
        {5, false, false, true, 0}, // older kind 0 is like 101
        {6, true, true, false, 1},  // older positive kind is like 100
        {7, false, false, true, 0}, // 104 and up are like 101
        {8, false, false, false, 0} // an AUDO slot of offset 0: no data, no buffer
    };
    for (const Row& r : rows)
    {
        CAudioSound* s = Audio_GetSound(r.id);
        ASSERT_NE(s, nullptr) << r.id;
        EXPECT_EQ(s->m_Streamed, r.streamed) << r.id;
        EXPECT_EQ(s->IsStreamedOrCompressed(), r.compressed || r.streamed) << r.id;
        EXPECT_EQ(s->m_ALBuffer > 0 && s->m_ALBuffer != AUDIO_NO_BUFFER, r.bufferMade) << r.id;
        EXPECT_EQ(Audio_GetType(r.id), r.type) << r.id;
    }
    EXPECT_EQ(Audio_GetSound(4)->m_pData, nullptr) << "a kind-100 asset takes no AUDO entry";
}

TEST(AudioAssets, WithoutTheEngineTheOlderLayerHoldsTheSounds)
{
    GameSpec spec = MixedKinds();
    spec.engine = false;
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    EXPECT_EQ(Audio_Count(), 0);
    EXPECT_EQ(Sound_Find("snd_wav"), 0) << "the older layer finds the lowest index";
    EXPECT_EQ(Audio_PlaySimpleSound(0, 0, false), -1);
}

// Also in a game without an AUDO chunk, whose sounds all stream from files of their own: no binding of entries
// ever runs there.
TEST(AudioAssets, NoGroupsPutsEveryAssetInGroupZero)
{
    for (const bool withAudio : {true, false})
    {
        GameSpec spec;
        spec.sounds = {withAudio ? Sound("snd_a", 101, 0, 3) : Sound("snd_a", 100, -1, 3)};
        if (withAudio) spec.audio = {Wav(1, 22050, 100)};
        spec.groups = std::vector<std::string>{};
        CAudioGame game(spec);
        ASSERT_TRUE(game.loaded) << game.log;
        EXPECT_EQ(Audio_GetSound(0)->m_Group, 0) << withAudio;
        if (withAudio)
        {
            EXPECT_GT(Audio_GetSound(0)->m_ALBuffer, 0u);
            EXPECT_GT(Audio_PlaySimpleSound(0, 0, false), AUDIO_VOICE_BASE);
            continue;
        }
        testing::internal::CaptureStdout();
        Audio_PlaySimpleSound(0, 0, false);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("is not loaded"), std::string::npos) << out;
    }
}

TEST(AudioAssets, EntriesOutsideTheirChunkAreNotBound)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0), Sound("snd_b", 101, 5), Sound("snd_c", 101, -3)};
    spec.audio = {Wav(1, 22050, 100)};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    EXPECT_NE(Audio_GetSound(0)->m_pData, nullptr);
    EXPECT_EQ(Audio_GetSound(1)->m_pData, nullptr) << "an audio index past the AUDO count";
    EXPECT_EQ(Audio_GetSound(2)->m_pData, nullptr) << "a negative audio index";
}

TEST(AudioAssets, RecordsTakeTheirFieldsFromTheSondRecord)
{
    GameSpec spec;
    Pack::Sound loud = Sound("snd_loud", 101, 0, 1, 0.25f);
    loud.pitch = 2.0f; // the pitch word is not read: every sound starts at pitch 1
    loud.fileName = "loud_file.wav";
    spec.sounds = {loud, Sound("snd_quiet", 102, 1, 0, 0.75f)};
    spec.audio = {Wav(1, 22050, 100), Wav(1, 22050, 100)};
    spec.groups = std::vector<std::string>{"audiogroup_default", "group_one"};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    struct Row
    {
        int32_t id;
        const char* fileName;
        float gain;
        int32_t group, audioIndex;
        uint32_t buffer;
    } rows[] = {
        {0, "loud_file.wav", 0.25f, 1, 0, 0u}, // its group is not loaded: bound and prepared later
        {1, "snd_quiet.ogg", 0.75f, 0, 1, 0u}, // kept compressed: no buffer
    };
    for (const Row& r : rows)
    {
        CAudioSound* s = Audio_GetSound(r.id);
        ASSERT_NE(s, nullptr) << r.id;
        EXPECT_STREQ(s->m_pFileName, r.fileName) << r.id;
        EXPECT_EQ(s->m_Gain.load(), r.gain) << r.id;
        EXPECT_EQ(s->m_Pitch, 1.0f) << r.id;
        EXPECT_EQ(s->m_Group, r.group) << r.id;
        EXPECT_EQ(s->m_AudioIndex, r.audioIndex) << r.id;
        EXPECT_EQ(s->m_ALBuffer, r.buffer) << r.id;
        EXPECT_EQ(s->m_Length, -1.0f) << r.id;
        EXPECT_EQ(s->m_SampleRate, 0) << r.id;
        EXPECT_EQ(s->m_Channels, 1) << r.id;
        EXPECT_EQ(s->m_StartPosition, 0.0f) << r.id;
    }
    EXPECT_EQ(Audio_GetSound(0)->m_pData, nullptr) << "a sound of an unloaded group has no data entry";
    EXPECT_NE(Audio_GetSound(1)->m_pCompressed, nullptr);
}

TEST(AudioAssets, AWavImageOpenALCannotReadLeavesNoBufferAndNoMessage)
{
    GameSpec spec;
    std::vector<uint8_t> broken = Wav(1, 22050, 100);
    broken[0] = 'X'; // no longer a RIFF image
    spec.sounds = {Sound("snd_broken", 101, 0)};
    spec.audio = {broken};
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    EXPECT_EQ(Audio_GetSound(0)->m_ALBuffer, 0u);
    EXPECT_EQ(game.log.find("rror"), std::string::npos) << game.log;
}

// A streamed sound whose file cannot be read is looked for once: its length, asked for every frame by a game
// or the audio overlay, neither opens the file again nor logs the failure again.
TEST(AudioAssets, AStreamWhoseFileCannotBeReadIsLookedForOnce)
{
    CAudioGame game(MixedKinds());
    ASSERT_TRUE(game.loaded) << game.log;
    ASSERT_TRUE(Audio_GetSound(4)->m_Streamed);
    testing::internal::CaptureStdout();
    const float first = Audio_GetLength(4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Audio_GetLength(4), first);
    const std::string out = testing::internal::GetCapturedStdout();
    size_t reports = 0;
    for (size_t at = out.find("can't find file"); at != std::string::npos; at = out.find("can't find file", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << out;
}

// 20,000 sounds naming one entry of a megabyte: each would make a buffer of its own (20 GB), where entries that
// lie apart hold a few.
TEST(AudioAssets, SoundsSharingAnEntryFarMoreOftenThanItsChunkHoldsAreNotBound)
{
    GameSpec spec;
    spec.sounds.assign(20000, Sound("snd_shared", 101, 0));
    spec.audio = {Wav(1, 22050, 500000)};
    CAudioGame game(spec, true);
    ASSERT_TRUE(game.loaded) << game.log.substr(0, 2000);
    int32_t bound = 0;
    for (int32_t i = 0; i < 20000; ++i)
        bound += Audio_GetSound(i)->m_pData != nullptr ? 1 : 0;
    EXPECT_GT(bound, 0) << "the first sounds keep the entry";
    EXPECT_LT(bound, 10);
    EXPECT_NE(game.log.find("Audio_WAVs: entry 0 is shared by more sounds than its chunk holds"), std::string::npos);
}

// The same for the older sound layer, where each bound sound that preloads makes a buffer of its entry when the
// sounds are prepared.
TEST(AudioAssets, OlderSoundsSharingAnEntryFarMoreOftenThanItsChunkHoldsAreNotBound)
{
    GameSpec spec;
    spec.engine = false;
    spec.sounds.assign(20000, Sound("snd_shared", 0, 0));
    spec.audio = {Wav(1, 22050, 500000)};
    CAudioGame game(spec, true);
    ASSERT_TRUE(game.loaded) << game.log.substr(0, 2000);
    ASSERT_EQ(Sound_Count(), 20000);
    int32_t bound = 0;
    for (int32_t i = 0; i < 20000; ++i)
        bound += Sound_Data(i)->m_pData != nullptr ? 1 : 0;
    EXPECT_GT(bound, 0) << "the first sounds keep the entry";
    EXPECT_LT(bound, 10);
    EXPECT_NE(game.log.find("Wave_Init: entry 0 is shared by more sounds than its chunk holds"), std::string::npos);
}

// 100,000 sounds of the list pointed at the first sound's record, whose name and file name are a megabyte each:
// a few hundred kilobytes of chunk asking for 200 GB of names, whichever sound layer the options choose.
TEST(AudioAssets, SoundsSharingARecordFarMoreOftenThanTheContainerHoldsFailTheLoad)
{
    for (const bool audioEngine : {true, false})
    {
        SCOPED_TRACE(audioEngine ? "audio engine" : "legacy sound layer");
        std::vector<std::optional<Pack::Sound>> sounds(100000);
        sounds[0] = Sound(std::string(1 << 20, 'n'), 101, 0);
        sounds[0]->fileName = std::string(1 << 20, 'f');
        Pack::CContainerWriter w;
        w.Add(Fixture::MinimalHeader());
        Pack::Options options;
        options.audioEngine = audioEngine;
        w.Add(options);
        w.AddSounds(sounds);
        std::vector<uint8_t> bytes = w.Finish();
        ASSERT_TRUE(Fixture::ShareFirstEntry(bytes, "SOND"));
        const std::string error = Fixture::CappedLoadError(bytes);
        EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
    }
}

// Every entry of a list of 100,000 audio groups pointed at one group named by a megabyte: 100 GB of names.
TEST(AudioAssets, AudioGroupsSharingARecordFarMoreOftenThanTheContainerHoldsFailTheLoad)
{
    std::vector<std::string> groups(100000, "g");
    groups[0] = std::string(1 << 20, 'n');
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    Pack::Options options;
    options.audioEngine = true;
    w.Add(options);
    w.AddAudioGroups(groups);
    std::vector<uint8_t> bytes = w.Finish();
    ASSERT_TRUE(Fixture::ShareFirstEntry(bytes, "AGRP"));
    const std::string error = Fixture::CappedLoadError(bytes);
    EXPECT_NE(error.find("describe far more than the container holds"), std::string::npos) << error;
}
