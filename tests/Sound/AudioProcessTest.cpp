// The runner as a real process with sounds in its container (null back end): the loading and preparation
// lines in order, a clean end, and "-noaudio" failing nothing.
#include "AudioFixture.h"

#include "../fixtures/ContainerFixtures.h"
#include "../fixtures/ContainerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace AudioFixture;

namespace
{
std::vector<uint8_t> GameWithSounds()
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    Pack::Options options;
    options.audioEngine = true;
    w.Add(options);
    w.AddSounds({Sound("snd_a", 101, 0), Sound("snd_b", 102, 1, 1)});
    w.AddAudioGroups({"audiogroup_default", "audiogroup_music"});
    w.AddAudio({Wav(1, 22050, 2205), std::nullopt});
    w.AddRaw("DAFL", {});
    // One room whose (empty) creation code ends the headless run as it starts: a game without a room to
    // run is a failed start.
    w.AddCode({Pack::Code{"vtl_RoomCC_rm_only_Create", {}}});
    w.AddRaw("VARI", {});
    w.AddRaw("FUNC", {});
    Pack::Room room;
    room.name = "rm_only";
    room.codeIndex = 0;
    w.AddRooms({room});
    w.AddStrings({});
    return w.Finish();
}
} // namespace

TEST(AudioProcess, SoundsLoadPrepareAndCloseInARealRun)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    const Fixture::RunResult run = Fixture::RunRunnerOn(GameWithSounds());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ExpectInOrder(run.debugLog, {"Audio_Load()\n", "AudioGroup_Load()\n", "Audio_WAVs()\n", "Sound_Prepare() \n"});
}

TEST(AudioProcess, NoAudioPlaysNothingAndFailsNothing)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    const Fixture::RunResult run = Fixture::RunRunnerOn(GameWithSounds(), "-noaudio");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.debugLog.find("OpenAL error"), std::string::npos) << run.debugLog;
    EXPECT_EQ(run.debugLog.find("ALUT Error"), std::string::npos) << run.debugLog;
}

// A machine without a sound device: the run goes on and says so once in its own words, and the sound libraries'
// own lines about the missing device stay off the console.
TEST(AudioProcess, WithoutASoundDeviceTheRunSaysSoOnceAndGoesOn)
{
    if (!Fixture::RunnerBuilt()) GTEST_SKIP() << "skarnhold-runner is not built";
    const char* before = std::getenv("ALSOFT_DRIVERS");
    const std::string kept = before != nullptr ? before : "";
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    const Fixture::RunResult run = Fixture::RunRunnerOn(GameWithSounds());
    if (before != nullptr)
        setenv("ALSOFT_DRIVERS", kept.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string line = "No sound device could be opened: the game runs without sound.\n";
    const size_t at = run.err.find(line);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << "said once";
    EXPECT_EQ(run.err.find("AL lib"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
}
