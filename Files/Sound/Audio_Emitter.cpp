// The listener, the emitters and the distance model. Listener masks are stored and reported, never applied.
#include "Files/Sound/Audio_Emitter.h"

#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Support/DS_Map.h"
#include "Host/OpenAL/OpenAL.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The one listener: the functions that take a listener index accept only 0. It is null before
// Audio_CreateListener and after Audio_FreeEmitters, which is why they test it. Its position,
// velocity and orientation are only stored by the setters and reach the device when Apply runs.
std::unique_ptr<CAudioListener> g_pAudioListener;
// Copied into an emitter when it is newly built or reset, so a change here leaves existing
// emitters and voices as they are.
int32_t g_AudioDefaultListenerMask = 1;
// The position in this list is the index callers hold, so single entries are never erased or
// moved. Null entries are spare slots left by growing the list several at a time.
std::vector<CAudioEmitter*> g_AudioEmitters;

namespace
{
// The device refuses a position or velocity that holds no number and keeps what the source or listener had,
// which for a source may be the place of the sound played on it before: such a component is 0, as the place of
// a sound played at one is.
void StoreVector(float* to, float x, float y, float z)
{
    // Only NaN is replaced. An infinite value passes through, and Audio_DevicePlace bounds it
    // later for positions.
    const float values[3] = {x, y, z};
    for (int32_t i = 0; i < 3; ++i)
        to[i] = std::isnan(values[i]) ? 0.0f : values[i];
}

// Reads three values from v. The squares are taken in double, where no finite float can overflow:
// the largest, about 3.4e38, squares to about 1.2e77.
double Length(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The at and up vectors of an orientation as unit vectors, worked out in double; false when they name no
// direction: either is zero or no number, or the two are parallel. The device makes its listener's axes from
// them in single precision, where such an orientation (or a component past 1e19 or below 1e-7) leaves no axis
// and every sound is heard as if it stood at the listener, whatever its distance.
bool UnitOrientation(const float* orientation, double* unit)
{
    // Widening comes before any arithmetic: a component of 1e20 squares to 1e40, which a float
    // cannot hold.
    for (int32_t i = 0; i < 6; ++i)
        unit[i] = double(orientation[i]);
    const double at = Length(unit), up = Length(unit + 3);
    // Written as a negated test so that a NaN length, for which each comparison is false, is
    // refused along with zero and infinite ones.
    if (!(at > 0.0 && up > 0.0 && std::isfinite(at) && std::isfinite(up))) return false;
    for (int32_t i = 0; i < 3; ++i)
    {
        unit[i] /= at;
        unit[i + 3] /= up;
    }
    // The cross product of two unit vectors has the sine of their angle as its length, so it is
    // near 0 for equal and for opposite directions. At (0, 0, 1) with up (0, 1, 0) it is (-1, 0,
    // 0), length 1, which passes.
    const double cross[3] = {unit[1] * unit[5] - unit[2] * unit[4], unit[2] * unit[3] - unit[0] * unit[5],
                             unit[0] * unit[4] - unit[1] * unit[3]};
    return Length(cross) > 1e-6;
}
} // namespace

void CAudioListener::SetGain(float gain)
{
    // Unlike the other listener values, the gain goes to the device at once; the stored copy
    // serves Audio_GetMasterGain and Audio_ResetListener.
    m_Gain = gain;
    alListenerf(AL_GAIN, gain);
}

void CAudioListener::Apply()
{
    // OpenAL listener calls act on the current context, so without one there is nothing to send
    // to; the stored values stay for a later call.
    if (alcGetCurrentContext() == nullptr) return;
    // Discards an error left by earlier calls, which would otherwise be reported as a failure to
    // set the position.
    alGetError();
    float position[3];
    // The bounded place goes into a local copy, so m_Position keeps the exact values that
    // Audio_GetListenerData reports.
    Audio_DevicePlace(m_Position, position);
    alListenerfv(AL_POSITION, position);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error setting listener position %d\n", error);
    alListenerfv(AL_VELOCITY, m_Velocity);
    error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error setting listener velocity %d\n", error);
    double unit[6];
    float orientation[6];
    // Only the copy sent to the device is normalised. An orientation that cannot be normalised is
    // sent as it is stored.
    const bool usable = UnitOrientation(m_Orientation, unit);
    for (int32_t i = 0; i < 6; ++i)
        orientation[i] = usable ? float(unit[i]) : m_Orientation[i];
    alListenerfv(AL_ORIENTATION, orientation);
    error = alGetError();
    if (error != AL_NO_ERROR) RunnerConsole.Output("Error setting listener orientation %d\n", error);
}

// Drops the voice list too, without telling the voices, so links from voices back to this emitter
// must be cut first, as Audio_ResetEmitters does.
void CAudioEmitter::Reset()
{
    *this = CAudioEmitter();
    m_ListenerMask = g_AudioDefaultListenerMask;
}

void CAudioEmitter::AddVoice(CAudioVoice* voice)
{
    // The voice takes the emitter's mask as it is now; a later change to the emitter's mask does
    // not reach it.
    voice->m_pEmitter = this;
    voice->m_ListenerMask = m_ListenerMask;
    for (CAudioVoice*& slot : m_Voices)
    {
        // A slot is reused when it is empty or its voice is no longer active, which keeps the list
        // from growing with each sound played.
        if (slot == nullptr || !slot->m_Active)
        {
            slot = voice;
            return;
        }
    }
    m_Voices.push_back(voice);
}

void CAudioEmitter::RemoveVoice(CAudioVoice* voice)
{
    // Slots are emptied, not erased, so the list keeps its size and a loop over it stays valid.
    // The walk goes on after a match, so a voice listed twice is removed entirely.
    for (CAudioVoice*& slot : m_Voices)
        if (slot == voice) slot = nullptr;
    voice->m_pEmitter = nullptr;
}

void Audio_CreateListener()
{
    if (g_pAudioListener == nullptr) g_pAudioListener = std::make_unique<CAudioListener>();
}

void Audio_ResetListener()
{
    // The mask and the stored listener go back to their defaults even without a context; only the
    // device calls below need one.
    g_AudioDefaultListenerMask = 1;
    if (g_pAudioListener == nullptr) return;
    *g_pAudioListener = CAudioListener{};
    if (alcGetCurrentContext() == nullptr) return;
    g_pAudioListener->SetGain(g_pAudioListener->m_Gain);
    g_pAudioListener->Apply();
    // Undoes any earlier Audio_SetFalloffModel. OpenAL itself starts with the clamped variant, so
    // leaving this out would not give the same falloff.
    alDistanceModel(AL_INVERSE_DISTANCE);
}

void Audio_FreeEmitters()
{
    // Spare null slots need no test, as deleting null does nothing.
    for (CAudioEmitter* emitter : g_AudioEmitters)
        delete emitter;
    g_AudioEmitters.clear();
    g_pAudioListener.reset();
    g_AudioDefaultListenerMask = 1;
}

void Audio_ResetEmitters()
{
    for (CAudioEmitter* emitter : g_AudioEmitters)
    {
        if (emitter == nullptr) continue;
        // A voice may still be listed here after joining another emitter; comparing the back link
        // leaves its newer link intact. This must come before Reset, which empties the list.
        for (CAudioVoice* voice : emitter->m_Voices)
            if (voice != nullptr && voice->m_pEmitter == emitter) voice->m_pEmitter = nullptr;
        emitter->Reset();
    }
}

void Audio_DevicePlace(const float* place, float* out)
{
    // With each component within half of FLT_MAX, the difference of two places stays finite: at
    // worst 1.7e38 less -1.7e38, about 3.4e38. NaN would pass through the clamp, so this relies on
    // StoreVector having removed it.
    constexpr float half = FLT_MAX / 2;
    for (int32_t i = 0; i < 3; ++i)
        out[i] = std::clamp(place[i], -half, half);
}

CAudioEmitter* Audio_GetEmitter(int32_t index)
{
    // Null means out of range or a spare slot. A freed emitter is still returned, so callers that
    // need a live one must also test m_Active.
    if (index < 0 || index >= int32_t(g_AudioEmitters.size())) return nullptr;
    return g_AudioEmitters[size_t(index)];
}

void Audio_TickEmitters()
{
    for (CAudioEmitter* emitter : g_AudioEmitters)
    {
        // Voices of a freed emitter are neither moved nor released here.
        if (emitter == nullptr || !emitter->m_Active) continue;
        // Taken by reference so that the slot of an ended voice can be emptied in place during the
        // walk.
        for (CAudioVoice*& slot : emitter->m_Voices)
        {
            CAudioVoice* voice = slot;
            if (voice == nullptr) continue;
            if (voice->m_Active && Voice_IsPlaying(voice))
            {
                const uint32_t source = Voice_Source(voice);
                float position[3];
                // The position and velocity setters only store, so this is where a moving emitter
                // carries its playing sounds along.
                Audio_DevicePlace(emitter->m_Position, position);
                alSourcefv(source, AL_POSITION, position);
                alSourcefv(source, AL_VELOCITY, emitter->m_Velocity);
                if (alGetError() != AL_NO_ERROR) RunnerConsole.Output("Error updating emitter\n");
                continue;
            }
            // The voice has ended: its state is cleared and both links are cut, so the slot can be
            // taken by AddVoice.
            voice->m_Active = false;
            voice->m_Stopping = 0;
            voice->m_Stopped = false;
            voice->m_pEmitter = nullptr;
            slot = nullptr;
        }
    }
}

void Audio_SetListenerPosition(int32_t index, float x, float y, float z)
{
    if (index != 0 || g_pAudioListener == nullptr) return;
    StoreVector(g_pAudioListener->m_Position, x, y, z);
}

void Audio_SetListenerVelocity(int32_t index, float x, float y, float z)
{
    if (index != 0 || g_pAudioListener == nullptr) return;
    StoreVector(g_pAudioListener->m_Velocity, x, y, z);
}

void Audio_SetListenerOrientation(int32_t index, float ax, float ay, float az, float ux, float uy, float uz)
{
    if (index != 0 || g_pAudioListener == nullptr) return;
    // An orientation that names no direction is refused, as the falloffs the device cannot use are: the
    // listener keeps the one it had.
    const float values[6] = {ax, ay, az, ux, uy, uz};
    double unit[6];
    // The unit vectors serve only as a check here, and the caller's own values are stored. A look
    // direction of (0, 0, 5) is reported back as 5 and sent by Apply as 1.
    if (!UnitOrientation(values, unit)) return;
    for (int32_t i = 0; i < 6; ++i)
        g_pAudioListener->m_Orientation[i] = values[i];
}

int32_t Audio_GetListenerData(int32_t index)
{
    if (index != 0 || g_pAudioListener == nullptr) return -1;
    const CAudioListener& l = *g_pAudioListener;
    // The count must match the groups that follow, each a key, a number and a text; the text is
    // null for a numeric entry.
    return CreateDsMapFromPairs(12, "x", double(l.m_Position[0]), nullptr, "y", double(l.m_Position[1]), nullptr,
                                "z", double(l.m_Position[2]), nullptr, "vx", double(l.m_Velocity[0]), nullptr, "vy",
                                double(l.m_Velocity[1]), nullptr, "vz", double(l.m_Velocity[2]), nullptr, "lookat_x",
                                double(l.m_Orientation[0]), nullptr, "lookat_y", double(l.m_Orientation[1]), nullptr,
                                "lookat_z", double(l.m_Orientation[2]), nullptr, "up_x", double(l.m_Orientation[3]),
                                nullptr, "up_y", double(l.m_Orientation[4]), nullptr, "up_z",
                                double(l.m_Orientation[5]), nullptr);
}

void Audio_SetMasterGain(int32_t index, float gain)
{
    if (!Audio_Running() || index != 0 || g_pAudioListener == nullptr) return;
    // The negated comparison turns NaN into silence as well as negative gains.
    if (!(gain >= 0.0f)) gain = 0.0f;
    g_pAudioListener->SetGain(gain);
}

float Audio_GetMasterGain(int32_t index)
{
    if (index != 0 || g_pAudioListener == nullptr) return 0.0f;
    return g_pAudioListener->m_Gain;
}

int32_t Audio_GetListenerMask()
{
    return g_AudioDefaultListenerMask;
}

void Audio_SetListenerMask(int32_t mask)
{
    g_AudioDefaultListenerMask = mask;
}

int32_t Audio_GetListenerInfo(int32_t index)
{
    // The description is fixed and does not depend on whether a listener has been created.
    if (index != 0) return -1;
    return CreateDsMapFromPairs(3, "name", 0.0, "default", "mask", 1.0, nullptr, "index", 0.0, nullptr);
}

int32_t Audio_GetListenerCount()
{
    return 1;
}

void Audio_SetFalloffModel(int32_t model)
{
    if (g_NoAudio) return;
    // The order is the meaning of the model number: 0 turns distance attenuation off, 3 is linear,
    // 4 is linear clamped. Reordering would change what existing callers get.
    static const ALenum models[7] = {AL_NONE,
                                     AL_INVERSE_DISTANCE,
                                     AL_INVERSE_DISTANCE_CLAMPED,
                                     AL_LINEAR_DISTANCE,
                                     AL_LINEAR_DISTANCE_CLAMPED,
                                     AL_EXPONENT_DISTANCE,
                                     AL_EXPONENT_DISTANCE_CLAMPED};
    if (model < 0 || model > 6)
    {
        RunnerConsole.Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    // The model belongs to the context, so it affects all its sources, not a single emitter.
    alDistanceModel(models[model]);
}

int32_t Audio_GetVoiceListenerMask(int32_t id)
{
    // An id below AUDIO_VOICE_BASE is not looked up as a voice and gets the same answer, 1, as a
    // voice that is not found.
    if (!Audio_Running() || id < AUDIO_VOICE_BASE) return 1;
    CAudioVoice* voice = Audio_FindVoice(id);
    return voice != nullptr ? voice->m_ListenerMask : 1;
}

void Audio_SetVoiceListenerMask(int32_t id, int32_t mask)
{
    if (!Audio_Running() || id < AUDIO_VOICE_BASE) return;
    if (CAudioVoice* voice = Audio_FindVoice(id)) voice->m_ListenerMask = mask;
}

int32_t Audio_CreateEmitter()
{
    if (!g_Options.audioEngine) return -1;
    for (size_t i = 0; i < g_AudioEmitters.size(); ++i)
    {
        // The lowest free index is handed out first. A null slot gets a new emitter and then falls
        // through to the same activity test as a freed one.
        CAudioEmitter*& emitter = g_AudioEmitters[i];
        if (emitter == nullptr)
        {
            emitter = new CAudioEmitter();
            emitter->m_ListenerMask = g_AudioDefaultListenerMask;
        }
        if (!emitter->m_Active)
        {
            emitter->m_Active = true;
            return int32_t(i);
        }
    }
    const size_t index = g_AudioEmitters.size();
    // Growing by 8 leaves seven null slots for later calls: a full list of 8 becomes 16, index 8
    // is returned and 9 to 15 are spare. The emitters are allocated separately, so pointers to
    // them survive the resize.
    g_AudioEmitters.resize(index + 8, nullptr);
    g_AudioEmitters[index] = new CAudioEmitter();
    g_AudioEmitters[index]->Reset();
    g_AudioEmitters[index]->m_Active = true;
    return int32_t(index);
}

void Audio_FreeEmitter(int32_t index)
{
    if (!g_Options.audioEngine) return;
    CAudioEmitter* emitter = Audio_GetEmitter(index);
    if (emitter == nullptr) return;
    // Stopping a voice gently keeps it in the list, so the list is walked over a copy.
    const std::vector<CAudioVoice*> voices = emitter->m_Voices;
    // Voices already stopping are left to finish, and those without a source have nothing to stop.
    for (CAudioVoice* voice : voices)
        if (voice != nullptr && voice->m_Active && voice->m_Stopping == 0 && Voice_Source(voice) != 0)
            Audio_StopSound(voice->m_VoiceId);
    // The object stays allocated in its slot, so the index can be handed out again and voices
    // still fading out keep a valid emitter pointer.
    emitter->m_Active = false;
}

bool Audio_EmitterExists(int32_t index)
{
    if (g_NoAudio) return false;
    CAudioEmitter* emitter = Audio_GetEmitter(index);
    return emitter != nullptr && emitter->m_Active;
}

void Audio_SetEmitterPosition(int32_t index, float x, float y, float z)
{
    if (!g_Options.audioEngine) return;
    // Sounds already playing follow at the next Audio_TickEmitters.
    if (CAudioEmitter* emitter = Audio_GetEmitter(index)) StoreVector(emitter->m_Position, x, y, z);
}

void Audio_SetEmitterVelocity(int32_t index, float x, float y, float z)
{
    if (!g_Options.audioEngine) return;
    if (CAudioEmitter* emitter = Audio_GetEmitter(index)) StoreVector(emitter->m_Velocity, x, y, z);
}

void Audio_GetEmitterPosition(int32_t index, float* x, float* y, float* z)
{
    *x = *y = *z = 0.0f;
    // The outputs were zeroed first, so a disabled engine or an unknown index reads as the origin.
    // The three pointers must not be null.
    CAudioEmitter* emitter = g_Options.audioEngine ? Audio_GetEmitter(index) : nullptr;
    if (emitter == nullptr) return;
    *x = emitter->m_Position[0];
    *y = emitter->m_Position[1];
    *z = emitter->m_Position[2];
}

void Audio_GetEmitterVelocity(int32_t index, float* x, float* y, float* z)
{
    *x = *y = *z = 0.0f;
    CAudioEmitter* emitter = g_Options.audioEngine ? Audio_GetEmitter(index) : nullptr;
    if (emitter == nullptr) return;
    *x = emitter->m_Velocity[0];
    *y = emitter->m_Velocity[1];
    *z = emitter->m_Velocity[2];
}

void Audio_SetEmitterFalloff(int32_t index, float reference, float maximum, float factor)
{
    if (!g_Options.audioEngine) return;
    CAudioEmitter* emitter = Audio_GetEmitter(index);
    if (emitter == nullptr) return;
    // The device refuses a distance or factor below 0 or not a number and keeps what the source had, which may
    // be another sound's: such a falloff is refused here as well, as a gain or pitch below 0 is.
    if (!(reference >= 0.0f && maximum >= 0.0f && factor >= 0.0f)) return;
    emitter->m_FalloffReference = reference;
    emitter->m_FalloffMaximum = maximum;
    emitter->m_FalloffFactor = factor;
    // Unlike a move, a new falloff is sent at once, because Audio_TickEmitters refreshes only
    // position and velocity.
    for (CAudioVoice* voice : emitter->m_Voices)
    {
        if (voice == nullptr || !Voice_IsPlaying(voice)) continue;
        const uint32_t source = Voice_Source(voice);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        if (alGetError() != AL_NO_ERROR) RunnerConsole.Output("Error updating emitter\n");
    }
}

void Audio_SetEmitterGain(int32_t index, float gain)
{
    // A negative or NaN gain is refused and the old one kept, whereas Audio_SetMasterGain turns it
    // into 0. The value is only stored here; no source is changed.
    if (!Audio_Running() || !(gain >= 0.0f)) return;
    if (CAudioEmitter* emitter = Audio_GetEmitter(index)) emitter->m_Gain = gain;
}

float Audio_GetEmitterGain(int32_t index)
{
    CAudioEmitter* emitter = Audio_Running() ? Audio_GetEmitter(index) : nullptr;
    return emitter != nullptr ? emitter->m_Gain : 0.0f;
}

void Audio_SetEmitterPitch(int32_t index, float pitch)
{
    if (!Audio_Running() || !(pitch >= 0.0f)) return;
    CAudioEmitter* emitter = Audio_GetEmitter(index);
    if (emitter == nullptr) return;
    emitter->m_Pitch = pitch;
    for (CAudioVoice* voice : emitter->m_Voices)
    {
        // Voices on their way out keep the pitch they have.
        if (voice == nullptr || !voice->m_Active || voice->m_Stopping != 0) continue;
        const uint32_t source = Voice_Source(voice);
        CAudioSound* sound = Audio_GetSound(voice->m_SoundId);
        if (source == 0 || sound == nullptr) continue;
        // The emitter's pitch scales the sound's own: 1.5 on a sound with pitch 2 gives 3.
        alSourcef(source, AL_PITCH, pitch * sound->m_Pitch);
    }
}

float Audio_GetEmitterPitch(int32_t index)
{
    CAudioEmitter* emitter = Audio_Running() ? Audio_GetEmitter(index) : nullptr;
    // Without an emitter the answer is 1, the pitch that changes nothing, while the gain getter
    // answers 0.
    return emitter != nullptr ? emitter->m_Pitch : 1.0f;
}

int32_t Audio_GetEmitterListenerMask(int32_t index)
{
    CAudioEmitter* emitter = Audio_Running() ? Audio_GetEmitter(index) : nullptr;
    return emitter != nullptr ? emitter->m_ListenerMask : 1;
}

void Audio_SetEmitterListenerMask(int32_t index, int32_t mask)
{
    if (!Audio_Running()) return;
    // Voices already attached keep the mask AddVoice gave them; only those added later take this
    // one.
    if (CAudioEmitter* emitter = Audio_GetEmitter(index)) emitter->m_ListenerMask = mask;
}
