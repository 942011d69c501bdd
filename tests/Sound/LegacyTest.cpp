// The older sound layer: effects on four sources, fades, discarded sounds giving their OpenAL objects
// back; MP3 music through the media-control layer, and the CD player with no drive.
#include "AudioFixture.h"

#include "Files/Base/Code_Function.h"
#include "Files/Base/Profiler.h"
#include "Files/Base/RValue.h"
#include "Files/Function/FunctionServices.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runtime/Paths.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/MCI_Player.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Host/OpenAL/OpenAL.h"
#include "Host/WinMM/WinMM.h"
#include "tests/fixtures/HeldText.h"
#include "tests/fixtures/ValueOfObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

using namespace AudioFixture;

namespace
{
// An MP3 made by the encoder from a WAV the test writes; empty when the encoder is missing.
std::string MakeMp3(const std::string& name, int32_t frames)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "skarnhold-audio-mp3";
    std::filesystem::create_directories(folder);
    const std::string wav = (folder / (name + ".wav")).string();
    const std::string mp3 = (folder / (name + ".mp3")).string();
    const std::vector<uint8_t> bytes = Wav(2, 44100, frames);
    std::ofstream(wav, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string command = "lame --quiet '" + wav + "' '" + mp3 + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return mp3;
}

// The real a built-in of that name answers for the arguments.
double CallReal(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    RValue result;
    RValue_SetUndefined(&result);
    EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
    if (index >= 0) g_pFunctions[index].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
    const double answer = result.val;
    RValue_Free(&result);
    return answer;
}
} // namespace

TEST(AudioLegacy, EffectsTakeTheirFourSourcesInTurn)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    CSound* sound = Sound_Data(0);
    ASSERT_NE(sound, nullptr);
    const int32_t id = sound->GetSoundId();
    ASSERT_GE(id, 0);
    HardwareSound* hw = g_SoundSlots[size_t(id)].hardware;
    ASSERT_NE(hw, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(hw->nextSource, i % 4);
        Sound_Play(sound->m_pFileName, id, false);
    }
    EXPECT_TRUE(Sound_IsPlaying(sound->m_pFileName, id));
    Sound_Stop(sound->m_pFileName, id);
    EXPECT_FALSE(Sound_IsPlaying(sound->m_pFileName, id));
}

TEST(AudioLegacy, FadesTakeRoomFramesAndDiscardGivesBackTheOpenALObjects)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    CSound* sound = Sound_Data(0);
    const int32_t id = sound->GetSoundId();
    HardwareSound* hw = g_SoundSlots[size_t(id)].hardware;
    Sound_SetVolume(id, 0.0f, 1000);
    EXPECT_EQ(hw->fadeSteps, 30) << "no room: 30 frames a second";
    const uint32_t buffer = hw->buffer;
    const uint32_t source = hw->sources[3];
    sound->Discard();
    EXPECT_FALSE(alIsBuffer(buffer)) << "the discarded slot's buffer is deleted";
    EXPECT_FALSE(alIsSource(source));
    EXPECT_EQ(sound->GetSoundId(), id + 1) << "the next use prepares a new slot; ids still grow";
    EXPECT_TRUE(Sound_Delete(0));
    EXPECT_FALSE(Sound_Exists(0));
}

TEST(AudioMci, Mp3PlaysStopsAndNumbersItsAliases)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const std::string longer = MakeMp3("long", 44100);
    const std::string shorter = MakeMp3("short", 2205);
    if (longer.empty() || shorter.empty()) GTEST_SKIP() << "the lame encoder is not installed";
    MP3_Play(longer.c_str(), false);
    EXPECT_EQ(MP3_AliasNumber(), 1);
    EXPECT_TRUE(MP3_IsPlaying());
    MP3_SetVolume(0.5f);
    MP3_Stop();
    EXPECT_EQ(MP3_AliasNumber(), 0);
    MP3_Play(shorter.c_str(), false);
    EXPECT_EQ(MP3_AliasNumber(), 1) << "a stopped file's alias is closed and numbering starts again";
    for (int i = 0; i < 6000 && MP3_IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(MP3_IsActive());
    MP3_Stop();
    char answer[64] = {};
    EXPECT_NE(mciSendStringA("status MediaFile1 mode", answer, sizeof answer, nullptr), MCI_OK)
        << "a file that ended by itself is closed too";
    MP3_Play(longer.c_str(), true);
    EXPECT_EQ(MP3_AliasNumber(), 2) << "but the numbering goes on as before";
    MP3_Stop();
}

TEST(AudioMci, NamesThatWouldChangeTheCommandAreRefused)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    for (const char* name : {"/tmp/a\" type waveaudio alias x", "/tmp/line\nclose all"})
    {
        testing::internal::CaptureStdout();
        MP3_Play(name, false);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(MP3_AliasNumber(), 0) << name;
    }
}

// A music file that is missing or holds no MP3 is refused with the player's own lines; the decoder's own
// complaint about the junk it skipped stays off the console.
TEST(AudioMci, FilesThatAreNotMp3AreRefusedWithThePlayersLinesOnly)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "skarnhold-audio-mp3";
    std::filesystem::create_directories(folder);
    std::ofstream((folder / "text.mp3").string()) << std::string(100000, 'x');
    for (const char* name : {"missing.mp3", "text.mp3"})
    {
        const std::string path = (folder / name).string();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        MP3_Play(path.c_str(), false);
        const bool playing = MP3_IsPlaying();
        MP3_Stop();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(playing) << name;
        EXPECT_NE(out.find("error opening mp3 file " + path), std::string::npos) << out;
        EXPECT_EQ(err, "") << name;
    }
    testing::internal::CaptureStdout();
    SoundLibrary_Quit();
    testing::internal::GetCapturedStdout();
}

// Music whose last frame is followed by bytes that are no audio (zeros a copy padded it with, a tag the decoder
// does not know, a stray tail) plays the frames it holds, as a file cut short does, where the decoder's stop at
// the bytes it could not read refused the whole file: "error opening mp3 file ... could not be read as audio".
TEST(AudioMci, MusicFollowedByBytesThatAreNoAudioPlaysItsFrames)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const std::string mp3 = MakeMp3("tailed", 44100);
    if (mp3.empty()) GTEST_SKIP() << "the lame encoder is not installed";
    const std::vector<uint8_t> frames = ReadFile(mp3);
    std::vector<uint8_t> stray(3000);
    for (size_t i = 0; i < stray.size(); ++i)
        stray[i] = uint8_t((i * 2654435761u) >> 13);
    const struct
    {
        const char* name;
        std::vector<uint8_t> tail;
    } cases[] = {{"zeros", std::vector<uint8_t>(4096, 0)}, {"stray", stray}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = frames;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const std::string path = (std::filesystem::path(mp3).parent_path() / (std::string("tailed-") + c.name + ".mp3")).string();
        WriteFile(path, bytes);
        testing::internal::CaptureStdout();
        Sound_Play(path.c_str(), -1, false);
        const bool playing = Sound_IsPlaying(path.c_str(), -1);
        Sound_Stop(path.c_str(), -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(playing) << c.name << "\n" << out;
        EXPECT_EQ(out, "") << c.name;
        EXPECT_EQ(MP3_AliasNumber(), 0) << c.name << ": stopped and closed";
    }
    testing::internal::CaptureStdout();
    SoundLibrary_Quit();
    testing::internal::GetCapturedStdout();
}

TEST(AudioMci, TheCdPlayerFindsNoDriveAndUnknownCommandsFail)
{
    EXPECT_FALSE(CDAudio_Present());
    EXPECT_EQ(CDAudio_TrackCount(), 0);
    EXPECT_EQ(CDAudio_TrackLength(0), 0);
    EXPECT_FALSE(CDAudio_Playing());
    EXPECT_EQ(CDAudio_TrackPosition(), 0);
    char answer[256] = {};
    EXPECT_EQ(mciSendStringA("status cdaudio media present", answer, sizeof answer, nullptr), MCI_OK);
    EXPECT_STREQ(answer, "false");
    EXPECT_EQ(mciSendStringA("frobnicate everything", answer, sizeof answer, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(answer[0], '\0');
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_UNRECOGNIZED_COMMAND, answer, sizeof answer));
    EXPECT_NE(mciSendStringA("status MediaFile0 mode", answer, sizeof answer, nullptr), MCI_OK);
}

// The frame's sound step is measured by the profiler as a stage of its own.
TEST(AudioLegacy, TheSoundStepIsAProfiledStage)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const std::string dump = (std::filesystem::temp_directory_path() / "skarnhold-audio-profile.txt").string();
    Profiler::Create(dump.c_str(), 0);
    Profiler::BeginFrame();
    ASSERT_TRUE(g_ProfilerCollecting);
    Ticks(1);
    Profiler::EndFrame();
    int32_t count = 0;
    const ProfileNode* nodes = Profiler::Nodes(&count);
    bool found = false;
    for (int32_t i = 0; i < count; ++i)
        found = found || (nodes[i].key == ((uint32_t(PROFILER_KIND_STAGE) << 28) | 17u) && nodes[i].calls == 1);
    Profiler::Free();
    std::filesystem::remove(dump);
    EXPECT_TRUE(found) << "a stage marker of id 17 around the sound step";
}

// sound_restore of a sound that holds its slot: the slot and its OpenAL objects stay as they are, and what
// plays goes on and can still be stopped through the sound.
TEST(AudioLegacy, RestoringAPreparedSoundKeepsItsSlot)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    CSound* sound = Sound_Data(0);
    const int32_t id = sound->GetSoundId();
    HardwareSound* hw = g_SoundSlots[size_t(id)].hardware;
    ASSERT_NE(hw, nullptr);
    const size_t slots = g_SoundSlots.size();
    Sound_Play(sound->m_pFileName, id, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sound->Prepare(), id);
    EXPECT_EQ(g_SoundSlots.size(), slots) << "no slot taken beside the one the sound holds";
    EXPECT_EQ(g_SoundSlots[size_t(id)].hardware, hw);
    EXPECT_TRUE(alIsBuffer(hw->buffer));
    EXPECT_TRUE(Sound_IsPlaying(sound->m_pFileName, sound->GetSoundId()));
    Sound_Stop(sound->m_pFileName, sound->GetSoundId());
    EXPECT_FALSE(Sound_IsPlaying(sound->m_pFileName, id));
}

// The drag-and-drop sound actions prepare a sound that was not preloaded at its first use, as the older
// built-ins do: it plays, reports playing and stops.
TEST(AudioLegacy, SoundActionsPrepareASoundAtItsFirstUse)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    ASSERT_EQ(Sound_Data(0)->m_PlaybackId, -1) << "the fixture's sound is not preloaded";
    int32_t id = -1;
    if (!Code_Function_Find("action_sound", &id)) Function_Action_Init();
    auto call = [](const char* name, std::vector<RValue> args)
    {
        int32_t index = -1;
        RValue result;
        RValue_SetUndefined(&result);
        EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
        if (index >= 0) g_pFunctions[index].m_pFunction(&result, nullptr, nullptr, int32_t(args.size()), args.data());
        return result;
    };
    auto real = [](double v)
    {
        RValue r;
        r.kind = VALUE_REAL;
        r.flags = 0;
        r.val = v;
        return r;
    };
    call("action_sound", {real(0), real(1)});
    id = Sound_Data(0)->m_PlaybackId;
    ASSERT_GE(id, 0) << "the action prepared the sound";
    EXPECT_TRUE(Sound_IsPlaying(Sound_Data(0)->m_pFileName, id));
    EXPECT_EQ(call("action_if_sound", {real(0)}).val, 1.0);
    // A sound named by NaN or a number past 32 bits is none, not sound 0.
    RValue beyond = real(0);
    beyond.kind = VALUE_INT64;
    beyond.v64 = int64_t(1) << 32;
    for (const RValue& none : {real(NAN), beyond})
    {
        EXPECT_EQ(call("action_if_sound", {none}).val, 0.0);
        call("action_end_sound", {none});
        EXPECT_TRUE(Sound_IsPlaying(Sound_Data(0)->m_pFileName, id)) << "sound 0 plays on";
    }
    call("action_end_sound", {real(0)});
    EXPECT_FALSE(Sound_IsPlaying(Sound_Data(0)->m_pFileName, id));
    EXPECT_EQ(call("action_if_sound", {real(0)}).val, 0.0);
}

// Music named by a long path plays the file the path names: past 255 characters (the older layer's music
// name) and past the media-control command's first 1400 bytes.
TEST(AudioMci, MusicOfALongPathPlaysTheFileItNames)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const std::string mp3 = MakeMp3("long-path", 44100);
    if (mp3.empty()) GTEST_SKIP() << "the lame encoder is not installed";
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "skarnhold-audio-mp3" / "deep";
    std::filesystem::remove_all(root);
    for (const size_t depth : {1u, 7u})
    {
        std::filesystem::path folder = root;
        for (size_t i = 0; i < depth; ++i)
            folder /= std::string(200, char('a' + i));
        std::filesystem::create_directories(folder);
        const std::string path = (folder / "music.mp3").string();
        std::filesystem::copy_file(mp3, path, std::filesystem::copy_options::overwrite_existing);
        testing::internal::CaptureStdout();
        Sound_Play(path.c_str(), -1, true);
        const bool playing = Sound_IsPlaying(path.c_str(), -1);
        Sound_Stop(path.c_str(), -1);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(playing) << path.size() << " characters\n" << out;
        EXPECT_EQ(out, "") << path.size() << " characters";
        EXPECT_EQ(MP3_AliasNumber(), 0) << "stopped and closed";
    }
    std::filesystem::remove_all(root);
    testing::internal::CaptureStdout();
    SoundLibrary_Quit();
    testing::internal::GetCapturedStdout();
}

// The end of a game (a restart, the last frame) leaves nothing of the older layer playing, as it leaves no
// voice of the engine: a looping effect and the music stop.
TEST(AudioLegacy, TheEndOfAGameStopsItsEffectsAndMusic)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    CSound* sound = Sound_Data(0);
    const int32_t id = sound->GetSoundId();
    Sound_Play(sound->m_pFileName, id, true);
    ASSERT_TRUE(Sound_IsPlaying(sound->m_pFileName, id));
    const std::string mp3 = MakeMp3("restart", 44100);
    if (!mp3.empty()) Sound_Play(mp3.c_str(), -1, true);
    Run_EndGame();
    EXPECT_FALSE(Sound_IsPlaying(sound->m_pFileName, id));
    if (!mp3.empty())
    {
        EXPECT_EQ(MP3_AliasNumber(), 0) << "the music is stopped and closed";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Sound_IsPlaying(mp3.c_str(), -1));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no music is current to ask the player about";
    }
    testing::internal::CaptureStdout();
    SoundLibrary_Quit();
    testing::internal::GetCapturedStdout();
}

// sound_replace whose kind converts through a valueOf that deletes the sound does nothing once the conversion
// has run: the deleted sound stays deleted.
TEST(AudioLegacy, ASoundDeletedByAReplaceArgumentStaysDeleted)
{
    int32_t id = -1;
    if (!Code_Function_Find("sound_replace", &id)) Function_Resource_Init();
    ASSERT_TRUE(Code_Function_Find("sound_replace", &id));
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    Fixture::ValueOfObject doom([] { Sound_Delete(0); }, 0);
    std::vector<RValue> args(4);
    for (RValue& arg : args)
    {
        arg.kind = VALUE_REAL;
        arg.flags = 0;
        arg.val = 0;
    }
    RValue_SetUndefined(&args[1]);
    ZVSetString(&args[1], "snd_other.wav");
    args[2] = doom;
    RValue result;
    RValue_SetUndefined(&result);
    g_pFunctions[id].m_pFunction(&result, nullptr, nullptr, 4, args.data());
    EXPECT_EQ(result.val, 0.0);
    EXPECT_EQ(Sound_Data(0), nullptr);
    EXPECT_STREQ(Sound_GetName(0), "<undefined>");
    RValue_Free(&args[1]);
}

// The game's variables reach a built-in as bare copies: a file name whose variable a conversion frees is the
// name sound_add and sound_replace were given.
TEST(AudioLegacy, AFileNameThatAConversionFreesIsTheNameGiven)
{
    int32_t id = -1;
    if (!Code_Function_Find("sound_add", &id)) Function_Resource_Init();
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    Fixture::HeldText held;
    Fixture::ValueOfObject freeing([&] { held.Free(); }, 0);
    RValue preload;
    preload.kind = VALUE_REAL;
    preload.flags = 0;
    preload.val = 0;
    testing::internal::CaptureStdout();
    CallReal("sound_add", {held.Hold("no_such_sound.wav"), freeing, preload});
    Fixture::ValueOfObject::SetAnswer(0);
    CallReal("sound_replace", {freeing, held.Hold("snd_missing.wav"), preload, preload});
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(Sound_GetName(1), "no_such_sound.wav") << "the slot a failed load leaves is named after the file";
}

// An OpenAL error left pending when the game ends (by its last call, or a decoder thread's) does not keep the
// device open: the context goes, and the next game of the process opens a device of its own without reporting
// that none could be opened, where freealut refused to close anything and stayed set up.
TEST(AudioLegacy, AnErrorLeftPendingAtTheEndStillClosesTheDevice)
{
    GameSpec spec;
    spec.sounds = {Sound("snd_a", 101, 0)};
    spec.audio = {Wav(1, 22050, 100)};
    {
        CAudioGame game(spec);
        ASSERT_TRUE(game.loaded) << game.log;
        ASSERT_NE(alcGetCurrentContext(), nullptr);
        alSourcei(0, AL_BUFFER, 0);
    }
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the device is closed with its context";
    testing::internal::CaptureStderr();
    CAudioGame next(spec);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(next.loaded) << next.log;
    EXPECT_EQ(err.find("No sound device could be opened"), std::string::npos) << err;
}

// Whether an older sound plays moves with the device: sound_isplaying and action_if_sound read it through the
// recording, as audio_is_playing does, so a played-back run takes the recorded answers, where it read the sound of
// the machine it ran on.
TEST(AudioLegacy, WhetherASoundPlaysIsTheRecordedAnswerWhenPlayedBack)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    int32_t id = -1;
    if (!Code_Function_Find("action_sound", &id)) Function_Action_Init();
    if (!Code_Function_Find("sound_isplaying", &id)) Audio_InitFunctions();
    RValue sound;
    sound.kind = VALUE_REAL;
    sound.flags = 0;
    sound.val = 0;
    CallReal("action_sound", {sound, sound});
    const std::string recording = testing::TempDir() + "skarnhold_isplaying_" + std::to_string(getpid()) + ".rec";
    Replay_Open(recording.c_str(), false);
    Replay_BeginFrame();
    EXPECT_EQ(CallReal("sound_isplaying", {sound}), 1.0);
    EXPECT_EQ(CallReal("action_if_sound", {sound}), 1.0);
    Replay_Close();

    CallReal("action_end_sound", {sound});
    Replay_Open(recording.c_str(), true);
    Replay_BeginFrame();
    EXPECT_EQ(CallReal("sound_isplaying", {sound}), 1.0) << "the recorded answer";
    EXPECT_EQ(CallReal("action_if_sound", {sound}), 1.0) << "the recorded answer";
    Replay_Close();
    std::filesystem::remove(recording + ".sync");
    EXPECT_EQ(CallReal("sound_isplaying", {sound}), 0.0) << "a run without a recording reads the device";
}

// Whether an older sound plays is an answer of the mixer, as audio_is_playing is: a recorded run keeps it, and
// its playback reads the recorded answer of sound_isplaying and action_if_sound, in either layer, where it asked
// the device again and a sound that ended sooner or later than in the recorded run changed what the game did.
TEST(AudioLegacy, APlayedBackRunReadsWhetherASoundPlaysFromTheRecording)
{
    int32_t id = -1;
    if (!Code_Function_Find("sound_isplaying", &id)) Audio_InitFunctions();
    if (!Code_Function_Find("action_if_sound", &id)) Function_Action_Init();
    auto call = [](const char* name)
    {
        int32_t index = -1;
        RValue result;
        RValue_SetUndefined(&result);
        EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
        RValue sound;
        sound.kind = VALUE_REAL;
        sound.flags = 0;
        sound.val = 0;
        if (index >= 0) g_pFunctions[index].m_pFunction(&result, nullptr, nullptr, 1, &sound);
        return result.val;
    };
    const std::string recording = testing::TempDir() + "skarnhold_legacy_" + std::to_string(getpid()) + ".rec";
    GameSpec engine;
    engine.sounds = {Sound("snd_a", 101, 0)};
    engine.audio = {Wav(1, 22050, 22050)};
    for (const GameSpec& spec : {OlderGame(), engine})
    {
        CAudioGame game(spec);
        ASSERT_TRUE(game.loaded) << game.log;
        const bool older = !spec.engine;
        CSound* sound = Sound_Data(0);
        int32_t voice = -1;
        if (older)
            Sound_Play(sound->m_pFileName, sound->GetSoundId(), true);
        else
            voice = Audio_PlaySimpleSound(0, 1.0f, true);
        Replay_Open(recording.c_str(), false);
        Replay_BeginFrame();
        const double recorded[] = {older ? call("sound_isplaying") : 1.0, call("action_if_sound")};
        Replay_Close();
        if (older)
            Sound_Stop(sound->m_pFileName, sound->GetSoundId());
        else
            Voice_Stop(Audio_FindVoice(voice), true);
        Replay_Open(recording.c_str(), true);
        Replay_BeginFrame();
        const double played[] = {older ? call("sound_isplaying") : 1.0, call("action_if_sound")};
        Replay_Close();
        std::filesystem::remove(recording + ".sync");
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(recorded[i], 1.0) << (older ? "older layer " : "engine ") << i;
            EXPECT_EQ(played[i], 1.0) << (older ? "older layer " : "engine ") << i << ": the recorded answer";
        }
        if (older)
        {
            EXPECT_EQ(call("sound_isplaying"), 0.0) << "a run that is not played back asks the device";
        }
    }
}

// Music that played to its end and was then stopped (its file closed, the numbering kept) is asked about, faded
// and stopped again without a word on the console, as a file that stays open when it ends answers "stopped",
// where each of these sent a command for the closed alias and wrote the player's error line: every tick of a
// music fade wrote "error setting mp3 volume" and every stop "error getting mp3 status".
TEST(AudioMci, MusicThatEndedAndWasStoppedIsQuiet)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    const std::string mp3 = MakeMp3("ended", 2205);
    if (mp3.empty()) GTEST_SKIP() << "the lame encoder is not installed";
    Sound_Play(mp3.c_str(), -1, false);
    ASSERT_EQ(MP3_AliasNumber(), 1);
    for (int i = 0; i < 6000 && MP3_IsActive(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(MP3_IsActive());
    Sound_StopAll();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(MP3_IsPlaying());
    EXPECT_FALSE(MP3_IsActive());
    g_pSoundHardware->SetVolume(nullptr, 0.5f, 100);
    Ticks(4);
    Sound_StopAll();
    Run_EndGame();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    Sound_Play(mp3.c_str(), -1, false);
    EXPECT_EQ(MP3_AliasNumber(), 2) << "the next file takes the next alias";
    EXPECT_TRUE(MP3_IsActive());
    testing::internal::CaptureStdout();
    SoundLibrary_Quit();
    testing::internal::GetCapturedStdout();
}

// A sound file whose chunks claim more bytes than it holds (a file cut short, a planted one) is refused, by the
// older layer with the loader's line, and read no further than its end by either layer, where the library copied
// the claimed bytes from past the end of the file's image: the image lies against a page that cannot be read, so a
// read past it ends the test.
TEST(AudioLegacy, ASoundFileThatClaimsMoreThanItHoldsIsRefusedUnread)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    auto le32 = [](std::vector<uint8_t>& v, size_t at, uint32_t x)
    {
        for (int i = 0; i < 4; ++i)
            v[at + size_t(i)] = uint8_t(x >> (8 * i));
    };
    auto au = [](uint32_t offset, uint32_t length, size_t size)
    {
        std::vector<uint8_t> v(size, 0);
        const uint32_t words[] = {0x2E736E64u, offset, length, 3, 8000, 1};
        for (size_t w = 0; w < 6; ++w)
            for (int i = 0; i < 4; ++i)
                v[w * 4 + size_t(i)] = uint8_t(words[w] >> (8 * (3 - i)));
        return v;
    };
    const std::vector<uint8_t> wav = Wav(1, 22050, 100); // RIFF, WAVE, "fmt " of 16 bytes, then "data" at 36
    std::vector<uint8_t> longData = wav, longChunk = wav, noData(wav.begin(), wav.begin() + 36);
    le32(longData, 40, 200 + 10);
    longChunk.insert(longChunk.begin() + 36, {'L', 'I', 'S', 'T', 0, 0, 0, 0});
    le32(longChunk, 40, 1000);
    const struct
    {
        const char* what;
        std::vector<uint8_t> image;
        bool loads;
    } cases[] = {
        {"whole", wav, true},
        {"data longer than the file", longData, false},
        {"a chunk before the data longer than the file", longChunk, false},
        {"no data chunk", noData, false},
        {"cut inside the header", std::vector<uint8_t>(wav.begin(), wav.begin() + 6), false},
        {"AU whole", au(24, 76, 100), true},
        {"AU data longer than the file", au(24, 100, 100), false},
        {"AU of unknown length shorter than its header says", au(24, 0xFFFFFFFFu, 30), false},
    };
    const long page = sysconf(_SC_PAGESIZE);
    for (const auto& c : cases)
    {
        ASSERT_LE(c.image.size(), size_t(page)) << c.what;
        auto* pages = static_cast<uint8_t*>(
            mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(pages, MAP_FAILED);
        ASSERT_EQ(mprotect(pages + page, size_t(page), PROT_NONE), 0);
        uint8_t* image = pages + page - c.image.size();
        std::memcpy(image, c.image.data(), c.image.size());
        testing::internal::CaptureStdout();
        HardwareSound* sound = g_pSoundHardware->Load(image, uint32_t(c.image.size()));
        const std::string out = testing::internal::GetCapturedStdout();
        CAudioSound asset;
        asset.m_pData = image;
        asset.m_DataLength = uint32_t(c.image.size());
        Audio_PrepareSound(&asset, 0);
        EXPECT_EQ(asset.m_ALBuffer != 0 && asset.m_ALBuffer != AUDIO_NO_BUFFER, c.loads) << c.what;
        asset.DeleteBuffer();
        munmap(pages, size_t(2 * page));
        EXPECT_EQ(sound != nullptr, c.loads) << c.what << "\n" << out;
        if (!c.loads)
        {
            EXPECT_NE(out.find("ALUT error on load"), std::string::npos) << c.what << "\n" << out;
        }
        CSoundHardware::Release(sound);
    }
}

// An OpenAL error left pending by an earlier call of the game (a play on a source that could not be made) fails
// neither an effect loaded at its first use nor the music opened after it: both play, and the error is still
// reported, where freealut made no buffer while an error was pending and the sound stayed silent for the whole run,
// and the media player took the error for its own and refused the file.
TEST(AudioLegacy, AnErrorLeftPendingFailsNoSoundLoadedAfterIt)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    CSound* sound = Sound_Data(0);
    ASSERT_EQ(sound->m_PlaybackId, -1) << "the fixture's sound is not preloaded";
    alSourcei(0, AL_BUFFER, 0);
    testing::internal::CaptureStdout();
    const int32_t id = sound->GetSoundId();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_GE(id, 0);
    EXPECT_NE(g_SoundSlots[size_t(id)].hardware, nullptr) << out;
    EXPECT_NE(out.find("OpenAL error: "), std::string::npos) << "the pending error is reported\n" << out;
    Sound_Play(sound->m_pFileName, id, false);
    EXPECT_TRUE(Sound_IsPlaying(sound->m_pFileName, id));
    Sound_Stop(sound->m_pFileName, id);

    const std::string mp3 = MakeMp3("pending", 44100);
    if (mp3.empty()) GTEST_SKIP() << "the lame encoder is not installed";
    alSourcei(0, AL_BUFFER, 0);
    testing::internal::CaptureStdout();
    Sound_Play(mp3.c_str(), -1, true);
    const bool playing = Sound_IsPlaying(mp3.c_str(), -1);
    Sound_Stop(mp3.c_str(), -1);
    const std::string music = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(playing) << music;
    EXPECT_EQ(music, "");
    EXPECT_NE(alGetError(), AL_NO_ERROR) << "the error stays for the check that reports it";
    testing::internal::CaptureStdout();
    SoundLibrary_Quit();
    testing::internal::GetCapturedStdout();
}

// With no sound context there is nothing to ask for an error: the frame's checks stay quiet, where each asked
// the library, which answers every call without a context with an error, and three lines went to the log a frame.
TEST(AudioLegacy, TheChecksOfAFrameWithoutAContextLogNothing)
{
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    alcMakeContextCurrent(nullptr);
    testing::internal::CaptureStdout();
    Audio_CheckError("a frame without a context");
    const std::string out = testing::internal::GetCapturedStdout();
    alcMakeContextCurrent(context);
    EXPECT_EQ(out, "");
}

// Every sound of a game with many sounds gets its four sources, and the music still gets one of its own: the
// device gave 256 sources, so the 65th sound of the older layer and those after it played nothing, and music
// played after them was refused as a file that holds no audio.
TEST(AudioLegacy, AGameOfManySoundsPlaysEachAndItsMusic)
{
    GameSpec spec;
    spec.engine = false;
    constexpr int32_t kSounds = 200;
    for (int32_t i = 0; i < kSounds; ++i)
    {
        // The older layer reads the group word as the preload flag.
        spec.sounds.push_back(Sound("snd_" + std::to_string(i), 0, i, 1));
        spec.audio.push_back(Wav(1, 22050, 2205));
    }
    CAudioGame game(spec);
    ASSERT_TRUE(game.loaded) << game.log;
    int32_t silent = 0;
    for (int32_t i = 0; i < kSounds; ++i)
    {
        const int32_t id = Sound_Data(i)->m_PlaybackId;
        const HardwareSound* hw = id >= 0 ? g_SoundSlots[size_t(id)].hardware : nullptr;
        bool sources = hw != nullptr;
        for (int32_t s = 0; sources && s < 4; ++s)
            sources = hw->sources[s] != 0 && alIsSource(hw->sources[s]);
        if (!sources) ++silent;
    }
    EXPECT_EQ(silent, 0) << "sounds without their four sources";
    CSound* last = Sound_Data(kSounds - 1);
    Sound_Play(last->m_pFileName, last->m_PlaybackId, false);
    EXPECT_TRUE(Sound_IsPlaying(last->m_pFileName, last->m_PlaybackId));
    const std::string mp3 = MakeMp3("beside-many", 44100);
    if (mp3.empty()) GTEST_SKIP() << "the lame encoder is not installed";
    testing::internal::CaptureStdout();
    Sound_Play(mp3.c_str(), -1, false);
    const bool playing = Sound_IsPlaying(mp3.c_str(), -1);
    Sound_Stop(mp3.c_str(), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(playing) << out;
    EXPECT_EQ(out, "");
    testing::internal::CaptureStdout();
    SoundLibrary_Quit();
    testing::internal::GetCapturedStdout();
}

// The kind sound_add and sound_replace are given is taken by its whole value: a 64-bit integer past 32 bits is none
// of the four kinds, where its low word made the sound music (kind 1) and left its data unloaded.
TEST(AudioLegacy, ASoundKindPast32BitsIsNoneOfTheKinds)
{
    int32_t id = -1;
    if (!Code_Function_Find("sound_add", &id)) Function_Resource_Init();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("skarnhold-sound-kind-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> bytes = Wav(1, 22050, 100);
    std::ofstream(folder / "kind.wav", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Run_SetSaveDirectory((folder.string() + "/").c_str());
    CAudioGame game(OlderGame());
    ASSERT_TRUE(game.loaded) << game.log;
    auto real = [](double v) {
        RValue value;
        value.kind = VALUE_REAL;
        value.flags = 0;
        value.val = v;
        return value;
    };
    RValue past = real(0);
    past.kind = VALUE_INT64;
    past.v64 = (int64_t{1} << 32) + 1;
    RValue file;
    RValue_SetUndefined(&file);
    ZVSetString(&file, "kind.wav");
    testing::internal::CaptureStdout();
    const double added = CallReal("sound_add", {file, past, real(0)});
    const double addedKind = CallReal("sound_get_kind", {real(added)});
    const double replacedByKind0 = CallReal("sound_replace", {real(added), file, real(0), real(0)});
    const double replaced = CallReal("sound_replace", {real(added), file, past, real(0)});
    const double replacedKind = CallReal("sound_get_kind", {real(added)});
    testing::internal::GetCapturedStdout();
    ASSERT_GE(added, 0);
    EXPECT_NE(addedKind, 1.0) << "sound_add";
    EXPECT_EQ(replacedByKind0, 1.0);
    EXPECT_EQ(replaced, 1.0);
    EXPECT_NE(replacedKind, 1.0) << "sound_replace";
    RValue_Free(&file);
    Run_SetSaveDirectory(nullptr);
    std::filesystem::remove_all(folder);
}
