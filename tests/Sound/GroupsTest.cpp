// Audio groups: loading a group file on the loader thread, its event and progress, refused files, unloading
// while one of its sounds plays or a decoder holds it, and the game ending mid-load; streams and gains where
// they meet the groups' sounds.
#include "AudioFixture.h"

#include "Files/Buffer/IBuffer.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Platform/Mutex.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace AudioFixture;

namespace
{
// The bundle is the working folder while no game file is named: each test works in a fresh one.
class AudioGroups : public testing::Test
{
protected:
    void SetUp() override
    {
        m_pWork = std::make_unique<WorkFolder>("skarnhold-audio-");
        Events();
    }
    void TearDown() override
    {
        m_pWork.reset();
    }
    static GameSpec Spec()
    {
        GameSpec spec;
        spec.sounds = {Sound("snd_base", 101, 0, 0), Sound("snd_music", 101, 1, 1), Sound("snd_voice", 101, 0, 1)};
        spec.audio = {Wav(1, 22050, 100)};
        spec.groups = std::vector<std::string>{"audiogroup_default", "audiogroup_music", "audiogroup_empty"};
        return spec;
    }
    // The game of Spec() with that many sounds of a second each in the music group, whose file is written: a load
    // of the group has that much to prepare.
    GameSpec SpecWithLongMusic(int32_t count)
    {
        GameSpec spec = Spec();
        std::vector<std::optional<std::vector<uint8_t>>> entries;
        for (int32_t i = 0; i < count; ++i)
        {
            spec.sounds.push_back(Sound("snd_long" + std::to_string(i), 101, i, 1));
            entries.push_back(Wav(2, 44100, 44100));
        }
        WriteFile("audiogroup1.dat", GroupFile(entries));
        return spec;
    }
    static bool TickUntilLoaded(int32_t group)
    {
        for (int i = 0; i < 6000 && !CAudioGroupTable::IsLoaded(group); ++i)
        {
            Ticks(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return CAudioGroupTable::IsLoaded(group);
    }

    std::unique_ptr<WorkFolder> m_pWork;
};

// The decoder thread that holds the sound on one of its channels, or null.
COggThread* ThreadHolding(const CAudioSound* sound)
{
    for (int32_t source = 0; source < g_Audio.sourceCount; ++source)
    {
        SOggChannel* channel = COggAudio::FindChannel(source);
        if (channel != nullptr && channel->m_pPending == sound) return COggAudio::GetStreamThread(source);
    }
    return nullptr;
}

// What a gain of 1e39 from the game reads as through the single-precision argument getter.
constexpr float kBeyondFloats = INFINITY;

bool TickUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 6000 && !done(); ++i)
    {
        Ticks(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}
} // namespace

TEST_F(AudioGroups, LoadingPreparesTheSoundsAndPostsOneEvent)
{
    WriteFile("audiogroup1.dat", GroupFile({Wav(1, 22050, 2205), Wav(2, 22050, 22050)}));
    CAudioGame game(Spec());
    ASSERT_TRUE(game.loaded) << game.log;
    EXPECT_TRUE(CAudioGroupTable::IsLoaded(0));
    EXPECT_EQ(CAudioGroupTable::LoadProgress(0), 100);
    EXPECT_FALSE(CAudioGroupTable::Load(0));
    EXPECT_STREQ(CAudioGroupTable::GetName(1), "audiogroup_music");
    EXPECT_STREQ(CAudioGroupTable::GetName(7), "<undefined>");
    EXPECT_EQ(Audio_PlaySimpleSound(1, 0, false), -1);
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    EXPECT_FALSE(CAudioGroupTable::Load(1)) << "a group that is loading does not load again";
    EXPECT_FLOAT_EQ(Audio_GetLength(1), -1.0f) << "the loader still owns the record until a tick sees it end";
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_EQ(CAudioGroupTable::LoadProgress(1), 100);
    EXPECT_FLOAT_EQ(Audio_GetLength(1), 1.0f) << "each sound takes the entry at its own audio index";
    EXPECT_FLOAT_EQ(Audio_GetLength(2), 0.1f);
    const std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, 72);
    EXPECT_EQ(events[0].values.at("type"), "audiogroup_load");
    EXPECT_EQ(events[0].values.at("group_id"), "1");
    EXPECT_GT(Audio_PlaySimpleSound(1, 0, false), AUDIO_VOICE_BASE);
    EXPECT_FALSE(CAudioGroupTable::Load(2)) << "a group without sounds";
}

TEST_F(AudioGroups, MissingAndMalformedFilesAreRefusedWithTheirMessages)
{
    CAudioGame game(Spec());
    ASSERT_TRUE(game.loaded) << game.log;
    struct Row
    {
        std::optional<std::vector<uint8_t>> file;
        const char* message;
    } rows[] = {
        {std::nullopt, "Failed to load audiogroup1.dat"},
        {std::vector<uint8_t>{'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'U', 'D', 'X', 4, 0, 0, 0}, "Format error"},
        {std::vector<uint8_t>{'F', 'O', 'R', 'M', 0, 0, 0, 0, 'A', 'U', 'D', 'O', 0, 0, 0, 0}, "Format error"},
        {std::vector<uint8_t>{'F', 'O', 'R'}, "Format error"},
    };
    for (const Row& r : rows)
    {
        std::filesystem::remove("audiogroup1.dat");
        if (r.file) WriteFile("audiogroup1.dat", *r.file);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(CAudioGroupTable::Load(1));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(r.message), std::string::npos) << out;
        EXPECT_EQ(CAudioGroupTable::Get(1)->m_State, AUDIOGROUP_UNLOADED);
    }
}

TEST_F(AudioGroups, EntriesThatRunPastTheFileAreNotBound)
{
    std::vector<uint8_t> file = GroupFile({Wav(1, 22050, 100), Wav(1, 22050, 100)});
    const size_t length = file.size() - 248; // the second entry's length word, before its 244 bytes
    file[length + 2] = 0xFF;                // now it claims far more than the file holds
    WriteFile("audiogroup1.dat", file);
    CAudioGame game(Spec());
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_EQ(Audio_GetSound(1)->m_pData, nullptr);
}

TEST_F(AudioGroups, UnloadWaitsForPlayingSoundsAndForgetsTheFile)
{
    WriteFile("audiogroup1.dat", GroupFile({Wav(1, 22050, 22050), Wav(1, 22050, 22050)}));
    CAudioGame game(Spec());
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    const int32_t id = Audio_PlaySimpleSound(1, 0, true);
    ASSERT_TRUE(CAudioGroupTable::Unload(1));
    EXPECT_EQ(CAudioGroupTable::Get(1)->m_State, AUDIOGROUP_UNLOADING);
    EXPECT_FALSE(Audio_IsPlaying(id)) << "the group's voices are stopped gently";
    EXPECT_GT(Audio_GetSound(1)->m_ALBuffer, 0u) << "buffers stay while a voice plays";
    Ticks(1);
    Ticks(1);
    EXPECT_EQ(CAudioGroupTable::Get(1)->m_State, AUDIOGROUP_UNLOADED);
    EXPECT_EQ(Audio_GetSound(1)->m_ALBuffer, AUDIO_NO_BUFFER);
    EXPECT_EQ(Audio_GetSound(1)->m_pData, nullptr) << "no sound keeps a pointer into the freed file";
    EXPECT_EQ(Audio_GetSound(2)->m_pData, nullptr);
    EXPECT_FLOAT_EQ(Audio_GetLength(2), -1.0f) << "a length never read is no longer known";
    ASSERT_TRUE(CAudioGroupTable::Load(1)) << "a group loads again after an unload";
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_FLOAT_EQ(Audio_GetLength(2), 1.0f);
}

// Stopping a group stops every playing sound of that group, the sounds made at run time (group 0) included,
// and nothing of another group.
TEST_F(AudioGroups, StoppingAGroupStopsEverySoundOfThatGroup)
{
    WriteFile("audiogroup1.dat", GroupFile({Wav(1, 22050, 22050), Wav(1, 22050, 22050)}));
    CAudioGame game(Spec());
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    const int32_t buffer = Buffer_Create(4000, BUFFER_FIXED, 1);
    std::memset(Buffer_GetFromIndex(buffer)->m_pData, 0x40, 4000);
    const int32_t bufferSound = Audio_CreateBufferSound(buffer, 1, 8000, 0, 0, 0);
    ASSERT_GE(bufferSound, AUDIO_BUFFER_SOUND_BASE);
    struct Row
    {
        const char* what;
        int32_t voice;
        bool stopped;
    } rows[] = {
        {"asset of group 0", Audio_PlaySimpleSound(0, 0, true), true},
        {"buffer sound", Audio_PlaySimpleSound(bufferSound, 0, true), true},
        {"asset of group 1", Audio_PlaySimpleSound(1, 0, true), false},
    };
    for (const Row& r : rows)
        ASSERT_TRUE(Audio_IsPlaying(r.voice)) << r.what;
    Audio_StopGroup(0);
    for (const Row& r : rows)
        EXPECT_EQ(Audio_IsPlaying(r.voice), !r.stopped) << r.what;
    Audio_FreeBufferSound(bufferSound);
    Buffer_Delete(buffer);
}

// The group file comes from the engine allocator: a group dropped while it still holds one gives it back there.
TEST(AudioGroupRecord, ADroppedGroupGivesItsFileBackToTheEngineAllocator)
{
    const int32_t before = MemoryManager::LiveBlocks();
    auto* group = new CAudioGroup();
    group->m_pFileData = static_cast<uint8_t*>(MemoryManager::Alloc(64, "GroupsTest", __LINE__, true));
    group->m_FileSize = 64;
    delete group;
    EXPECT_EQ(MemoryManager::LiveBlocks(), before);
}

// A decoder thread reads a sound's bytes, and a stream's record, until it lets go of them: a sync group while
// it plays, a stream channel until it takes the stop. The group's file and a destroyed stream's record stay
// until then. The test holds a stream thread's lock so that it cannot take the stop before the engine ticks.
TEST_F(AudioGroups, BytesAndStreamsStayUntilTheDecoderLetsGo)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    WriteFile("audiogroup1.dat", GroupFile({ReadFile(MonoOgaPath())}));
    WriteFile("stream.ogg", ReadFile(MonoOgaPath()));
    GameSpec spec = Spec();
    spec.sounds = {Sound("snd_base", 101, 0, 0), Sound("snd_music", 102, 0, 1)};
    CAudioGame game(spec);
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    testing::internal::CaptureStdout();
    const int32_t stream = Audio_CreateStream("stream.ogg");
    testing::internal::GetCapturedStdout();
    ASSERT_GE(stream, 0);
    CAudioSound* record = Audio_GetSound(stream);

    const int32_t sync = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(sync, 1), 0);
    ASSERT_EQ(Audio_PlayInSyncGroup(sync, stream), 1);
    Audio_StartSyncGroup(sync);
    ASSERT_TRUE(CAudioGroupTable::Unload(1));
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_GetSound(stream), nullptr);
    Ticks(3);
    EXPECT_EQ(CAudioGroupTable::Get(1)->m_State, AUDIOGROUP_UNLOADING) << "the sync group decodes the file";
    EXPECT_NE(Audio_GetSound(1)->m_pCompressed, nullptr);
    EXPECT_EQ(g_Audio.retired, std::vector<CAudioSound*>{record}) << "the sync group reads the stream";
    Audio_StopSyncGroup(sync);
    EXPECT_TRUE(TickUntil([] { return CAudioGroupTable::Get(1)->m_State == AUDIOGROUP_UNLOADED; }));
    EXPECT_EQ(Audio_GetSound(1)->m_pCompressed, nullptr);
    EXPECT_EQ(g_Audio.retired, std::vector<CAudioSound*>{record}) << "the stopped group still lists the stream";
    Audio_DestroySyncGroup(sync);
    EXPECT_TRUE(TickUntil([] { return g_Audio.retired.empty(); }));

    testing::internal::CaptureStdout();
    const int32_t second = Audio_CreateStream("stream.ogg");
    testing::internal::GetCapturedStdout();
    record = Audio_GetSound(second);
    Audio_PlaySimpleSound(second, 0, true);
    COggThread* thread = ThreadHolding(record);
    ASSERT_NE(thread, nullptr);
    thread->m_pLock->Lock();
    EXPECT_EQ(Audio_DestroyStream(second), 1);
    Ticks(2);
    EXPECT_EQ(g_Audio.retired, std::vector<CAudioSound*>{record}) << "the stream thread has not taken the stop";
    thread->m_pLock->Unlock();
    EXPECT_TRUE(TickUntil([] { return g_Audio.retired.empty(); }));
}

// A stream whose file is replaced by a named pipe after it was made is refused when it plays, and its voice is
// given back; the decoder thread does not wait on the pipe.
TEST_F(AudioGroups, AStreamWhoseFileBecameAPipeIsRefused)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    WriteFile("stream.ogg", ReadFile(MonoOgaPath()));
    CAudioGame game(Spec());
    testing::internal::CaptureStdout();
    const int32_t stream = Audio_CreateStream("stream.ogg");
    testing::internal::GetCapturedStdout();
    ASSERT_GE(stream, 0);
    std::filesystem::remove("stream.ogg");
    ASSERT_EQ(mkfifo("stream.ogg", 0600), 0);
    const int32_t voice = Audio_PlaySimpleSound(stream, 0, false);
    ASSERT_GT(voice, 0);
    EXPECT_TRUE(TickUntil([voice] { return Audio_FindVoice(voice) == nullptr; }));
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
}

// A stream of the save area whose file was put back as a link is refused when it is read, as the save area's
// links are refused when the stream is made: its length is not the linked file's, and it plays nothing.
TEST_F(AudioGroups, AStreamWhoseSaveFileBecameALinkIsRefused)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    std::filesystem::create_directories("save");
    WriteFile("save/stream.ogg", ReadFile(MonoOgaPath()));
    WriteFile("outside.ogg", ReadFile(MonoOgaPath()));
    Run_SetSaveDirectory((m_pWork->Path() / "save/").c_str());
    CAudioGame game(Spec());
    testing::internal::CaptureStdout();
    const int32_t stream = Audio_CreateStream("stream.ogg");
    ASSERT_GE(stream, 0);
    std::filesystem::remove("save/stream.ogg");
    std::filesystem::create_symlink(m_pWork->Path() / "outside.ogg", "save/stream.ogg");
    const float length = Audio_GetLength(stream);
    const int32_t voice = Audio_PlaySimpleSound(stream, 0, false);
    const bool released = voice > 0 && TickUntil([voice] { return Audio_FindVoice(voice) == nullptr; });
    const std::string log = testing::internal::GetCapturedStdout();
    Run_SetSaveDirectory(nullptr);
    EXPECT_EQ(length, 0.0f);
    EXPECT_TRUE(released);
    EXPECT_NE(log.find("Could not open Ogg file"), std::string::npos) << log;
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
}

// Stream files that are empty, not Ogg at all, or cut short: each is made (the file exists), plays as far as it
// can, looping or not, and gives its voice back with a line in the log; a sync group of them starts and is
// destroyed without waiting on anything.
TEST_F(AudioGroups, BrokenStreamFilesGiveTheirVoicesBack)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    const std::vector<uint8_t> ogg = ReadFile(MonoOgaPath());
    WriteFile("empty.ogg", {});
    WriteFile("text.ogg", std::vector<uint8_t>(5000, 'x'));
    WriteFile("cut.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + std::ptrdiff_t(ogg.size() / 3)));
    WriteFile("head.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 200));
    CAudioGame game(Spec());
    for (const char* name : {"empty.ogg", "text.ogg", "cut.ogg", "head.ogg"})
        for (const bool loop : {false, true})
        {
            SCOPED_TRACE(std::string(name) + (loop ? " looping" : ""));
            testing::internal::CaptureStdout();
            const int32_t stream = Audio_CreateStream(name);
            ASSERT_GE(stream, 0);
            const float length = Audio_GetLength(stream);
            EXPECT_GE(length, 0.0f);
            const int32_t voice = Audio_PlaySimpleSound(stream, 0, loop);
            ASSERT_GT(voice, 0);
            if (loop && std::string(name) == "cut.ogg")
            {
                // The part that decodes loops on; it ends when stopped.
                Ticks(3);
                Audio_StopSound(voice);
            }
            EXPECT_TRUE(TickUntil([voice] { return Audio_FindVoice(voice) == nullptr; }));
            const int32_t group = Audio_CreateSyncGroup(loop);
            Audio_PlayInSyncGroup(group, stream);
            Audio_StartSyncGroup(group);
            Ticks(3);
            Audio_DestroySyncGroup(group);
            EXPECT_EQ(Audio_DestroyStream(stream), 1);
            EXPECT_TRUE(TickUntil([] { return g_Audio.retired.empty(); }));
            const std::string log = testing::internal::GetCapturedStdout();
            if (std::string(name) != "cut.ogg")
            {
                EXPECT_NE(log.find("error"), std::string::npos) << log;
            }
        }
}

// The game ends (or changes to another) while a group is loading: the engine waits for the loader before the
// group's file goes, so the loader never reads a freed file.
TEST_F(AudioGroups, AGameThatEndsWhileAGroupLoadsWaitsForTheLoader)
{
    const GameSpec spec = SpecWithLongMusic(64);
    {
        CAudioGame game(spec);
        ASSERT_TRUE(CAudioGroupTable::Load(1)); // the loader has 64 one-second sounds to prepare
    }
    EXPECT_EQ(CAudioGroupTable::Count(), 0);
    EXPECT_TRUE(Events().empty()) << "a load that the end cut short posts nothing";
}

// An Ogg sound kept compressed has no bytes while its group is not loaded: its length is not known then, and
// asking reads nothing.
TEST_F(AudioGroups, AnOggSoundOfAGroupNotLoadedHasNoLengthYet)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    WriteFile("audiogroup1.dat", GroupFile({ReadFile(MonoOgaPath())}));
    GameSpec spec = Spec();
    spec.sounds = {Sound("snd_base", 101, 0, 0), Sound("snd_music", 102, 0, 1)};
    CAudioGame game(spec);
    testing::internal::CaptureStdout();
    EXPECT_FLOAT_EQ(Audio_GetLength(1), -1.0f);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    EXPECT_NEAR(Audio_GetLength(1), 1.48f, 0.01f);
}

// Two groups load at once, one of them made of entries that do not decode: the failures of the one do not cost
// the other its buffers. Each round loads and unloads both again.
TEST_F(AudioGroups, TwoGroupsLoadingAtOnceKeepTheirFailuresApart)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_base", 101, 0, 0)};
    std::vector<std::optional<std::vector<uint8_t>>> good, bad;
    for (int32_t i = 0; i < 300; ++i)
    {
        spec.sounds.push_back(Sound("snd_good" + std::to_string(i), 101, i, 1));
        spec.sounds.push_back(Sound("snd_bad" + std::to_string(i), 101, i, 2));
        good.push_back(Wav(1, 22050, 200));
        bad.push_back(std::vector<uint8_t>(300, 'x'));
    }
    spec.audio = {Wav(1, 22050, 100)};
    spec.groups = std::vector<std::string>{"audiogroup_default", "audiogroup_good", "audiogroup_bad"};
    WriteFile("audiogroup1.dat", GroupFile(good));
    WriteFile("audiogroup2.dat", GroupFile(bad));
    CAudioGame game(spec);
    for (int32_t round = 0; round < 5; ++round)
    {
        ASSERT_TRUE(CAudioGroupTable::Load(1));
        ASSERT_TRUE(CAudioGroupTable::Load(2));
        ASSERT_TRUE(TickUntilLoaded(1));
        ASSERT_TRUE(TickUntilLoaded(2));
        int32_t made = 0;
        for (int32_t i = 0; i < 300; ++i)
        {
            const uint32_t buffer = Audio_GetSound(1 + 2 * i)->m_ALBuffer;
            made += buffer != 0 && buffer != AUDIO_NO_BUFFER;
            EXPECT_EQ(Audio_GetSound(2 + 2 * i)->m_ALBuffer, 0u);
        }
        EXPECT_EQ(made, 300) << "round " << round;
        ASSERT_TRUE(CAudioGroupTable::Unload(1));
        ASSERT_TRUE(CAudioGroupTable::Unload(2));
        Ticks(1);
    }
    Events();
}

// OpenAL keeps one error for the whole context: one the game's thread left pending when a group starts loading
// does not cost the loader the buffer of the sound it prepares first, and is still reported.
TEST_F(AudioGroups, AnErrorPendingOnTheGamesThreadCostsTheLoaderNoBuffer)
{
    WriteFile("audiogroup1.dat", GroupFile({Wav(1, 22050, 2205), Wav(1, 22050, 2205)}));
    CAudioGame game(Spec());
    ASSERT_TRUE(game.loaded) << game.log;
    alSourcef(0xDEADBEEF, AL_GAIN, 1.0f); // no such source: an error waits for the next check
    testing::internal::CaptureStdout();
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    // The loader runs its course before a tick could take the error.
    for (int i = 0; i < 6000 && CAudioGroupTable::Get(1)->m_pLoader->m_Running != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    const std::string out = testing::internal::GetCapturedStdout();
    for (const int32_t id : {1, 2})
    {
        const uint32_t buffer = Audio_GetSound(id)->m_ALBuffer;
        EXPECT_TRUE(buffer != 0 && buffer != AUDIO_NO_BUFFER) << id;
        EXPECT_FLOAT_EQ(Audio_GetLength(id), 0.1f) << id;
    }
    EXPECT_NE(out.find("OpenAL error: 40961"), std::string::npos) << out;
    Events();
}

// A destroyed stream's voice waits for its decoder thread to take the stop; a stream made meanwhile takes the
// same slot and id, and is not taken for playing through that voice.
TEST_F(AudioGroups, AStreamMadeInADestroyedStreamsSlotIsNotPlayingYet)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    WriteFile("stream.ogg", ReadFile(MonoOgaPath()));
    CAudioGame game(Spec());
    testing::internal::CaptureStdout();
    const int32_t first = Audio_CreateStream("stream.ogg");
    ASSERT_GE(first, AUDIO_STREAM_BASE);
    ASSERT_GT(Audio_PlaySimpleSound(first, 0, true), AUDIO_VOICE_BASE);
    ASSERT_TRUE(Audio_IsPlaying(first));
    EXPECT_EQ(Audio_DestroyStream(first), 1);
    const int32_t second = Audio_CreateStream("stream.ogg");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(second, first);
    EXPECT_FALSE(Audio_IsPlaying(second));
    const int32_t voice = Audio_PlaySimpleSound(second, 0, false);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_TRUE(Audio_IsPlaying(second));
    EXPECT_EQ(Audio_DestroyStream(second), 1);
    EXPECT_TRUE(TickUntil([] { return g_Audio.retired.empty(); }));
}

// A group gain and a voice gain beyond the float range (1e39 from the game) on an emitter that is muted: the
// product is silence, where it was no number, which the device refused at the play and at every tick after it, so
// that the source kept the gain its last voice had left.
TEST_F(AudioGroups, AGroupGainBeyondTheFloatRangeOnAMutedEmitterIsSilent)
{
    WriteFile("audiogroup1.dat", GroupFile({Wav(1, 22050, 22050), Wav(1, 22050, 22050)}));
    CAudioGame game(Spec());
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    ASSERT_GT(Audio_PlaySimpleSound(1, 0, true), AUDIO_VOICE_BASE);
    Audio_StopAll(true); // the source keeps the full gain of the voice it played
    const int32_t emitter = Audio_CreateEmitter();
    Audio_SetEmitterGain(emitter, 0.0f);
    Audio_SetGroupGain(1, kBeyondFloats, 0);
    testing::internal::CaptureStdout();
    const int32_t voice = Audio_PlaySound(emitter, 1, true, 0);
    EXPECT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_EQ(SourceGain(voice), 0.0f);
    Audio_SetGain(voice, kBeyondFloats, 0); // both at the largest float: their product is infinite
    EXPECT_EQ(SourceGain(voice), 0.0f);
    Ticks(3);
    EXPECT_EQ(SourceGain(voice), 0.0f);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    Audio_FreeEmitter(emitter);
}

// A decoder channel that played a stream keeps its record's address after the stream was destroyed, until it
// takes its next sound. A group unloading meanwhile asks which sounds the channels hold without reading that
// freed record. The test holds the stream thread's lock so that it cannot take the next sound.
TEST_F(AudioGroups, AGroupUnloadingPastAChannelOfADestroyedStreamReadsNoFreedRecord)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    const std::vector<uint8_t> ogg = ReadFile(MonoOgaPath());
    WriteFile("audiogroup1.dat", GroupFile({Wav(1, 22050, 2205)}));
    WriteFile("stream.ogg", ogg);
    GameSpec spec = Spec();
    spec.sounds = {Sound("snd_base", 101, 0, 0), Sound("snd_music", 101, 0, 1), Sound("snd_ogg", 102, 1, 0)};
    spec.audio = {Wav(1, 22050, 100), ogg};
    CAudioGame game(spec);
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    const int32_t stream = Audio_CreateStream("stream.ogg");
    const int32_t voice = Audio_PlaySimpleSound(stream, 0, true);
    ASSERT_GT(voice, AUDIO_VOICE_BASE);
    COggThread* thread = ThreadHolding(Audio_GetSound(stream));
    ASSERT_NE(thread, nullptr);
    Audio_StopSound(voice);
    EXPECT_TRUE(TickUntil([voice] { return Audio_FindVoice(voice) == nullptr && g_Audio.voices[0]->m_Active == false; }));
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_TRUE(g_Audio.retired.empty()) << "no channel holds the stream: its record is freed at once";
    thread->m_pLock->Lock();
    const int32_t other = Audio_PlaySimpleSound(2, 0, true); // takes the same voice and channel
    const bool unloading = CAudioGroupTable::Unload(1);
    Ticks(1);
    const int32_t state = CAudioGroupTable::Get(1)->m_State;
    thread->m_pLock->Unlock();
    ASSERT_GT(other, AUDIO_VOICE_BASE);
    EXPECT_TRUE(unloading);
    EXPECT_EQ(state, AUDIOGROUP_UNLOADED);
    Audio_StopSound(other);
    EXPECT_TRUE(TickUntil([other] { return Audio_FindVoice(other) == nullptr; }));
}

// A fade that starts from a gain beyond the float range steps by numbers and ends at one, where its first step
// made the gain no number for good.
TEST_F(AudioGroups, AFadeFromAGroupGainBeyondTheFloatRangeEndsAtANumber)
{
    CAudioGame game(Spec());
    Audio_SetGroupGain(1, kBeyondFloats, 0);
    Audio_SetGroupGain(1, 0.5f, 100);
    Ticks(10);
    for (const int32_t sound : {1, 2})
    {
        EXPECT_FALSE(std::isnan(Audio_GetGain(sound))) << sound;
        EXPECT_GE(Audio_GetGain(sound), 0.0f) << sound;
        EXPECT_LE(Audio_GetGain(sound), 1.0f) << sound;
    }
}

// A sync group started while one member's audio group is loading again leaves that member out of this play: the
// loader writes the member's record meanwhile, which the group's thread read as it opened the member, and the
// member played or not as the two threads met. Started again once the group is loaded, it plays.
TEST_F(AudioGroups, ASyncGroupStartedWhileAMembersGroupLoadsLeavesThatMemberOut)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    const std::vector<uint8_t> ogg = ReadFile(MonoOgaPath());
    WriteFile("audiogroup1.dat", GroupFile({ogg}));
    GameSpec spec = Spec();
    spec.sounds = {Sound("snd_base", 101, 0, 0), Sound("snd_music", 102, 0, 1), Sound("snd_ogg", 102, 1, 0)};
    spec.audio = {Wav(1, 22050, 100), ogg};
    CAudioGame game(spec);
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    const int32_t sync = Audio_CreateSyncGroup(true);
    ASSERT_EQ(Audio_PlayInSyncGroup(sync, 1), 0);
    ASSERT_EQ(Audio_PlayInSyncGroup(sync, 2), 1);
    ASSERT_TRUE(CAudioGroupTable::Unload(1));
    ASSERT_TRUE(TickUntil([] { return CAudioGroupTable::Get(1)->m_State == AUDIOGROUP_UNLOADED; }));
    COggThread* thread = COggAudio::GetSyncGroup(sync);
    auto playing = [thread]
    {
        ALint state = AL_INITIAL;
        alGetSourcei(thread->m_GroupSource, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    };
    // Until the thread has taken the request and, when it asked for a start, played the group's source: it opens
    // the members before that.
    auto taken = [thread, playing](bool start)
    {
        for (int i = 0; i < 6000; ++i)
        {
            thread->m_pLock->Lock();
            const bool asked = thread->m_PlayRequest || thread->m_StopRequest;
            thread->m_pLock->Unlock();
            if (!asked && playing() == start) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    for (const bool loaded : {false, true})
    {
        if (loaded) ASSERT_TRUE(TickUntilLoaded(1));
        else ASSERT_TRUE(CAudioGroupTable::Load(1));
        Audio_StartSyncGroup(sync);
        ASSERT_TRUE(taken(true)) << loaded;
        EXPECT_EQ(thread->m_Channels[0]->m_FileOpen, loaded) << "the member of group 1";
        EXPECT_TRUE(thread->m_Channels[1]->m_FileOpen) << "the member of group 0";
        Audio_StopSyncGroup(sync);
        ASSERT_TRUE(taken(false)) << loaded;
    }
    testing::internal::CaptureStdout();
    Audio_DestroySyncGroup(sync);
    testing::internal::GetCapturedStdout();
}

// One stream played on many voices at once (looping and not, one sought, one paused) and destroyed while they
// play: the id is free for a new stream at once, which plays nothing yet; the game's end and a new pool size
// stop every voice, and the destroyed record goes once no decoder holds it.
TEST_F(AudioGroups, AStreamPlayedManyTimesAndDestroyedWhileItPlaysLetsGoOfEveryVoice)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    WriteFile("stream.ogg", ReadFile(MonoOgaPath()));
    CAudioGame game(Spec());
    testing::internal::CaptureStdout();
    const int32_t stream = Audio_CreateStream("stream.ogg");
    ASSERT_GE(stream, AUDIO_STREAM_BASE);
    std::vector<int32_t> voices;
    for (int32_t i = 0; i < 9; ++i)
        voices.push_back(Audio_PlaySimpleSound(stream, 0, i % 2 == 0));
    Ticks(2);
    Audio_SetTrackPos(voices[1], 0.7f);
    Audio_PauseSound(voices[2]);
    EXPECT_EQ(Audio_DestroyStream(stream), 1);
    EXPECT_EQ(Audio_DestroyStream(stream), -1);
    const int32_t again = Audio_CreateStream("stream.ogg");
    EXPECT_EQ(again, stream);
    EXPECT_FALSE(Audio_IsPlaying(again));
    for (const int32_t voice : voices)
    {
        EXPECT_GT(voice, AUDIO_VOICE_BASE);
        EXPECT_EQ(Audio_GetTrackPos(voice), 0.0f) << "a stopped voice of the destroyed stream stands at 0";
    }
    Audio_EndGame();
    Audio_SetChannelCount(16);
    EXPECT_TRUE(TickUntil([] { return g_Audio.retired.empty(); }));
    for (const int32_t voice : voices)
        EXPECT_EQ(Audio_FindVoice(voice), nullptr);
    const int32_t next = Audio_PlaySimpleSound(again, 0, false);
    EXPECT_GT(next, AUDIO_VOICE_BASE);
    EXPECT_TRUE(TickUntil([next] { return Audio_FindVoice(next) == nullptr; })) << "the new stream plays to its end";
    testing::internal::GetCapturedStdout();
}

// A group that is loading cannot unload, nor one that is unloading load: each is refused until the tick has
// finished the change, and each completed load posts its own event.
TEST_F(AudioGroups, AGroupChangesStateOnlyOnceTheChangeBeforeIsDone)
{
    const GameSpec spec = SpecWithLongMusic(16);
    CAudioGame game(spec);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    EXPECT_FALSE(CAudioGroupTable::Unload(1));
    EXPECT_EQ(CAudioGroupTable::Get(1)->m_State, AUDIOGROUP_LOADING);
    ASSERT_TRUE(TickUntilLoaded(1));
    const int32_t voice = Audio_PlaySimpleSound(4, 0, true);
    EXPECT_GT(voice, AUDIO_VOICE_BASE);
    EXPECT_TRUE(CAudioGroupTable::Unload(1));
    EXPECT_FALSE(CAudioGroupTable::Load(1));
    EXPECT_TRUE(TickUntil([] { return CAudioGroupTable::Get(1)->m_State == AUDIOGROUP_UNLOADED; }));
    EXPECT_TRUE(CAudioGroupTable::Load(1));
    EXPECT_TRUE(TickUntilLoaded(1));
    testing::internal::GetCapturedStdout();
    const std::vector<PostedEvent> events = Events();
    ASSERT_EQ(events.size(), 2u);
    for (const PostedEvent& event : events)
        EXPECT_EQ(event.values.at("group_id"), "1");
}

// Damaged Ogg entries in a group file (cut short, headers cut, not Ogg, empty), kept compressed or decoded at
// the load: the load completes, each plays nothing and gives its voice back, the whole entry beside them plays,
// and the group unloads.
TEST_F(AudioGroups, DamagedOggEntriesOfAGroupLoadAndPlayNothing)
{
    if (MonoOgaPath().empty()) GTEST_SKIP() << "sound-theme-freedesktop is not installed";
    const std::vector<uint8_t> ogg = ReadFile(MonoOgaPath());
    const std::vector<std::optional<std::vector<uint8_t>>> entries = {
        std::vector<uint8_t>(ogg.begin(), ogg.begin() + std::ptrdiff_t(ogg.size() / 3)),
        std::vector<uint8_t>(ogg.begin(), ogg.begin() + 200), std::vector<uint8_t>(3000, 'x'),
        std::vector<uint8_t>{}, ogg};
    WriteFile("audiogroup1.dat", GroupFile(entries));
    GameSpec spec = Spec();
    spec.sounds = {Sound("snd_base", 101, 0, 0)};
    for (int32_t i = 0; i < int32_t(entries.size()); ++i)
    {
        spec.sounds.push_back(Sound("snd_kept" + std::to_string(i), 102, i, 1));
        spec.sounds.push_back(Sound("snd_decoded" + std::to_string(i), 103, i, 1));
    }
    CAudioGame game(spec);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(CAudioGroupTable::Load(1));
    ASSERT_TRUE(TickUntilLoaded(1));
    std::vector<int32_t> voices;
    for (int32_t id = 1; id <= 2 * int32_t(entries.size()); ++id)
    {
        SCOPED_TRACE(id);
        const float length = Audio_GetLength(id);
        if (id >= 9)
        {
            EXPECT_NEAR(length, 1.48, 0.01) << "the whole entry";
        }
        const int32_t voice = Audio_PlaySimpleSound(id, 0, id % 3 == 0);
        EXPECT_GT(voice, AUDIO_VOICE_BASE);
        voices.push_back(voice);
    }
    for (size_t i = 0; i + 2 < voices.size(); ++i)
    {
        const int32_t voice = voices[i];
        EXPECT_TRUE(TickUntil([voice] { return Audio_FindVoice(voice) == nullptr; })) << i;
    }
    EXPECT_TRUE(Audio_IsPlaying(voices[8]) || Audio_IsPlaying(voices[9]));
    EXPECT_TRUE(CAudioGroupTable::Unload(1));
    EXPECT_TRUE(TickUntil([] { return CAudioGroupTable::Get(1)->m_State == AUDIOGROUP_UNLOADED; }));
    for (const int32_t voice : voices)
        EXPECT_EQ(Audio_FindVoice(voice), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Error -132 opening ogg stream for snd_decoded2.ogg"), std::string::npos) << log;
    EXPECT_NE(log.find("ov_open_callbacks error"), std::string::npos) << log;
}
