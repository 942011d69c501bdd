/*
 * Builds small game containers in memory, loads them and starts a sound layer over them, so tests
 * can inspect sounds, rendered samples and posted results. A GameSpec becomes chunks, the chunks a
 * loaded container, and CAudioGame keeps that container until both sound layers have shut down.
 * The readers below it work on process-wide state such as the voice list and the request list, so
 * they need a live CAudioGame to say anything useful. The sample data is generated here, apart
 * from two system Ogg files that may be absent.
 */
#include "AudioFixture.h"

#include "../fixtures/ContainerFixtures.h"
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Support/DS_Map.h"
#include "Host/OpenAL/OpenAL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "Files/IO/AsyncRequest.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>


namespace AudioFixture
{

namespace
{
// Low byte first, whatever the host order: 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
} // namespace

// Makes a 16-bit PCM square wave, with the same sample on every channel. The period is counted in
// frames and must not be zero, as it is a divisor.
std::vector<uint8_t> Wav(int32_t channels, int32_t rate, int32_t frames, int16_t amplitude, int32_t period)
{
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(frames * channels * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. 100 mono frames give 200 data bytes and a length of 236.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, uint16_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * 2));
    Put16(out, uint16_t(channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    // Halving rounds down, so an odd period has a longer negative part: period 5 gives 2 high
    // frames, then 3 low.
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            Put16(out, uint16_t(int16_t((f % period) < period / 2 ? amplitude : -amplitude)));
    return out;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The folder is named after the running test, so this can only be constructed inside one. The
// previous directory is noted before the switch so that the destructor can return to it.
WorkFolder::WorkFolder(const std::string& prefix)
    : m_Previous(std::filesystem::current_path()),
      m_Folder(std::filesystem::temp_directory_path() /
               (prefix + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name()))
{
    std::filesystem::create_directories(m_Folder);
    std::filesystem::current_path(m_Folder);
}

WorkFolder::~WorkFolder()
{
    // Step out first: otherwise the process would be left in a deleted directory, and some
    // platforms refuse to delete the current one.
    std::filesystem::current_path(m_Previous);
    std::filesystem::remove_all(m_Folder);
}

// An empty result means the file is not installed, which lets a test skip itself.
std::string MonoOgaPath()
{
    const std::string path = "/usr/share/sounds/freedesktop/stereo/audio-channel-front-left.oga";
    return std::ifstream(path).good() ? path : "";
}

std::string StereoOgaPath()
{
    const std::string path = "/usr/share/sounds/freedesktop/stereo/bell.oga";
    return std::ifstream(path).good() ? path : "";
}

Pack::Sound Sound(const std::string& name, uint32_t kind, int32_t audioIndex, int32_t group, float volume)
{
    Pack::Sound s;
    s.name = name;
    s.kind = kind;
    // Only kind 101 gets .wav; every other kind, 0 included, is named .ogg.
    s.fileName = name + (kind == 101 ? ".wav" : ".ogg");
    s.fileType = kind == 101 ? ".wav" : ".ogg";
    s.audioIndex = audioIndex;
    s.group = group;
    s.volume = volume;
    return s;
}

GameSpec OlderGame(const std::string& name, uint32_t kind, int32_t frames)
{
    GameSpec spec;
    spec.engine = false;
    spec.sounds = {Sound(name, kind, 0)};
    spec.audio = {Wav(1, 22050, frames)};
    return spec;
}

struct CAudioGame::Impl
{
    std::unique_ptr<Fixture::CLoadedContainer> container;
};

CAudioGame::CAudioGame(const GameSpec& spec, bool noAudio, bool useLoopback) : m_pImpl(new Impl())
{
    Pack::CContainerWriter w;
    w.Add(Fixture::MinimalHeader());
    Pack::Options options;
    options.audioEngine = spec.engine;
    w.Add(options);
    if (!spec.sounds.empty()) w.AddSounds(spec.sounds);
    // Unset groups leave the chunk out, while an empty list still writes one with no entries.
    if (spec.groups) w.AddAudioGroups(*spec.groups);
    if (!spec.audio.empty()) w.AddAudio(spec.audio);
    w.AddRaw("CODE", {});
    w.AddVariables({});
    w.AddFunctions({});
    w.AddRaw("DAFL", {});
    // Set ahead of the load, so that loading and device start both run under the same setting.
    g_NoAudio = noAudio;
    m_pImpl->container = std::make_unique<Fixture::CLoadedContainer>(w.Finish());
    loaded = m_pImpl->container->fullPass;
    // GoogleTest allows one stdout capture at a time, so this one ends before the constructor
    // returns and tests can begin their own.
    testing::internal::CaptureStdout();
    if (useLoopback)
    {
        loopback = HostAudio_OpenLoopback(44100);
        Audio_Init(nullptr);
    }
    else
    {
        Sound_CreateHardware();
        Sound_Prepare();
    }
    Audio_Prepare();
    log = m_pImpl->container->log + testing::internal::GetCapturedStdout();
}

CAudioGame::~CAudioGame()
{
    // Shutdown output is captured and dropped to keep it out of the test's report.
    testing::internal::CaptureStdout();
    if (loopback)
    {
        Audio_Shutdown();
        HostAudio_CloseLoopback();
    }
    else
        Sound_Quit();
    Sound_Shutdown();
    testing::internal::GetCapturedStdout();
    m_pImpl->container.reset();
    // The flag is global; left set, it would carry over into the next test's game.
    g_NoAudio = false;
    delete m_pImpl;
}

// Returns interleaved stereo, two values per frame: 441 frames give 882 values, 10 ms at the
// loopback's 44100 Hz.
std::vector<int16_t> Render(int32_t frames)
{
    std::vector<int16_t> out(size_t(frames) * 2, 0);
    HostAudio_Render(out.data(), frames);
    return out;
}

int32_t Peak(const std::vector<int16_t>& frames, int32_t channel)
{
    int32_t peak = 0;
    // Widened before abs, so -32768 gives 32768 instead of overflowing 16 bits.
    for (size_t i = size_t(channel); i < frames.size(); i += 2)
        peak = std::max(peak, std::abs(int32_t(frames[i])));
    return peak;
}

int32_t ZeroCrossings(const std::vector<int16_t>& frames, int32_t channel)
{
    int32_t crossings = 0;
    int32_t last = 0;
    for (size_t i = size_t(channel); i < frames.size(); i += 2)
    {
        // Samples within 100 of zero count as no sign and leave the last one standing: 150, 40,
        // -150 is one crossing, and 150, 40, 150 is none.
        const int32_t sign = frames[i] > 100 ? 1 : frames[i] < -100 ? -1 : 0;
        if (sign != 0 && last != 0 && sign != last) ++crossings;
        if (sign != 0) last = sign;
    }
    return crossings;
}

// Flattens a map to text, with numbers in %g form, so 1.0 reads "1". Keys that are not strings
// share the name "?", where the last one wins. An unknown map gives an empty result.
std::map<std::string, std::string> MapValues(int32_t map)
{
    std::map<std::string, std::string> values;
    CDS_Map* m = DsMap_FromIndex(map);
    if (m == nullptr) return values;
    for (DsMapEntry* e = m->FindFirst(); e != nullptr; e = m->FindNext(&e->m_Key))
    {
        const std::string key = e->m_Key.Kind() == VALUE_STRING ? e->m_Key.pRefString->m_pText : "?";
        char text[64];
        if (e->m_Value.Kind() == VALUE_STRING)
            values[key] = e->m_Value.pRefString->m_pText != nullptr ? e->m_Value.pRefString->m_pText : "";
        else
        {
            std::snprintf(text, sizeof text, "%g", e->m_Value.val);
            values[key] = text;
        }
    }
    return values;
}

std::vector<PostedEvent> Events()
{
    // Posted results wait on the request list in the order they were posted; each is finished here as the
    // frame's asynchronous stage would finish it.
    std::vector<PostedEvent> events;
    // Takes the head each time, and removing it ends the loop. The list is left empty, so a second
    // call returns only what was posted since.
    while (HTTP_REQ_CONTEXT* request = g_pHttpRequests)
    {
        const auto* data = static_cast<const AsyncMapEventData*>(request->m_pContext);
        const int32_t buffer = data != nullptr ? data->buffer : -1;
        int32_t map = -1;
        const int32_t event = request->m_pResult != nullptr ? request->m_pResult(request, request->m_pContext, &map) : 0;
        events.push_back({event, buffer, MapValues(map)});
        // The values were copied out as text above, so the map can go; -1 means the callback made
        // none.
        if (map >= 0) DsMap_Destroy(map);
        HttpRequest_Remove(request);
    }
    return events;
}

std::vector<uint8_t> GroupFile(const std::vector<std::optional<std::vector<uint8_t>>>& entries)
{
    std::vector<uint8_t> body;
    Put32(body, uint32_t(entries.size()));
    const size_t table = body.size();
    body.resize(body.size() + 4 * entries.size(), 0);
    // Missing entries keep the table's offset 0.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        if (!entries[i]) continue;
        while (body.size() % 4 != 0)
            body.push_back(0);
        // Offsets count from the start of the file, hence 16 for the two 8-byte chunk headers.
        // With two entries the body starts at 12 bytes, so the first offset is 28; if that entry
        // has 5 bytes, the body grows to 21, is padded to 24, and the second offset is 40.
        const uint32_t offset = uint32_t(16 + body.size());
        // Written through an index, since appending entries may move the body's storage.
        std::memcpy(body.data() + table + 4 * i, &offset, 4);
        Put32(body, uint32_t(entries[i]->size()));
        body.insert(body.end(), entries[i]->begin(), entries[i]->end());
    }
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M'};
    Put32(file, uint32_t(8 + body.size()));
    file.insert(file.end(), {'A', 'U', 'D', 'O'});
    Put32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void Ticks(int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        Sound_Tick();
}

// Returns 0 when no voice has the id, which is distinct from every OpenAL source state.
int32_t SourceState(int32_t voiceId)
{
    for (CAudioVoice* voice : g_Audio.voices)
    {
        if (voice->m_VoiceId != voiceId) continue;
        ALint state = 0;
        alGetSourcei(Voice_Source(voice), AL_SOURCE_STATE, &state);
        return state;
    }
    return 0;
}

// Returns -1 when no voice has the id; a real gain is never negative.
float SourceGain(int32_t voiceId)
{
    for (CAudioVoice* voice : g_Audio.voices)
    {
        if (voice->m_VoiceId != voiceId) continue;
        ALfloat gain = -1;
        alGetSourcef(Voice_Source(voice), AL_GAIN, &gain);
        return gain;
    }
    return -1;
}

// A failed assertion leaves only this function, and the calling test runs on.
void ExpectInOrder(const std::string& log, std::initializer_list<const char*> lines)
{
    size_t at = 0;
    for (const char* line : lines)
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
        // Searching resumes one character past the match, so a line listed twice must occur twice.
        at = found + 1;
    }
}

} // namespace AudioFixture
