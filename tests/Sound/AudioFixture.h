// Audio fixtures: WAV images made in the test, Ogg files from the system's sound theme, and a game scope
// that loads a container with sounds, opens the device (null back end) and prepares the engine.
#pragma once

#include "tools/ContainerWriter/ContainerWriter.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace AudioFixture
{

// A 16-bit PCM WAV image: frames of a square wave of the given amplitude (period in frames).
std::vector<uint8_t> Wav(int32_t channels, int32_t rate, int32_t frames, int16_t amplitude = 8000,
                         int32_t period = 100);
std::vector<uint8_t> ReadFile(const std::string& path);
// Writes the bytes as a file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// A fresh folder of the temporary folder, named by the prefix, the run's random seed and the test, made the working
// folder (where sounds, streams and audio group files are looked for while no game file is named) to the end of
// the scope; then the working folder is the one before and the folder is removed.
class WorkFolder
{
public:
    explicit WorkFolder(const std::string& prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& Path() const { return m_Folder; }

private:
    std::filesystem::path m_Previous;
    std::filesystem::path m_Folder;
};
// The freedesktop theme's clips: mono 48 kHz (1.5 s) and stereo 44.1 kHz (0.14 s); empty when missing.
std::string MonoOgaPath();
std::string StereoOgaPath();

struct GameSpec
{
    bool engine = true;
    std::vector<std::optional<Pack::Sound>> sounds;
    std::vector<std::optional<std::vector<uint8_t>>> audio;
    std::optional<std::vector<std::string>> groups;
};

Pack::Sound Sound(const std::string& name, uint32_t kind, int32_t audioIndex, int32_t group = 0,
                  float volume = 1.0f);

// A game of the older sound layer alone with one sound (kind 0 an effect, 1 music) of a mono 22,050 Hz tone.
GameSpec OlderGame(const std::string& name = "snd_effect", uint32_t kind = 0, int32_t frames = 22050);

// Loads the container, opens the device and prepares both layers; closes and empties them at the end.
class CAudioGame
{
public:
    // loopback: output goes to an in-memory device rendered with Render, in place of the null back end.
    explicit CAudioGame(const GameSpec& spec, bool noAudio = false, bool loopback = false);
    ~CAudioGame();
    CAudioGame(const CAudioGame&) = delete;
    CAudioGame& operator=(const CAudioGame&) = delete;

    bool loaded = false;
    bool loopback = false;
    std::string log;

private:
    struct Impl;
    Impl* m_pImpl;
};

// Renders frames of 16-bit stereo at 44100 Hz from the loopback device.
std::vector<int16_t> Render(int32_t frames);
// The largest magnitude and the count of sign changes of one channel of rendered frames.
int32_t Peak(const std::vector<int16_t>& frames, int32_t channel = 0);
int32_t ZeroCrossings(const std::vector<int16_t>& frames, int32_t channel = 0);

// What the engine posted to the asynchronous event queue, oldest first; Events() empties it.
struct PostedEvent
{
    int32_t event;
    int32_t buffer;
    std::map<std::string, std::string> values; // reals as "%g", texts as they are
};
std::vector<PostedEvent> Events();
// A map's entries in the same form; empty for no map.
std::map<std::string, std::string> MapValues(int32_t map);

// A group file "audiogroup<n>.dat": FORM, AUDO and its entries, offsets from the file's start.
std::vector<uint8_t> GroupFile(const std::vector<std::optional<std::vector<uint8_t>>>& entries);

// Each line found in the log after the one before it; a missing or misplaced line fails the test.
void ExpectInOrder(const std::string& log, std::initializer_list<const char*> lines);

// Runs the engine's frame work n times.
void Ticks(int32_t n);
// The OpenAL state of the source a voice id plays on (AL_INITIAL ... AL_STOPPED), or 0 for no voice.
int32_t SourceState(int32_t voiceId);
float SourceGain(int32_t voiceId);

} // namespace AudioFixture
