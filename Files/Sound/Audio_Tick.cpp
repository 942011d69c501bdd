// The engine's per-frame work, and the switches of its two debug overlays.
#include "Files/Base/Options.h"
#include "Files/Base/RunConfig.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Group.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Host/OpenAL/OpenAL.h"

// Carries voices through their fades and gentle stops once per call, and does nothing until the
// engine is enabled and initialised. Both overlay switches overwrite one shared flag word, so
// setting either drops the other's flag.
void Audio_Tick()
{
    if (!g_Options.audioEngine || !g_Audio.initialised) return;
    CAudioGroupTable::Tick();
    if (g_pAudioListener != nullptr) g_pAudioListener->Apply();
    Audio_CheckError("Audio_Tick Start");
    COggAudio::ReleaseFinishedVoices();
    Audio_StepSoundFades();
    for (CAudioVoice* voice : g_Audio.voices)
    {
        if (!voice->m_Active) continue;
        if (voice->m_Stopping != 0)
        {
            // Voice_Stop mutes the source and sets 1; this tick makes it 2 and stops for real. A
            // streamed voice may stay active, so the next tick's 3 resets to 0.
            ++voice->m_Stopping;
            if (voice->m_Stopping > 2)
                voice->m_Stopping = 0;
            else if (voice->m_Stopping == 2)
                Voice_Stop(voice, true);
            continue;
        }
        Audio_StepVoiceFade(voice);
        const uint32_t source = Voice_Source(voice);
        if (source != 0) alSourcef(source, AL_GAIN, Voice_SourceGain(voice));
    }
    Audio_TickEmitters();
    Audio_TickRecorders();
    Audio_DrainQueues();
    Audio_FreeRetiredSounds();
    Audio_CheckError("Audio_Tick End");
}

void Audio_SetDebug(bool on)
{
    g_OverlayFlags = on ? 16 : 0;
}

void Audio_SetSyncGroupDebug(int32_t id)
{
    // An id of -1 clears the word, including the 16 set by Audio_SetDebug.
    g_OverlayFlags = id == -1 ? 0 : 32;
    g_AudioDebugSyncGroup = id;
}
