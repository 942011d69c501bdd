// Sounds end to end: the runner with the test link as a real process plays, stops and asks about sounds
// through the built-ins (null back end), loads a group from its file, and logs what it was answered in
// order with the engine's own console lines; "-noaudio" plays nothing and fails nothing.
#include "AudioFixture.h"

#include "../fixtures/CallsGame.h"
#include "../fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace AudioFixture;

namespace
{
std::vector<uint8_t> SoundGame()
{
    Fixture::CallsScene scene;
    scene.options.audioEngine = true;
    scene.assets = [](Pack::CContainerWriter& w)
    {
        w.AddSounds({Sound("snd_loop", 101, 0), Sound("snd_music", 101, 0, 1)});
        w.AddAudioGroups({"audiogroup_default", "audiogroup_music"});
        w.AddAudio({Wav(1, 22050, 22050)});
    };
    return Fixture::CallsGame(scene);
}

const std::vector<std::string> kCalls = {
    "Create 0 audio_play_sound 0 1 1 > voice",
    "Create 0 audio_is_playing $voice",
    "Create 0 audio_play_sound 1 1 0",
    "Create 0 audio_group_load 1",
    "Step 2 audio_is_playing $voice",
    "Step 2 audio_is_playing 0",
    "Step 2 audio_stop_sound $voice",
    "Step 3 audio_is_playing $voice",
    "Step 3 audio_is_playing 0",
    "Step 60 audio_group_is_loaded 1",
    "Step 60 audio_play_sound 1 1 0 > music",
    "Step 60 audio_is_playing $music",
    "Step 61 game_end",
};
} // namespace

TEST(AudioRunProcess, BuiltinsPlayStopAndAnswerInOrderWithTheEngineLines)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    Fixture::RunOptions options;
    // Without -headless both consoles print on standard output, so their lines interleave as they happened.
    options.headless = false;
    options.files = {{"calls.txt", Fixture::CallsFile(kCalls)}, {"audiogroup1.dat", GroupFile({Wav(1, 22050, 2205)})}};
    const Fixture::RunResult run = Fixture::RunProcessOn(SoundGame(), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ExpectInOrder(run.out,
                  {"Audio_Load()\n", "AudioGroup_Load()\n", "Audio_WAVs()\n", "Sound_Prepare() \n",
                   "call 0 audio_play_sound = 400001\n", "call 0 audio_is_playing = 1\n",
                   "call 0 audio_play_sound = -1\n", "Audio group 1 -> Loading...\n", "call 0 audio_group_load = 1\n",
                   "call 2 audio_is_playing = 1\n", "call 2 audio_is_playing = 1\n", "call 3 audio_is_playing = 0\n",
                   "call 3 audio_is_playing = 0\n", "call 60 audio_group_is_loaded = 1\n",
                   "call 60 audio_play_sound = 400002\n", "call 60 audio_is_playing = 1\n"});
    // The group's loader finishes on its own thread, some frames after the request.
    const size_t loaded = run.out.find("Audio group 1 -> Loaded\n");
    EXPECT_GT(loaded, run.out.find("call 0 audio_group_load = 1\n"));
    EXPECT_LT(loaded, run.out.find("call 60 audio_group_is_loaded = 1\n"));
}

TEST(AudioRunProcess, NoAudioPlaysNothingAndFailsNothing)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    Fixture::RunOptions options;
    options.arguments = "-noaudio";
    options.files = {{"calls.txt", Fixture::CallsFile(kCalls)}, {"audiogroup1.dat", GroupFile({Wav(1, 22050, 2205)})}};
    const Fixture::RunResult run = Fixture::RunProcessOn(SoundGame(), options);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> calls = Fixture::CallLines(run.output);
    EXPECT_EQ(calls.size(), kCalls.size()) << run.output;
    EXPECT_EQ(run.output.find("call 0 audio_is_playing = 1"), std::string::npos) << "nothing plays";
    EXPECT_EQ((run.debugLog + run.output).find("OpenAL error"), std::string::npos);
}

// A device set up with fewer sources than the engine's pool of 128 still plays the game's sounds, on as many
// sources as it has; before, the device refused the pool whole and the game ran without a sound.
TEST(AudioRunProcess, ADeviceWithFewerSourcesThanThePoolPlays)
{
    if (!Fixture::TestRunnerBuilt()) GTEST_SKIP() << "skarnhold-testrunner is not built beside the tests";
    Fixture::CProcessSaveArea save;
    Fixture::RunOptions options;
    const std::string conf = "[general]\nsources = 64\n";
    options.files = {{"calls.txt", Fixture::CallsFile({"Create 0 audio_play_sound 0 1 1 > voice",
                                                       "Create 0 audio_is_playing $voice", "Step 2 game_end"})},
                     {"alsoft.conf", std::vector<uint8_t>(conf.begin(), conf.end())}};
    const char* before = std::getenv("ALSOFT_CONF");
    const std::string kept = before != nullptr ? before : "";
    setenv("ALSOFT_CONF", "alsoft.conf", 1);
    const Fixture::RunResult run = Fixture::RunProcessOn(SoundGame(), options);
    if (before != nullptr)
        setenv("ALSOFT_CONF", kept.c_str(), 1);
    else
        unsetenv("ALSOFT_CONF");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.output.find("call 0 audio_is_playing = 1\n"), std::string::npos) << run.output << run.debugLog;
}
