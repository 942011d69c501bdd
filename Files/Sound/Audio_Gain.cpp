// Gain and pitch of sounds and voices with their timed fades, lengths, and track positions.
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float PITCH_MIN = 0.0039f;
constexpr float PITCH_MAX = 256.0f;

int32_t FadeSteps(int32_t milliseconds)
{
    const int32_t steps = milliseconds / Audio_FrameMilliseconds();
    return steps < 1 ? 1 : steps;
}

// A fade's steps are clamped to 0 ... 1, so it starts from a gain inside that range: from a gain set above 1
// at once it would reach 1 on its first step and overshoot its target by the rest, and from an infinite one
// it would step to no number at all.
template <typename T> void StartFade(T& gain, float& step, int32_t& stepsLeft, float target, int32_t milliseconds)
{
    const int32_t steps = milliseconds < 0 ? 1 : FadeSteps(milliseconds);
    const float start = std::clamp(float(gain), 0.0f, 1.0f);
    gain = start;
    step = (target - start) / float(steps);
    stepsLeft = steps;
}

CAudioSound* VoiceSound(const CAudioVoice* voice)
{
    return voice != nullptr ? Audio_GetSound(voice->m_SoundId) : nullptr;
}

void ApplySoundGain(int32_t soundId)
{
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_SoundId == soundId) Voice_ApplyGain(voice);
}
} // namespace

float Voice_SourceGain(const CAudioVoice* voice)
{
    const CAudioSound* sound = g_NoAudio ? nullptr : VoiceSound(voice);
    float gain = voice->m_Gain * (sound != nullptr ? sound->m_Gain.load(std::memory_order_relaxed) : 1.0f);
    if (voice->m_pEmitter != nullptr) gain *= voice->m_pEmitter->m_Gain;
    // Only a gain beyond the float range times a silent one is no number: that is silence.
    return std::isnan(gain) ? 0.0f : gain;
}

void Voice_ApplyGain(CAudioVoice* voice)
{
    ZV_ASSERT(voice != nullptr, "a gain is applied to a voice of the pool or one whose gain was just set");
    if (!voice->m_Active || voice->m_Stopping != 0) return;
    const uint32_t source = Voice_Source(voice);
    if (source == 0) return;
    alSourcef(source, AL_GAIN, Voice_SourceGain(voice));
}

void Voice_SetGain(CAudioVoice* voice, float gain, int32_t milliseconds)
{
    if (voice == nullptr) return;
    if (milliseconds == 0)
    {
        if (gain == voice->m_Gain && voice->m_GainSteps == 0) return;
        voice->m_Gain = gain;
        voice->m_GainSteps = 0;
        Voice_ApplyGain(voice);
        return;
    }
    StartFade(voice->m_Gain, voice->m_GainStep, voice->m_GainSteps, gain, milliseconds);
}

void Audio_SetGain(int32_t id, float gain, int32_t milliseconds)
{
    if (!Audio_Running()) return;
    // OpenAL refuses a source gain below 0 or not a number and keeps the one it had, so such a gain would
    // leave the sound as loud as before: it means silence, as for the master gain. One beyond the float range is
    // the largest float, so that a fade from it steps by numbers.
    gain = gain >= 0.0f ? std::min(gain, FLT_MAX) : 0.0f;
    if (id >= AUDIO_VOICE_BASE)
    {
        Voice_SetGain(Audio_FindVoice(id), gain, milliseconds);
        return;
    }
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return;
    if (milliseconds == 0)
    {
        if (gain == sound->m_Gain && sound->m_GainSteps == 0) return;
        sound->m_Gain = gain;
        sound->m_GainSteps = 0;
        ApplySoundGain(id);
        return;
    }
    StartFade(sound->m_Gain, sound->m_GainStep, sound->m_GainSteps, gain, milliseconds);
}

void Audio_StepSoundFades()
{
    auto step = [](std::vector<CAudioSound*>& table)
    {
        for (CAudioSound* sound : table)
        {
            if (sound == nullptr || sound->m_GainSteps <= 0) continue;
            sound->m_Gain = std::clamp(sound->m_Gain + sound->m_GainStep, 0.0f, 1.0f);
            --sound->m_GainSteps;
        }
    };
    step(g_Audio.assets);
    step(g_Audio.bufferSounds);
    step(g_Audio.queues);
    // A stream's gain takes a timed change as any sound's does; left out, the change never began.
    step(g_Audio.streams);
}

void Audio_StepVoiceFade(CAudioVoice* voice)
{
    if (!voice->m_Active || voice->m_Stopping != 0 || voice->m_GainSteps <= 0) return;
    voice->m_Gain = std::clamp(voice->m_Gain + voice->m_GainStep, 0.0f, 1.0f);
    --voice->m_GainSteps;
}

float Audio_GetGain(int32_t id)
{
    if (!g_Options.audioEngine) return 0.0f;
    if (id >= AUDIO_VOICE_BASE)
    {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->m_Gain : 0.0f;
    }
    CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->m_Gain.load() : 0.0f;
}

void Audio_SetPitch(int32_t id, float pitch)
{
    if (!Audio_Running()) return;
    pitch = std::isnan(pitch) ? PITCH_MIN : std::clamp(pitch, PITCH_MIN, PITCH_MAX);
    if (id >= AUDIO_VOICE_BASE)
    {
        CAudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return;
        voice->m_Pitch = pitch;
        const uint32_t source = Voice_Source(voice);
        if (source != 0) alSourcef(source, AL_PITCH, pitch);
        return;
    }
    if (CAudioSound* sound = Audio_GetSound(id)) sound->m_Pitch = pitch;
    for (CAudioVoice* voice : g_Audio.voices)
    {
        if (voice->m_SoundId != id || !voice->m_Active || voice->m_Stopping != 0) continue;
        const float emitterPitch = voice->m_pEmitter != nullptr ? voice->m_pEmitter->m_Pitch : 1.0f;
        alSourcef(Voice_Source(voice), AL_PITCH, pitch * emitterPitch);
    }
}

float Audio_GetPitch(int32_t id)
{
    if (!g_Options.audioEngine) return 1.0f;
    if (id >= AUDIO_VOICE_BASE)
    {
        CAudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->m_Pitch : 1.0f;
    }
    CAudioSound* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->m_Pitch : 1.0f;
}

float Audio_GetLength(int32_t id)
{
    if (!Audio_Running()) return -1.0f;
    CAudioSound* sound = id >= AUDIO_VOICE_BASE ? VoiceSound(Audio_FindVoice(id)) : Audio_GetSound(id);
    if (sound == nullptr) return -1.0f;
    // A stream made from a file starts at length 0 without having read the file: until its information was
    // read (its sample rate is known then), the 0 is no length of its own.
    const bool unreadStream = sound->m_Streamed && sound->m_SampleRate == 0;
    if (sound->m_Length >= 0.0f && !unreadStream) return sound->m_Length;
    // The group's loader thread writes the record's data, buffer and path until the tick sees it end:
    // until then the length is not known yet, and nothing the loader writes is read.
    const CAudioGroup* group = CAudioGroupTable::Get(sound->m_Group);
    if (group != nullptr && group->m_State == AUDIOGROUP_LOADING) return -1.0f;
    if (sound->IsStreamedOrCompressed())
    {
        COggAudio::ReadSoundInfo(sound);
        return sound->m_Length;
    }
    if (sound->m_ALBuffer == AUDIO_NO_BUFFER || sound->m_ALBuffer == 0) return sound->m_Length;
    alGetError();
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    alGetBufferi(sound->m_ALBuffer, AL_SIZE, &size);
    alGetBufferi(sound->m_ALBuffer, AL_BITS, &bits);
    alGetBufferi(sound->m_ALBuffer, AL_CHANNELS, &channels);
    alGetBufferi(sound->m_ALBuffer, AL_FREQUENCY, &frequency);
    if (alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0) return -1.0f;
    const int32_t frames = size / channels / (bits / 8);
    sound->m_Length = float(double(frames) / double(frequency));
    return sound->m_Length;
}

void Audio_SetTrackPos(int32_t id, float seconds)
{
    if (!Audio_Running()) return;
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    // A real beyond the float range arrives as an infinity: it stands at the largest float, so that a stream's
    // position counted from it, until its thread refuses the seek, is a number.
    seconds = std::min(seconds, FLT_MAX);
    if (id >= AUDIO_VOICE_BASE)
    {
        CAudioVoice* voice = Audio_FindVoice(id);
        CAudioSound* sound = VoiceSound(voice);
        if (voice == nullptr) return;
        if (sound != nullptr && sound->IsStreamedOrCompressed())
        {
            COggAudio::SeekChannel(voice->m_SourceIndex, seconds);
            return;
        }
        if (!Voice_IsPlaying(voice)) return;
        alSourcef(Voice_Source(voice), AL_SEC_OFFSET, seconds);
        Audio_CheckError("Set track position failed");
        return;
    }
    if (Audio_IsQueueId(id))
    {
        RunnerConsole.Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    CAudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return;
    if (seconds < Audio_GetLength(id)) sound->m_StartPosition = seconds;
}

float Audio_GetTrackPos(int32_t id)
{
    if (!Audio_Running()) return 0.0f;
    CAudioVoice* voice = nullptr;
    if (id >= AUDIO_VOICE_BASE)
        voice = Audio_FindVoice(id);
    else if (Audio_IsQueueId(id))
        voice = Audio_FindQueueVoice(id);
    else
    {
        CAudioSound* sound = Audio_GetSound(id);
        return sound != nullptr ? sound->m_StartPosition : 0.0f;
    }
    CAudioSound* sound = VoiceSound(voice);
    if (voice == nullptr || sound == nullptr) return 0.0f;
    const uint32_t source = Voice_Source(voice);
    if (!sound->IsStreamedOrCompressed())
    {
        ALfloat offset = 0.0f;
        alGetSourcef(source, AL_SEC_OFFSET, &offset);
        return offset;
    }
    if (voice->m_Stopped) return 0.0f;
    if (sound->m_SampleRate == 0) COggAudio::ReadSoundInfo(sound);
    ALint sampleOffset = 0;
    alGetSourcei(source, AL_SAMPLE_OFFSET, &sampleOffset);
    Audio_CheckError("Audio_GetTrackPos");
    SOggChannel* channel = COggAudio::FindChannel(voice->m_SourceIndex);
    if (channel == nullptr || sound->m_SampleRate <= 0) return 0.0f;
    const int32_t framesPerBuffer = OGG_HALF_BYTES / (2 * (sound->m_Channels > 0 ? sound->m_Channels : 1));
    // A place asked for and not yet taken by the stream's thread is where the voice stands: the buffers played
    // and the source's offset still count the place before it.
    const double played =
        channel->m_StartPending.load()
            ? 0.0
            : double(int64_t(framesPerBuffer) * channel->m_BuffersPlayed.load() + sampleOffset) / sound->m_SampleRate;
    const double position = played + channel->m_StartPosition.load();
    if (sound->m_Length > 0.0f && position > sound->m_Length)
        return voice->m_Loop ? float(std::fmod(position, double(sound->m_Length))) : sound->m_Length;
    return float(position);
}

void Audio_SetGroupGain(int32_t group, float gain, int32_t milliseconds)
{
    for (size_t i = 0; i < g_Audio.assets.size(); ++i)
        if (g_Audio.assets[i] != nullptr && g_Audio.assets[i]->m_Group == group)
            Audio_SetGain(int32_t(i), gain, milliseconds);
}
