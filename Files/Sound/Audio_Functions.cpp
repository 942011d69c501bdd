// The audio family of built-in functions: the older sound built-ins, the audio engine's, the retired music
// built-ins and the CD and media-control ones. Each reads its arguments, applies the gates and calls one
// operation. The registration order fixes the ids that compiled code calls.
#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/MCI_Player.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Host/WinMM/WinMM.h"
#include "Platform/Console.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Bridges script calls to the old sound layer, the audio engine, the CD functions and MCI. The
// macro gives each body the common routine signature and an F_ name, which the table at the end
// pairs with its script name and Audio_InitFunctions registers row by row. Old sound calls pass
// through OldSound, engine ones use the ENGINE_GATE macros, and a closed gate leaves result as it
// came in unless the macro names a silent answer. The one-letter argument macros decide what an
// out-of-range number becomes before an operation sees it. Answers that hang on device or thread
// timing go through Replay_Int or Replay_Real.
#define BUILTIN(name) static void F_##name(RValue* result, CInstance*, CInstance*, int32_t argc, RValue* args)

namespace
{
// Gates of the older sound built-ins: "-noaudio", then the engine (unless exempt), then the sound itself.
CSound* OldSound(RValue* args, bool engineExempt, bool quietMissing = false, int32_t* index = nullptr)
{
    // Both gates come before the argument is converted, so a gated call runs no script valueOf and
    // reports no missing sound.
    if (g_NoAudio) return nullptr;
    if (!engineExempt && g_Options.audioEngine) return nullptr;
    const int32_t found = ZVGetIndex(args, 0);
    // Written only once the gates are open. A caller that gets null back must not read its index,
    // which may still be unset.
    if (index != nullptr) *index = found;
    CSound* sound = Sound_Data(found);
    if (sound == nullptr)
    {
        // sound_isplaying passes quietMissing because asking about a missing sound is answered
        // with false instead of an error.
        if (!quietMissing) Error_ShowAction("Sound does not exist.", false);
        return nullptr;
    }
    sound->GetSoundId();
    return sound;
}

// The sound found before a further argument was converted: a script object's valueOf, run by the conversion,
// may have deleted it. Null, without a report, when it has gone; the call then does nothing.
CSound* StillSound(int32_t index, CSound* sound)
{
    // The lookup is done afresh and the old pointer is only compared, not followed, since the
    // object behind it may already be gone.
    return sound != nullptr && Sound_Data(index) == sound ? sound : nullptr;
}
} // namespace

// A rate, offset, length, format, channel code, source count, falloff model, time or a flag tested above 0: a
// number beyond the 32-bit range, as a real or a 64-bit integer, stands at the end of the range on its own side,
// where the getter read the lowest integer or the low 32 bits; NaN, the infinities and any other kind are the
// getter's.
inline int32_t HeldInt32(RValue* args, int32_t i)
{
    const RValue& value = args[i];
    // Finite numbers are clamped, so the real 3000000000 becomes 2147483647. A test such as H(2) >
    // 0 then still sees a positive number, where its low 32 bits would read as -1294967296.
    if ((value.Kind() == VALUE_REAL || value.Kind() == VALUE_BOOL) && std::isfinite(value.val))
        return Real_ClampInt32(value.val);
    // The 64-bit value 4294967296 has low 32 bits of 0, which would turn a set flag off or a long
    // fade into an immediate change. Clamped, it is 2147483647.
    if (value.Kind() == VALUE_INT64) return Int64_ClampInt32(value.v64);
    return ZVGetInt32(args, i);
}

// --- Older sound built-ins --------------------------------------------------------------------------------

BUILTIN(sound_play)
{
    // The volume stored in m_Volume is given again at each start, so a level chosen with
    // sound_volume carries over to later plays. The last argument is the change time, the one
    // sound_fade fills from its script argument.
    if (CSound* s = OldSound(args, false))
    {
        Sound_Play(s->m_pFileName, s->m_PlaybackId, false);
        Sound_SetVolume(s->m_PlaybackId, float(s->m_Volume), 1);
    }
}
BUILTIN(sound_loop)
{
    if (CSound* s = OldSound(args, false))
    {
        Sound_Play(s->m_pFileName, s->m_PlaybackId, true);
        Sound_SetVolume(s->m_PlaybackId, float(s->m_Volume), 1);
    }
}
BUILTIN(sound_stop)
{
    if (CSound* s = OldSound(args, false)) Sound_Stop(s->m_pFileName, s->m_PlaybackId);
}
BUILTIN(sound_stop_all)
{
    // There is no sound argument to look up, so the two gates of OldSound are written out here.
    if (g_NoAudio || g_Options.audioEngine) return;
    Sound_StopAll();
}
BUILTIN(sound_isplaying)
{
    // OldSound tests the same gates, but its null would not tell a closed gate from a missing
    // sound. Tested here first, a closed gate leaves result alone and takes no replay answer,
    // while a missing sound goes on and answers false.
    if (g_NoAudio || g_Options.audioEngine) return;
    CSound* s = OldSound(args, false, true);
    // The device plays the sound out on its own: a played-back run takes the recorded answer.
    const bool playing = s != nullptr && Sound_IsPlaying(s->m_pFileName, s->m_PlaybackId);
    // Called for a missing sound too, with 0, so whether the sound exists does not change how many
    // answers pass through the replay.
    ZVSetBool(result, Replay_Int(REPLAY_SOUND, playing ? 1 : 0) != 0);
}
BUILTIN(sound_volume)
{
    int32_t index;
    CSound* s = OldSound(args, false, false, &index);
    if (s == nullptr) return;
    // The conversion may run script code, so it comes before the recheck, and the sound is written
    // to only after that. Moving it below StillSound would let m_Volume be stored in a deleted
    // sound.
    const double volume = ZVGetReal(args, 1);
    if ((s = StillSound(index, s)) == nullptr) return;
    s->m_Volume = volume;
    Sound_SetVolume(s->m_PlaybackId, float(volume), 1);
}
BUILTIN(sound_fade)
{
    int32_t index;
    CSound* s = OldSound(args, false, false, &index);
    if (s == nullptr) return;
    // Both conversions are finished before the single recheck, which therefore covers whatever
    // either of them did. Unlike sound_volume, the target is not stored in m_Volume, so the next
    // sound_play starts at the stored volume and not at the faded one.
    const float volume = float(ZVGetReal(args, 1));
    const int32_t time = HeldInt32(args, 2);
    if ((s = StillSound(index, s)) != nullptr) Sound_SetVolume(s->m_PlaybackId, volume, time);
}
// The pan value is not read. With the gates open, the lookup still reports a sound that does not
// exist, and that is the call's use. The sound_effect built-ins below work the same way.
BUILTIN(sound_pan)
{
    OldSound(args, false);
}
// Kept as an empty body so that the table has a routine for the name; result is left as it was.
BUILTIN(sound_background_tempo) {}
BUILTIN(sound_global_volume)
{
    if (g_NoAudio || g_Options.audioEngine) return;
    Sound_SetMasterVolume(ZVGetFloat(args, 0));
}
BUILTIN(sound_set_search_directory) {}
BUILTIN(sound_effect_set)
{
    OldSound(args, false);
}
BUILTIN(sound_effect_chorus)
{
    OldSound(args, false);
}
BUILTIN(sound_effect_compressor)
{
    OldSound(args, false);
}
BUILTIN(sound_effect_echo)
{
    OldSound(args, false);
}
BUILTIN(sound_effect_flanger)
{
    OldSound(args, false);
}
BUILTIN(sound_effect_gargle)
{
    OldSound(args, false);
}
BUILTIN(sound_effect_equalizer)
{
    OldSound(args, false);
}
BUILTIN(sound_effect_reverb)
{
    OldSound(args, false);
}
BUILTIN(sound_3d_set_sound_position)
{
    OldSound(args, false);
}
// Passing true skips the engine gate, so a missing sound is reported even when the audio engine is
// in use. The distance and cone built-ins do the same, while sound_3d_set_sound_position stays
// behind the gate.
BUILTIN(sound_3d_set_sound_velocity)
{
    OldSound(args, true);
}
BUILTIN(sound_3d_set_sound_distance)
{
    OldSound(args, true);
}
BUILTIN(sound_3d_set_sound_cone)
{
    OldSound(args, true);
}

// --- Engine built-ins -------------------------------------------------------------------------------------

#define ENGINE_GATE                                                                                                  \
    if (g_NoAudio) return
// Under "-noaudio" the built-ins whose answer a game goes on to use give the engine's own silent answer (no
// voice, not playing, not there) rather than undefined: a game that stores the voice of a sound it played and
// later asks about it must run the same, only silent.
#define ENGINE_GATE_ANSWER(setter, value)                                                                            \
    if (g_NoAudio)                                                                                                   \
    {                                                                                                                \
        setter(result, value);                                                                                       \
        return;                                                                                                      \
    }
// The plain getter with no clamping, used by the CD built-ins for track numbers and positions.
// Engine counts, times and flags use H, and handles use X.
#define I(n) ZVGetInt32(args, n)
// A sound, voice, emitter, listener, group, buffer sound, queue, sync group, recorder or recording: a number that is
// no whole number of 32 bits names none (-1), where the getter would read 0 and reach sound, emitter, listener,
// group or recorder 0.
#define X(n) ZVGetIndex(args, n)
#define R(n) ZVGetReal(args, n)
#define H(n) HeldInt32(args, n)
// Positions, velocities, orientations and the listener's gain: the device refuses an infinity there and
// keeps the value it had (positions and velocities are set again every frame); a number beyond a float's
// range is the largest float of its sign instead.
inline float SpatialFloat(double value)
{
    // The clamp is done in double, before narrowing, because converting a double outside the float
    // range is undefined in C++. So 1e300 becomes FLT_MAX and -1e300 becomes -FLT_MAX.
    return float(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}
#define V(n) SpatialFloat(R(n))
// A listener mask: a number from 2^31 to 2^32, as the mask getters answer a mask with its top bit set, names the
// 32-bit word it reads as, so a mask read back and given again is the same mask; a 64-bit integer gives its low
// 32 bits.
#define M(n) int32_t(ZVGetUint32(args, n))
#define FL(n) ZVGetFloat(args, n)

BUILTIN(audio_system)
{
    ENGINE_GATE_ANSWER(ZVSetBool, false);
    ZVSetBool(result, Audio_IsEnabled());
}
BUILTIN(audio_channel_num)
{
    ENGINE_GATE;
    // H holds the count inside 32 bits, so a huge request stays a huge positive number and does
    // not wrap to a small or negative one.
    Audio_SetChannelCount(H(0));
}
BUILTIN(audio_play_sound)
{
    // The silent answer -1 is also the number X gives for a handle that names nothing. A script
    // may store it and hand it to the stop, pause or query built-ins later.
    ENGINE_GATE_ANSWER(ZVSetReal, -1);
    // The flag counts as set only above 0, so -1 means off, the same as 0.
    ZVSetReal(result, Audio_PlaySimpleSound(X(0), float(R(1)), H(2) > 0));
}
BUILTIN(audio_play_sound_on)
{
    ENGINE_GATE_ANSWER(ZVSetReal, -1);
    ZVSetReal(result, Audio_PlaySound(X(0), X(1), H(2) > 0, float(R(3))));
}
BUILTIN(audio_play_sound_at)
{
    ENGINE_GATE_ANSWER(ZVSetReal, -1);
    // Only the three place components go through V. Arguments 4 to 6 and 8 are narrowed by a plain
    // cast, as audio_emitter_falloff does with its numbers.
    ZVSetReal(result, Audio_PlaySoundAt(X(0), V(1), V(2), V(3), float(R(4)), float(R(5)),
                                      float(R(6)), H(7) > 0, float(R(8))));
}
BUILTIN(audio_stop_sound)
{
    ENGINE_GATE;
    Audio_StopSound(X(0));
}
BUILTIN(audio_pause_sound)
{
    ENGINE_GATE;
    Audio_PauseSound(X(0));
}
BUILTIN(audio_resume_sound)
{
    ENGINE_GATE;
    Audio_ResumeSound(X(0));
}
BUILTIN(audio_pause_all)
{
    ENGINE_GATE;
    Audio_PauseAll();
}
BUILTIN(audio_resume_all)
{
    ENGINE_GATE;
    Audio_ResumeAll();
}
BUILTIN(audio_stop_all)
{
    ENGINE_GATE;
    Audio_StopAll(false);
}
BUILTIN(audio_is_playing)
{
    ENGINE_GATE_ANSWER(ZVSetBool, false);
    // The live answer is worked out first and handed to Replay_Int, which decides what the script
    // gets. Because the gate returns earlier, a run under "-noaudio" passes nothing through the
    // replay here.
    ZVSetBool(result, Replay_Int(REPLAY_SOUND, Audio_IsPlaying(X(0)) ? 1 : 0) != 0);
}
BUILTIN(audio_is_paused)
{
    ENGINE_GATE_ANSWER(ZVSetBool, false);
    ZVSetBool(result, Replay_Int(REPLAY_SOUND, Audio_IsPaused(X(0)) ? 1 : 0) != 0);
}
BUILTIN(audio_exists)
{
    ENGINE_GATE_ANSWER(ZVSetBool, false);
    ZVSetBool(result, Audio_Exists(X(0)));
}
BUILTIN(audio_get_type)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetType(X(0)));
}
BUILTIN(audio_get_name)
{
    ENGINE_GATE;
    ZVCreateString(result, Audio_GetName(X(0)));
}
BUILTIN(audio_debug)
{
    ENGINE_GATE;
    Audio_SetDebug(H(0) > 0);
}

BUILTIN(audio_sound_gain)
{
    ENGINE_GATE;
    // A time of 0 sets the gain at once, while a negative time or one shorter than a frame fades
    // in a single step. Audio_SetGain turns a negative or NaN gain into 0. An id from
    // AUDIO_VOICE_BASE up changes one voice, a lower one the sound that its voices share.
    Audio_SetGain(X(0), FL(1), H(2));
}
BUILTIN(audio_sound_pitch)
{
    ENGINE_GATE;
    // Audio_SetPitch holds the value between 0.0039 and 256, so 0 becomes 0.0039, and NaN does
    // too. Given a sound rather than a voice, it also updates the sound's active voices,
    // multiplied by their emitter's pitch.
    Audio_SetPitch(X(0), FL(1));
}
BUILTIN(audio_sound_get_gain)
{
    ENGINE_GATE;
    // During a timed fade the gain depends on how many steps have run by now, so it goes through
    // the replay. The pitch has no timed change, and audio_sound_get_pitch answers the stored
    // value directly.
    ZVSetReal(result, Replay_Real(REPLAY_SOUND, Audio_GetGain(X(0))));
}
BUILTIN(audio_sound_get_pitch)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetPitch(X(0)));
}
BUILTIN(audio_sound_length)
{
    ENGINE_GATE;
    // The answer is -1 when the id names no sound, and also while the sound's group is still
    // loading and its length is not yet known. A script has to allow for -1 before dividing by the
    // length.
    ZVSetReal(result, Audio_GetLength(X(0)));
}
BUILTIN(audio_sound_set_track_position)
{
    ENGINE_GATE;
    // A negative or NaN position counts as 0. For a voice this seeks at once. For a sound it sets
    // where later plays start, and only if the position lies before the sound's end. A queue is
    // refused with a console message.
    Audio_SetTrackPos(X(0), FL(1));
}
BUILTIN(audio_sound_get_track_position)
{
    ENGINE_GATE;
    // A voice or queue answers its current playing position, which moves with the device and so
    // goes through the replay. A sound id answers its stored start position instead.
    ZVSetReal(result, Replay_Real(REPLAY_SOUND, Audio_GetTrackPos(X(0))));
}
BUILTIN(audio_master_gain)
{
    ENGINE_GATE;
    // The short form always means listener 0; audio_set_master_gain takes the listener's index
    // first.
    Audio_SetMasterGain(0, V(0));
}
BUILTIN(audio_set_master_gain)
{
    ENGINE_GATE;
    Audio_SetMasterGain(X(0), V(1));
}
BUILTIN(audio_get_master_gain)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetMasterGain(X(0)));
}

BUILTIN(audio_emitter_create)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_CreateEmitter());
}
BUILTIN(audio_emitter_free)
{
    ENGINE_GATE;
    Audio_FreeEmitter(X(0));
}
BUILTIN(audio_emitter_exists)
{
    ENGINE_GATE;
    ZVSetBool(result, Audio_EmitterExists(X(0)));
}
BUILTIN(audio_emitter_position)
{
    ENGINE_GATE;
    Audio_SetEmitterPosition(X(0), V(1), V(2), V(3));
}
BUILTIN(audio_emitter_velocity)
{
    ENGINE_GATE;
    Audio_SetEmitterVelocity(X(0), V(1), V(2), V(3));
}
BUILTIN(audio_emitter_gain)
{
    ENGINE_GATE;
    Audio_SetEmitterGain(X(0), float(R(1)));
}
BUILTIN(audio_emitter_pitch)
{
    ENGINE_GATE;
    Audio_SetEmitterPitch(X(0), float(R(1)));
}
BUILTIN(audio_emitter_falloff)
{
    ENGINE_GATE;
    Audio_SetEmitterFalloff(X(0), float(R(1)), float(R(2)), float(R(3)));
}
BUILTIN(audio_emitter_get_gain)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetEmitterGain(X(0)));
}
BUILTIN(audio_emitter_get_pitch)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetEmitterPitch(X(0)));
}

namespace
{
// Shared by the six component getters below. component is 0, 1 or 2 for x, y or z, and anything
// else would read outside v.
void EmitterComponent(RValue* result, RValue* args, bool velocity, int32_t component)
{
    // Has no starting values, so both getters are relied on to fill all three components, for an
    // index that names no emitter as well.
    float v[3];
    if (velocity)
        Audio_GetEmitterVelocity(ZVGetIndex(args, 0), &v[0], &v[1], &v[2]);
    else
        Audio_GetEmitterPosition(ZVGetIndex(args, 0), &v[0], &v[1], &v[2]);
    ZVSetReal(result, v[component]);
}
} // namespace

BUILTIN(audio_emitter_get_x)
{
    ENGINE_GATE;
    EmitterComponent(result, args, false, 0);
}
BUILTIN(audio_emitter_get_y)
{
    ENGINE_GATE;
    EmitterComponent(result, args, false, 1);
}
BUILTIN(audio_emitter_get_z)
{
    ENGINE_GATE;
    EmitterComponent(result, args, false, 2);
}
BUILTIN(audio_emitter_get_vx)
{
    ENGINE_GATE;
    EmitterComponent(result, args, true, 0);
}
BUILTIN(audio_emitter_get_vy)
{
    ENGINE_GATE;
    EmitterComponent(result, args, true, 1);
}
BUILTIN(audio_emitter_get_vz)
{
    ENGINE_GATE;
    EmitterComponent(result, args, true, 2);
}
BUILTIN(audio_falloff_set_model)
{
    ENGINE_GATE;
    Audio_SetFalloffModel(H(0));
}
// The forms without "set" in their name act on listener 0. The audio_listener_set forms take an
// index first, so their components start at argument 1 instead of 0.
BUILTIN(audio_listener_position)
{
    ENGINE_GATE;
    Audio_SetListenerPosition(0, V(0), V(1), V(2));
}
BUILTIN(audio_listener_velocity)
{
    ENGINE_GATE;
    Audio_SetListenerVelocity(0, V(0), V(1), V(2));
}
BUILTIN(audio_listener_orientation)
{
    ENGINE_GATE;
    Audio_SetListenerOrientation(0, V(0), V(1), V(2), V(3), V(4), V(5));
}
BUILTIN(audio_listener_set_position)
{
    ENGINE_GATE;
    Audio_SetListenerPosition(X(0), V(1), V(2), V(3));
}
BUILTIN(audio_listener_set_velocity)
{
    ENGINE_GATE;
    Audio_SetListenerVelocity(X(0), V(1), V(2), V(3));
}
BUILTIN(audio_listener_set_orientation)
{
    ENGINE_GATE;
    Audio_SetListenerOrientation(X(0), V(1), V(2), V(3), V(4), V(5), V(6));
}
BUILTIN(audio_listener_get_data)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetListenerData(X(0)));
}
BUILTIN(audio_get_listener_count)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetListenerCount());
}
BUILTIN(audio_get_listener_info)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetListenerInfo(X(0)));
}
BUILTIN(audio_get_listener_mask)
{
    ENGINE_GATE;
    // The mask goes through uint32_t before it becomes a double, so a mask with only the top bit
    // set reads as 2147483648 and not -2147483648. M turns that number back into the same 32 bits,
    // and the voice and emitter mask getters follow the same rule.
    ZVSetReal(result, double(uint32_t(Audio_GetListenerMask())));
}
BUILTIN(audio_set_listener_mask)
{
    ENGINE_GATE;
    Audio_SetListenerMask(M(0));
}
BUILTIN(audio_sound_get_listener_mask)
{
    ENGINE_GATE;
    ZVSetReal(result, double(uint32_t(Audio_GetVoiceListenerMask(X(0)))));
}
BUILTIN(audio_sound_set_listener_mask)
{
    ENGINE_GATE;
    Audio_SetVoiceListenerMask(X(0), M(1));
}
BUILTIN(audio_emitter_get_listener_mask)
{
    ENGINE_GATE;
    ZVSetReal(result, double(uint32_t(Audio_GetEmitterListenerMask(X(0)))));
}
BUILTIN(audio_emitter_set_listener_mask)
{
    ENGINE_GATE;
    Audio_SetEmitterListenerMask(X(0), M(1));
}

BUILTIN(audio_group_load)
{
    ENGINE_GATE;
    // Audio_Running is tested first, so with the engine not running the answer is false and the
    // group table is not touched. audio_group_unload follows the same order.
    ZVSetBool(result, Audio_Running() && CAudioGroupTable::Load(X(0)));
}
BUILTIN(audio_group_unload)
{
    ENGINE_GATE;
    ZVSetBool(result, Audio_Running() && CAudioGroupTable::Unload(X(0)));
}
BUILTIN(audio_group_is_loaded)
{
    ENGINE_GATE;
    // A group is loaded once its loader thread has prepared it, whose pace is the machine's: a played-back run
    // takes the answers its recording kept.
    ZVSetBool(result, Replay_Int(REPLAY_AUDIOGROUP, CAudioGroupTable::IsLoaded(X(0)) ? 1 : 0) != 0);
}
BUILTIN(audio_group_load_progress)
{
    ENGINE_GATE;
    // Progress depends on the loader thread's pace just as the loaded state does, so it uses the
    // same REPLAY_AUDIOGROUP channel.
    ZVSetReal(result, double(Replay_Int(REPLAY_AUDIOGROUP, CAudioGroupTable::LoadProgress(X(0)))));
}
BUILTIN(audio_group_name)
{
    ENGINE_GATE;
    ZVCreateString(result, CAudioGroupTable::GetName(X(0)));
}
BUILTIN(audio_group_stop_all)
{
    ENGINE_GATE;
    Audio_StopGroup(X(0));
}
BUILTIN(audio_group_set_gain)
{
    ENGINE_GATE;
    // Audio_SetGroupGain walks the asset table and calls Audio_SetGain on each sound of the group,
    // so the time and gain rules of audio_sound_gain hold here. Buffer sounds, queues and streams
    // are not in that table and keep their gain.
    Audio_SetGroupGain(X(0), FL(1), H(2));
}

BUILTIN(audio_create_buffer_sound)
{
    ENGINE_GATE;
    // Only the first argument is a handle, so only it can become -1. The others are clamped: a
    // 64-bit length of 4294967297 arrives as 2147483647, where its low 32 bits would pass for a
    // length of 1.
    ZVSetReal(result, Audio_CreateBufferSound(X(0), H(1), H(2), H(3), H(4), H(5)));
}
BUILTIN(audio_free_buffer_sound)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_FreeBufferSound(X(0)));
}
BUILTIN(audio_create_play_queue)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_CreatePlayQueue(H(0), H(1), H(2)));
}
BUILTIN(audio_free_play_queue)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_FreePlayQueue(X(0)));
}
BUILTIN(audio_queue_sound)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_QueueSound(X(0), X(1), H(2), H(3)));
}
BUILTIN(audio_start_recording)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_StartRecording(X(0)));
}
BUILTIN(audio_stop_recording)
{
    ZVSetReal(result, Audio_StopRecording(X(0)));
}
BUILTIN(audio_get_recorder_count)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetRecorderCount());
}
BUILTIN(audio_get_recorder_info)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_GetRecorderInfo(X(0)));
}
BUILTIN(audio_create_stream)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_CreateStream(ZVGetString(args, 0)));
}
BUILTIN(audio_destroy_stream)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_DestroyStream(X(0)));
}

BUILTIN(audio_create_sync_group)
{
    ENGINE_GATE;
    ZVSetReal(result, Audio_CreateSyncGroup(H(0) > 0));
}
BUILTIN(audio_destroy_sync_group)
{
    ENGINE_GATE;
    Audio_DestroySyncGroup(X(0));
}
BUILTIN(audio_play_in_sync_group)
{
    ENGINE_GATE_ANSWER(ZVSetReal, -1);
    // Answers a voice as audio_play_sound does, hence the same silent -1 under "-noaudio".
    ZVSetReal(result, Audio_PlayInSyncGroup(X(0), X(1)));
}
BUILTIN(audio_start_sync_group)
{
    ENGINE_GATE;
    Audio_StartSyncGroup(X(0));
}
BUILTIN(audio_stop_sync_group)
{
    ENGINE_GATE;
    Audio_StopSyncGroup(X(0));
}
BUILTIN(audio_pause_sync_group)
{
    ENGINE_GATE;
    Audio_PauseSyncGroup(X(0));
}
BUILTIN(audio_resume_sync_group)
{
    ENGINE_GATE;
    Audio_ResumeSyncGroup(X(0));
}
BUILTIN(audio_sync_group_get_track_pos)
{
    ENGINE_GATE;
    // The position moves with the device's own clock, so a played-back run has to be given the
    // recorded one.
    ZVSetReal(result, Replay_Real(REPLAY_SOUND, Audio_GetSyncGroupTrackPos(X(0))));
}
BUILTIN(audio_sync_group_is_playing)
{
    ENGINE_GATE;
    ZVSetBool(result, Replay_Int(REPLAY_SOUND, Audio_SyncGroupIsPlaying(X(0)) ? 1 : 0) != 0);
}
BUILTIN(audio_sync_group_debug)
{
    ENGINE_GATE;
    Audio_SetSyncGroupDebug(X(0));
}

// The music built-ins only print a notice and play nothing. They stay registered because dropping
// their rows would shift the ids of the rows after them.
BUILTIN(audio_play_music)
{
    ENGINE_GATE;
    RunnerConsole.Output("audio_play_music :: deprecated function\n");
}
BUILTIN(audio_stop_music)
{
    ENGINE_GATE;
    RunnerConsole.Output("audio_stop_music :: deprecated function\n");
}
BUILTIN(audio_pause_music)
{
    ENGINE_GATE;
    RunnerConsole.Output("audio_pause_music :: deprecated function\n");
}
BUILTIN(audio_resume_music)
{
    ENGINE_GATE;
    RunnerConsole.Output("audio_resume_music :: deprecated function\n");
}
BUILTIN(audio_music_is_playing)
{
    ENGINE_GATE;
    RunnerConsole.Output("audio_music_is_playing :: deprecated function\n");
    // The one music built-in that sets a result: music is reported as not playing, as the number 0
    // and not a bool.
    ZVSetReal(result, 0.0);
}
BUILTIN(audio_music_gain)
{
    ENGINE_GATE;
    RunnerConsole.Output("audio_music_gain :: deprecated function\n");
}

// --- CD and media control: no gate ------------------------------------------------------------------------

BUILTIN(cd_init)
{
    CDAudio_Init();
}
BUILTIN(cd_present)
{
    ZVSetBool(result, CDAudio_Present());
}
BUILTIN(cd_number)
{
    ZVSetReal(result, CDAudio_TrackCount());
}
BUILTIN(cd_playing)
{
    ZVSetBool(result, CDAudio_Playing());
}
BUILTIN(cd_paused)
{
    ZVSetBool(result, CDAudio_Paused());
}
BUILTIN(cd_track)
{
    ZVSetReal(result, CDAudio_Track());
}
BUILTIN(cd_length)
{
    ZVSetReal(result, CDAudio_Length());
}
BUILTIN(cd_track_length)
{
    ZVSetReal(result, CDAudio_TrackLength(I(0)));
}
BUILTIN(cd_position)
{
    ZVSetReal(result, CDAudio_Position());
}
BUILTIN(cd_track_position)
{
    ZVSetReal(result, CDAudio_TrackPosition());
}
BUILTIN(cd_play)
{
    CDAudio_Play(I(0), I(1));
}
BUILTIN(cd_stop)
{
    CDAudio_Stop();
}
BUILTIN(cd_pause)
{
    CDAudio_Pause();
}
BUILTIN(cd_resume)
{
    CDAudio_Resume();
}
BUILTIN(cd_set_position)
{
    CDAudio_SetPosition(I(0));
}
BUILTIN(cd_set_track_position)
{
    CDAudio_SetTrackPosition(I(0));
}
BUILTIN(cd_open_door)
{
    CDAudio_OpenDoor();
}
BUILTIN(cd_close_door)
{
    CDAudio_CloseDoor();
}
BUILTIN(MCI_command)
{
    // Zeroed, so a command that writes no reply still leaves a terminated string for the result.
    // Its size goes to mciSendStringA, which keeps a long reply inside the buffer.
    char answer[256] = {};
    const char* command = ZVGetString(args, 0);
    // The null at the end is the callback window, so a command that asks for notification has no
    // window to send it to.
    mciSendStringA(command != nullptr ? command : "", answer, sizeof answer, nullptr);
    ZVCreateString(result, answer);
}

#undef I
#undef X
#undef R
#undef FL
#undef V

namespace
{
// One registration row, its fields in the order Function_Add takes them.
struct AudioBuiltin
{
    const char* name;
    TRoutine function;
    // The bodies index args without looking at argc, so this count must cover the highest index a
    // body reads: audio_play_sound_at reads up to args[8] and has 9. It may be larger, as for
    // sound_effect_chorus, which has 8 and reads only the first.
    int32_t arguments;
    bool flag;
};

// One identifier yields both the script name and the F_ routine, so the two cannot drift apart,
// and a row without a matching BUILTIN does not compile.
#define E(name, count, flag) {#name, F_##name, count, flag}
const AudioBuiltin AUDIO_BUILTINS[] = {
    E(sound_play, 1, false),
    E(sound_loop, 1, false),
    E(sound_stop, 1, false),
    E(sound_stop_all, 0, false),
    E(sound_isplaying, 1, false),
    E(sound_volume, 2, false),
    E(sound_fade, 3, false),
    E(sound_pan, 2, false),
    E(sound_background_tempo, 1, false),
    E(sound_global_volume, 1, false),
    E(sound_set_search_directory, 1, false),
    E(sound_effect_set, 2, true),
    E(sound_effect_chorus, 8, true),
    E(sound_effect_compressor, 7, true),
    E(sound_effect_echo, 6, true),
    E(sound_effect_flanger, 8, true),
    E(sound_effect_gargle, 3, true),
    E(sound_effect_equalizer, 4, true),
    E(sound_effect_reverb, 5, true),
    E(sound_3d_set_sound_position, 4, true),
    E(sound_3d_set_sound_velocity, 4, true),
    E(sound_3d_set_sound_distance, 3, true),
    E(sound_3d_set_sound_cone, 7, true),
    E(audio_system, 0, true),
    E(audio_channel_num, 1, true),
    E(audio_play_sound, 3, true),
    E(audio_play_sound_on, 4, true),
    E(audio_play_sound_at, 9, true),
    E(audio_stop_sound, 1, true),
    E(audio_pause_sound, 1, true),
    E(audio_resume_sound, 1, true),
    E(audio_pause_all, 0, true),
    E(audio_resume_all, 0, true),
    E(audio_stop_all, 0, true),
    E(audio_is_playing, 1, true),
    E(audio_is_paused, 1, true),
    E(audio_exists, 1, true),
    E(audio_get_type, 1, true),
    E(audio_get_name, 1, true),
    E(audio_debug, 1, false),
    E(audio_sound_gain, 3, true),
    E(audio_sound_pitch, 2, true),
    E(audio_sound_get_gain, 1, true),
    E(audio_sound_get_pitch, 1, true),
    E(audio_sound_length, 1, true),
    E(audio_sound_set_track_position, 2, true),
    E(audio_sound_get_track_position, 1, true),
    E(audio_master_gain, 1, true),
    E(audio_set_master_gain, 2, true),
    E(audio_get_master_gain, 1, true),
    E(audio_emitter_create, 0, true),
    E(audio_emitter_free, 1, true),
    E(audio_emitter_exists, 1, true),
    E(audio_emitter_position, 4, true),
    E(audio_emitter_velocity, 4, true),
    E(audio_emitter_gain, 2, true),
    E(audio_emitter_pitch, 2, true),
    E(audio_emitter_falloff, 4, true),
    E(audio_emitter_get_gain, 1, true),
    E(audio_emitter_get_pitch, 1, true),
    E(audio_emitter_get_x, 1, true),
    E(audio_emitter_get_y, 1, true),
    E(audio_emitter_get_z, 1, true),
    E(audio_emitter_get_vx, 1, true),
    E(audio_emitter_get_vy, 1, true),
    E(audio_emitter_get_vz, 1, true),
    E(audio_falloff_set_model, 1, true),
    E(audio_listener_position, 3, true),
    E(audio_listener_velocity, 3, true),
    E(audio_listener_orientation, 6, true),
    E(audio_listener_set_position, 4, true),
    E(audio_listener_set_velocity, 4, true),
    E(audio_listener_set_orientation, 7, true),
    E(audio_listener_get_data, 1, true),
    E(audio_get_listener_count, 0, true),
    E(audio_get_listener_info, 1, true),
    E(audio_get_listener_mask, 0, true),
    E(audio_set_listener_mask, 1, true),
    E(audio_sound_get_listener_mask, 1, true),
    E(audio_sound_set_listener_mask, 2, true),
    E(audio_emitter_get_listener_mask, 1, true),
    E(audio_emitter_set_listener_mask, 2, true),
    E(audio_group_load, 1, false),
    E(audio_group_unload, 1, false),
    E(audio_group_is_loaded, 1, false),
    E(audio_group_load_progress, 1, false),
    E(audio_group_name, 1, false),
    E(audio_group_stop_all, 1, false),
    E(audio_group_set_gain, 3, false),
    E(audio_create_buffer_sound, 6, false),
    E(audio_free_buffer_sound, 1, false),
    E(audio_create_play_queue, 3, false),
    E(audio_free_play_queue, 1, false),
    E(audio_queue_sound, 4, false),
    E(audio_start_recording, 1, false),
    E(audio_stop_recording, 1, false),
    E(audio_get_recorder_count, 0, false),
    E(audio_get_recorder_info, 1, false),
    E(audio_create_stream, 1, false),
    E(audio_destroy_stream, 1, false),
    E(audio_create_sync_group, 1, false),
    E(audio_destroy_sync_group, 1, false),
    E(audio_play_in_sync_group, 4, false),
    E(audio_start_sync_group, 1, false),
    E(audio_stop_sync_group, 1, false),
    E(audio_pause_sync_group, 1, false),
    E(audio_resume_sync_group, 1, false),
    E(audio_sync_group_get_track_pos, 1, false),
    E(audio_sync_group_is_playing, 1, false),
    E(audio_sync_group_debug, 1, false),
    E(audio_play_music, 2, false),
    E(audio_stop_music, 0, true),
    E(audio_pause_music, 0, true),
    E(audio_resume_music, 0, true),
    E(audio_music_is_playing, 0, true),
    E(audio_music_gain, 2, true),
    E(cd_init, 0, true),
    E(cd_present, 0, true),
    E(cd_number, 0, true),
    E(cd_playing, 0, true),
    E(cd_paused, 0, true),
    E(cd_track, 0, true),
    E(cd_length, 0, true),
    E(cd_track_length, 1, true),
    E(cd_position, 0, true),
    E(cd_track_position, 0, true),
    E(cd_play, 2, true),
    E(cd_stop, 0, true),
    E(cd_pause, 0, true),
    E(cd_resume, 0, true),
    E(cd_set_position, 1, true),
    E(cd_set_track_position, 1, true),
    E(cd_open_door, 0, true),
    E(cd_close_door, 0, true),
    E(MCI_command, 1, true),
};
#undef E
// Catches a row dropped or added by accident at compile time. It cannot catch two rows that
// changed places, which would swap their ids without any error.
static_assert(sizeof AUDIO_BUILTINS / sizeof AUDIO_BUILTINS[0] == 135, "the audio family has 135 built-ins");
} // namespace

// Registers the rows front to back, so the table order is the registration order. Sorting or
// regrouping the table would make compiled code call the wrong built-ins.
void Audio_InitFunctions()
{
    for (const AudioBuiltin& b : AUDIO_BUILTINS)
        Function_Add(b.name, b.function, b.arguments, b.flag);
}
