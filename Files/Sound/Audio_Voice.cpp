// Voices on the pool of OpenAL sources: choosing, starting, stopping and releasing them, the three play
// operations, and the engine's start and end.
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Assert.h"
#include "Platform/Console.h"
#include "Platform/Thread.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace
{
ALint SourceState(uint32_t source)
{
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// The group test of the play operations; logs and answers false when the sound's group is not loaded.
bool GroupReady(int32_t soundId, const CAudioSound* sound)
{
    if (CAudioGroupTable::IsLoaded(sound->m_Group)) return true;
    RunnerConsole.Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->m_Group);
    return false;
}

void DeleteSources()
{
    for (uint32_t& source : g_Audio.sources)
    {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
    }
    if (!g_Audio.sources.empty()) alDeleteSources(ALsizei(g_Audio.sources.size()), g_Audio.sources.data());
    g_Audio.sources.clear();
}

void DeleteVoices()
{
    for (CAudioVoice* voice : g_Audio.voices)
        delete voice;
    g_Audio.voices.clear();
}

template <typename T> void EmptyTable(std::vector<T*>& table)
{
    for (T* item : table)
        delete item;
    table.clear();
}

// Stops every voice, then frees the sources and the voice pool; emitters and queues forget the voices.
void ReleaseVoicesAndSources()
{
    for (CAudioVoice* voice : g_Audio.voices)
        Voice_Stop(voice, true);
    COggAudio::Shutdown();
    for (CAudioEmitter* emitter : g_AudioEmitters)
        if (emitter != nullptr) emitter->m_Voices.clear();
    for (CAudioSound* queue : g_Audio.queues)
        if (queue != nullptr) queue->m_pQueueVoice = nullptr;
    DeleteSources();
    DeleteVoices();
}
} // namespace

uint32_t Voice_Source(const CAudioVoice* voice)
{
    if (voice == nullptr || voice->m_SourceIndex < 0 || voice->m_SourceIndex >= int32_t(g_Audio.sources.size()))
        return 0;
    return g_Audio.sources[size_t(voice->m_SourceIndex)];
}

void Audio_CreateSources(int32_t count)
{
    // Without a device (none could be opened) no source can be made and none says how many it could give: the
    // pool is empty, and a count from game code takes no room for names the device never gives.
    if (alcGetCurrentContext() == nullptr) count = 0;
    g_Audio.sourceCount = count;
    g_Audio.voiceLimit = count - 1;
    g_Audio.sources.assign(size_t(count), 0);
    alGetError();
    alGenSources(count, g_Audio.sources.data());
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        RunnerConsole.Output("Error creating audio sources %d\n", error);
        // The device refuses the whole request when it has fewer sources left (it was set up with fewer, or
        // others hold them): the pool is made of as many as it gives, each a real source.
        g_Audio.sources.clear();
        while (int32_t(g_Audio.sources.size()) < count)
        {
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) break;
            g_Audio.sources.push_back(source);
        }
        count = int32_t(g_Audio.sources.size());
        g_Audio.sourceCount = count;
    }
    COggAudio::CreateStreamThreads(OGG_STREAM_THREADS, count);
    g_Audio.voiceLimit = count;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_Init(CSoundHardware*)
{
    if (g_NoAudio)
    {
        g_Audio.initialised = false;
        return;
    }
    if (!g_Options.audioEngine) return;
    // Started again without a shut-down: the sources and voices of the first start go before new ones are made.
    if (g_Audio.initialised) ReleaseVoicesAndSources();
    g_Audio.initialised = true;
    g_Audio.nextVoiceId = AUDIO_VOICE_BASE + 1;
    Audio_CreateListener();
    Audio_CreateSources(128);
    alDistanceModel(AL_INVERSE_DISTANCE);
    alListener3f(AL_POSITION, 0, 0, 0);
    const ALfloat orientation[6] = {0, 0, 1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    Audio_CheckError("Audio_Init");
}

namespace
{
// The sources the device can give at once, or 0 when it does not say.
int32_t DeviceSourceLimit()
{
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
    if (device == nullptr) return 0;
    ALCint mono = 0, stereo = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    alcGetError(device);
    const int64_t total = int64_t(mono > 0 ? mono : 0) + (stereo > 0 ? stereo : 0);
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}
} // namespace

void Audio_SetChannelCount(int32_t count)
{
    if (!Audio_Running()) return;
    if (count < 2) count = 2;
    // A pool is made of real sources: a count beyond the device's is held at what it gives.
    const int32_t most = DeviceSourceLimit();
    if (most >= 2 && count > most) count = most;
    if (count == g_Audio.sourceCount) return;
    RunnerConsole.Output("Audio setting channel count to %d\n", count);
    ReleaseVoicesAndSources();
    Audio_CreateSources(count);
}

void Audio_Shutdown()
{
    if (g_Options.audioEngine && g_Audio.initialised)
    {
        for (CAudioVoice* voice : g_Audio.voices)
            Voice_Stop(voice, true);
        COggAudio::Shutdown();
        CAudioGroupTable::Destroy();
        for (CAudioEmitter* emitter : g_AudioEmitters)
            if (emitter != nullptr) emitter->m_Voices.clear();
        DeleteSources();
        Audio_FreeRecorders();
    }
    EmptyTable(g_Audio.assets);
    DeleteVoices();
    for (char* name : g_Audio.names)
        std::free(name);
    g_Audio.names.clear();
    Audio_FreeRuntimeSounds();
    Audio_FreeEmitters();
    g_Audio.sourceCount = 0;
    g_Audio.voiceLimit = 0;
    g_Audio.initialised = false;
}

void Audio_StopThreads()
{
    COggAudio::Shutdown();
    // A group's loader prepares the sounds of the asset table, which the exit frees.
    for (int32_t g = 0; g < CAudioGroupTable::Count(); ++g)
        if (CAudioGroup* group = CAudioGroupTable::Get(g); group != nullptr && group->m_pLoader != nullptr)
            group->m_pLoader->Wait();
}

void Voice_Release(CAudioVoice* voice)
{
    ZV_ASSERT(voice != nullptr, "a voice is released from the pool, which holds no empty places");
    voice->m_Active = false;
    voice->m_Stopping = 0;
    voice->m_Stopped = false;
    if (voice->m_pEmitter != nullptr) voice->m_pEmitter->RemoveVoice(voice);
    voice->m_pEmitter = nullptr;
    const uint32_t source = Voice_Source(voice);
    if (source == 0) return;
    Voice_DrainQueue(voice, voice->m_SoundId, true);
    alSourcei(source, AL_BUFFER, 0);
}

namespace
{
// The next voice id. Ids run from the first above the base up to the largest integer and then start there again,
// passing over an id still held by another voice that plays, so that a new id never names a live voice.
int32_t NextVoiceId(const CAudioVoice* taking)
{
    for (;;)
    {
        const int32_t id = g_Audio.nextVoiceId;
        g_Audio.nextVoiceId = id == INT32_MAX ? AUDIO_VOICE_BASE + 1 : id + 1;
        const bool held = std::any_of(g_Audio.voices.begin(), g_Audio.voices.end(), [&](const CAudioVoice* v)
                                      { return v != taking && v->m_Active && v->m_VoiceId == id; });
        if (!held) return id;
    }
}
} // namespace

void Voice_Begin(CAudioVoice* voice, int32_t soundId, bool loop, float priority)
{
    voice->m_VoiceId = NextVoiceId(voice);
    voice->m_SoundId = soundId;
    voice->m_Loop = loop;
    voice->m_Priority = priority;
    voice->m_Gain = 1.0f;
    voice->m_GainSteps = 0;
    voice->m_GainStep = 0.0f;
    // A streamed voice taken while gently stopping stays active until its stream thread takes the stop: the
    // countdown of that stop belongs to the sound it had, and would hide the new one and cut it at the next tick.
    voice->m_Stopping = 0;
    // The pitch a voice id was given belongs to that id alone: the record's next voice starts at 1.
    voice->m_Pitch = 1.0f;
}

CAudioVoice* Voice_Allocate(int32_t soundId, float priority)
{
    if (g_NoAudio) return nullptr;
    CAudioSound* sound = Audio_GetSound(soundId);
    const bool ogg = sound != nullptr && sound->IsStreamedOrCompressed();
    if (sound != nullptr && sound->m_IsPlayQueue)
        if (CAudioVoice* voice = Audio_FindQueueVoice(soundId))
        {
            // Every play of the queue takes this voice again and places it anew: it leaves the emitter of the
            // play before, which would otherwise go on moving it and stop it when freed.
            if (voice->m_pEmitter != nullptr) voice->m_pEmitter->RemoveVoice(voice);
            return voice;
        }
    for (CAudioVoice* voice : g_Audio.voices)
    {
        const uint32_t source = Voice_Source(voice);
        if (Audio_IsQueueId(voice->m_SoundId))
        {
            ALint queued = 0;
            alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!voice->m_Active)
        {
            // A sound that could not start on an emitter left its free voice in the emitter's list.
            if (voice->m_pEmitter != nullptr) voice->m_pEmitter->RemoveVoice(voice);
            // A sound that ended on an emitter left its buffer on the source: a play queue would queue its
            // pieces behind it and play that sound again instead.
            ALint type = AL_UNDETERMINED;
            alGetSourcei(source, AL_SOURCE_TYPE, &type);
            if (type == AL_STATIC) alSourcei(source, AL_BUFFER, 0);
            return voice;
        }
        if (!voice->m_Ogg)
        {
            const ALint state = SourceState(source);
            if (state == AL_STOPPED || state == AL_INITIAL)
            {
                Voice_Release(voice);
                return voice;
            }
            continue;
        }
        if (voice->m_Stopped && voice->m_Stopping == 0 && ogg)
        {
            if (voice->m_pEmitter != nullptr) voice->m_pEmitter->RemoveVoice(voice);
            return voice;
        }
    }
    if (int32_t(g_Audio.voices.size()) < g_Audio.voiceLimit)
    {
        auto* voice = new CAudioVoice();
        voice->m_SourceIndex = int32_t(g_Audio.voices.size());
        voice->m_ListenerMask = g_AudioDefaultListenerMask;
        g_Audio.voices.push_back(voice);
        return voice;
    }
    CAudioVoice* lowest = nullptr;
    for (CAudioVoice* voice : g_Audio.voices)
    {
        if (voice->m_Ogg && !ogg) continue;
        // Strictly below the new priority: a priority that is no number is below none and has none below it.
        if (!(voice->m_Priority < priority)) continue;
        if (lowest == nullptr || voice->m_Priority < lowest->m_Priority) lowest = voice;
    }
    if (lowest == nullptr) return nullptr;
    Voice_Stop(lowest, true);
    // A streamed voice stops through its decoder and keeps its place on an emitter; the new sound may not be
    // on that emitter at all.
    if (lowest->m_pEmitter != nullptr) lowest->m_pEmitter->RemoveVoice(lowest);
    return lowest;
}

bool Voice_Start(CAudioSound* sound, CAudioVoice* voice)
{
    ZV_ASSERT(sound != nullptr && voice != nullptr, "a voice starts once its sound was found and the voice allocated");
    if (g_NoAudio) return false;
    const uint32_t source = Voice_Source(voice);
    bool started = false;
    if (sound->m_IsPlayQueue)
    {
        alSourcePlay(source);
        started = true;
    }
    else if (sound->IsStreamedOrCompressed())
    {
        if (sound->m_Streamed && sound->m_pResolvedPath == nullptr) Audio_ResolvePath(sound, nullptr, 0);
        started = COggAudio::PlaySound(voice->m_SourceIndex, sound, voice->m_Loop, sound->m_StartPosition,
                                       voice->m_ListenerMask, -1) != -1;
    }
    else if (sound->m_ALBuffer > 0 && sound->m_ALBuffer != AUDIO_NO_BUFFER)
    {
        alSourcei(source, AL_BUFFER, ALint(sound->m_ALBuffer));
        if (alGetError() != AL_NO_ERROR) RunnerConsole.Output("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->m_Loop ? AL_TRUE : AL_FALSE);
        if (sound->m_StartPosition > 0)
        {
            alSourcef(source, AL_SEC_OFFSET, sound->m_StartPosition);
            Audio_CheckError("set track position offset failed");
        }
        alSourcePlay(source);
        started = true;
    }
    if (started)
    {
        voice->m_Stopped = false;
        voice->m_Ogg = sound->IsStreamedOrCompressed();
        voice->m_Active = true;
    }
    return started;
}

void Voice_Stop(CAudioVoice* voice, bool immediate)
{
    if (g_NoAudio || voice == nullptr) return;
    if (!voice->m_Active && !Audio_IsQueueId(voice->m_SoundId)) return;
    const uint32_t source = Voice_Source(voice);
    // A stopped voice fades no more: a streamed one stays active until its thread lets go, and the tick would
    // raise its source's gain again from the silence of the stop.
    voice->m_GainSteps = 0;
    // A play queue's voice that is not active (not started yet, or let go) has nothing sounding to fade, and
    // the tick counts down the stops of active voices only: its stop is immediate.
    if (!immediate && voice->m_Active)
    {
        if (voice->m_Stopping != 0) return;
        voice->m_Stopping = 1;
        voice->m_Gain = 0.0f;
        voice->m_Priority = AUDIO_STOPPING_PRIORITY;
        alSourcef(source, AL_GAIN, 0.0f);
        return;
    }
    voice->m_Stopped = true;
    if (voice->m_Ogg)
    {
        COggAudio::StopChannel(voice->m_SourceIndex);
        return;
    }
    alSourceStop(source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error stopping sound %d error code %d\n", voice->m_SoundId, error);
    Voice_Release(voice);
}

bool Voice_IsPlaying(CAudioVoice* voice)
{
    if (voice == nullptr || !voice->m_Active) return false;
    // A streamed voice plays until its channel reports the end, also once its stream was destroyed and its sound
    // is gone: its source may stand stopped meanwhile, still the decoder thread's, whose stop would cut a sound
    // given that source.
    if (voice->m_Ogg) return true;
    CAudioSound* sound = Audio_GetSound(voice->m_SoundId);
    if (sound != nullptr && sound->IsStreamedOrCompressed()) return true;
    const ALint state = SourceState(Voice_Source(voice));
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool Voice_IsPaused(CAudioVoice* voice)
{
    if (voice == nullptr || !voice->m_Active) return false;
    return SourceState(Voice_Source(voice)) == AL_PAUSED;
}

CAudioVoice* Audio_FindVoice(int32_t voiceId)
{
    // A streamed voice whose stop was issued stays active until its stream thread lets go of the source, and
    // its stop countdown has ended by then: it is stopped all the same.
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_Active && voice->m_Stopping == 0 && !voice->m_Stopped && voice->m_VoiceId == voiceId) return voice;
    return nullptr;
}

CAudioVoice* Audio_FindQueueVoice(int32_t queueId)
{
    // The queue's own voice holds its pieces; another voice left with the queue's id (one played while the
    // queue's own was stopping) is found only when the queue has none.
    const CAudioSound* queue = Audio_IsQueueId(queueId) ? Audio_GetSound(queueId) : nullptr;
    CAudioVoice* own = queue != nullptr ? queue->m_pQueueVoice : nullptr;
    if (own != nullptr && own->m_Stopping == 0 && own->m_SoundId == queueId) return own;
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_Stopping == 0 && voice->m_SoundId == queueId) return voice;
    return nullptr;
}

int32_t Audio_PlaySimpleSound(int32_t soundId, float priority, bool loop)
{
    if (!Audio_Running()) return -1;
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr)
    {
        RunnerConsole.Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!GroupReady(soundId, sound)) return -1;
    // A queue that already plays is refused before its voice is taken again: the taking would move it off the
    // emitter it plays on, which would no longer set its gain nor stop it when freed.
    if (sound->m_IsPlayQueue)
        if (CAudioVoice* own = Audio_FindQueueVoice(soundId);
            own != nullptr && SourceState(Voice_Source(own)) == AL_PLAYING)
            return -1;
    CAudioVoice* voice = Voice_Allocate(soundId, priority);
    if (voice == nullptr) return -1;
    const uint32_t source = Voice_Source(voice);
    if (sound->m_IsPlayQueue)
    {
        ALint state = SourceState(source);
        if (state == AL_PLAYING) return -1;
    }
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error before playing sample %d\n", error);
    Voice_Begin(voice, soundId, loop, priority);
    voice->m_ListenerMask = g_AudioDefaultListenerMask;
    alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
    // The source's own falloff, not what a positioned sound played there before left: a factor below 1 would
    // raise a sound at the listener's place above its gain.
    alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(source, AL_GAIN, sound->m_Gain);
    alSourcef(source, AL_PITCH, sound->m_Pitch);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    Voice_Start(sound, voice);
    error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error playing simple sound %d\n", error);
    return voice->m_VoiceId;
}

int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maximum, float factor,
                          bool loop, float priority)
{
    if (!Audio_Running()) return -1;
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr)
    {
        RunnerConsole.Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!GroupReady(soundId, sound)) return 0;
    CAudioVoice* voice = Voice_Allocate(soundId, priority);
    if (voice == nullptr) return -1;
    Voice_Begin(voice, soundId, loop, priority);
    const uint32_t source = Voice_Source(voice);
    if (alGetError() != AL_NO_ERROR) RunnerConsole.Output("Error prior to playing sample\n");
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_GAIN, sound->m_Gain);
    alSourcef(source, AL_PITCH, sound->m_Pitch);
    if (alGetError() != AL_NO_ERROR) RunnerConsole.Output("Error setting sample buffer\n");
    // The device refuses a distance or factor below 0 or no number, and a place that is no number, and keeps
    // what the sound played before left on the source: such a value is the one a new source starts with.
    auto falloff = [](float value, float initial) { return value >= 0.0f ? value : initial; };
    const float given[3] = {std::isnan(x) ? 0.0f : x, std::isnan(y) ? 0.0f : y, std::isnan(z) ? 0.0f : z};
    float place[3];
    Audio_DevicePlace(given, place);
    alSourcef(source, AL_MAX_DISTANCE, falloff(maximum, FLT_MAX));
    if (alGetError() != AL_NO_ERROR) RunnerConsole.Output("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, falloff(reference, 1.0f));
    alSourcef(source, AL_ROLLOFF_FACTOR, falloff(factor, 1.0f));
    alSourcefv(source, AL_POSITION, place);
    alSource3f(source, AL_VELOCITY, 0, 0, 0);
    if (alGetError() != AL_NO_ERROR) RunnerConsole.Output("Error updating sample position\n");
    Voice_Start(sound, voice);
    return voice->m_VoiceId;
}

int32_t Audio_PlaySound(int32_t emitterIndex, int32_t soundId, bool loop, float priority)
{
    if (!Audio_Running()) return -1;
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error prior to playing sample 2 %d\n", error);
    if (emitterIndex < 0 || emitterIndex >= int32_t(g_AudioEmitters.size())) return -1;
    CAudioEmitter* emitter = g_AudioEmitters[size_t(emitterIndex)];
    if (emitter == nullptr || !emitter->m_Active)
    {
        RunnerConsole.Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
        return -1;
    }
    CAudioSound* sound = Audio_GetSound(soundId);
    if (sound == nullptr)
    {
        RunnerConsole.Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!GroupReady(soundId, sound)) return 0;
    CAudioVoice* voice = Voice_Allocate(soundId, priority);
    if (voice == nullptr) return -1;
    Voice_Begin(voice, soundId, loop, priority);
    emitter->AddVoice(voice);
    error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error prior to playing sample %d\n", error);
    const uint32_t source = Voice_Source(voice);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(source, AL_MAX_DISTANCE, emitter->m_FalloffMaximum);
    alSourcef(source, AL_REFERENCE_DISTANCE, emitter->m_FalloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, emitter->m_FalloffFactor);
    alSourcef(source, AL_GAIN, Voice_SourceGain(voice));
    alSourcef(source, AL_PITCH, emitter->m_Pitch * sound->m_Pitch);
    float place[3];
    Audio_DevicePlace(emitter->m_Position, place);
    alSourcefv(source, AL_POSITION, place);
    alSourcefv(source, AL_VELOCITY, emitter->m_Velocity);
    Voice_Start(sound, voice);
    error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error playing sample %d\n", error);
    return voice->m_VoiceId;
}

void Audio_StopSound(int32_t id)
{
    if (!Audio_Running()) return;
    if (id >= AUDIO_VOICE_BASE)
    {
        Voice_Stop(Audio_FindVoice(id), false);
        return;
    }
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_SoundId == id && !voice->m_Stopped) Voice_Stop(voice, false);
}

void Audio_StopAll(bool immediate)
{
    if (!Audio_Running()) return;
    for (CAudioVoice* voice : g_Audio.voices)
        Voice_Stop(voice, immediate);
}

void Audio_StopAll()
{
    Audio_StopAll(true);
}

void Audio_EndGame()
{
    Audio_StopAll(true);
    // A sync group plays on its own source and thread, not on a voice: the game that made it has ended, and the
    // one after it would hear it go on and make groups of its own beside it.
    SyncGroups_DestroyAll();
    // A recording is the game's too: the next game would be handed audio it never asked for, and could not
    // record from that device itself.
    Audio_StopRecorders();
    // And its listener: the next game hears from where a new game does, at the full master gain. Before the
    // emitters, which take the default listener mask it puts back.
    Audio_ResetListener();
    // So are its emitters: a game restarted again and again would otherwise find every emitter of the runs
    // before still taken, and the table would grow by each run's.
    Audio_ResetEmitters();
}

namespace
{
void Voice_Pause(CAudioVoice* voice)
{
    if (voice == nullptr || !voice->m_Active) return;
    CAudioSound* sound = Audio_GetSound(voice->m_SoundId);
    if (sound == nullptr) return;
    if (sound->IsStreamedOrCompressed())
    {
        COggAudio::PauseChannel(voice->m_SourceIndex);
        return;
    }
    const uint32_t source = Voice_Source(voice);
    if (SourceState(source) != AL_PLAYING) return;
    alSourcePause(source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error pausing sound %d error code %d\n", voice->m_SoundId, error);
}

void Voice_Resume(CAudioVoice* voice)
{
    if (voice == nullptr || !voice->m_Active) return;
    CAudioSound* sound = Audio_GetSound(voice->m_SoundId);
    if (sound == nullptr) return;
    if (sound->IsStreamedOrCompressed())
    {
        COggAudio::ResumeChannel(voice->m_SourceIndex);
        return;
    }
    const uint32_t source = Voice_Source(voice);
    if (SourceState(source) != AL_PAUSED) return;
    alSourcePlay(source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error resuming sound %d error code %d\n", voice->m_SoundId, error);
}

template <typename Action> void ForIdVoices(int32_t id, Action action)
{
    if (id >= AUDIO_VOICE_BASE)
    {
        action(Audio_FindVoice(id));
        return;
    }
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_SoundId == id) action(voice);
}
} // namespace

void Audio_PauseSound(int32_t id)
{
    if (!Audio_Running()) return;
    ForIdVoices(id, Voice_Pause);
}

void Audio_ResumeSound(int32_t id)
{
    if (!Audio_Running()) return;
    ForIdVoices(id, Voice_Resume);
}

void Audio_PauseAll()
{
    if (!Audio_Running()) return;
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_Active) Voice_Pause(voice);
}

void Audio_ResumeAll()
{
    if (!Audio_Running()) return;
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_Active) Voice_Resume(voice);
}

bool Audio_IsPlaying(int32_t id)
{
    if (!Audio_Running()) return false;
    if (id >= AUDIO_VOICE_BASE) return Voice_IsPlaying(Audio_FindVoice(id));
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_SoundId == id && !voice->m_Stopped && Voice_IsPlaying(voice)) return true;
    return false;
}

bool Audio_IsPaused(int32_t id)
{
    if (!Audio_Running()) return false;
    if (id >= AUDIO_VOICE_BASE) return Voice_IsPaused(Audio_FindVoice(id));
    for (CAudioVoice* voice : g_Audio.voices)
        if (voice->m_SoundId == id && !voice->m_Stopped && Voice_IsPaused(voice)) return true;
    return false;
}
