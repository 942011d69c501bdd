// Positional sound: the one listener, the emitters that voices follow, and the distance model.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct CAudioVoice;

struct CAudioListener
{
    float m_Position[3] = {0, 0, 0};
    float m_Velocity[3] = {0, 0, 0};
    float m_Orientation[6] = {0, 0, 1, 0, 1, 0};
    float m_Gain = 1.0f;

    void SetGain(float gain);
    void Apply();
};

struct CAudioEmitter
{
    float m_Position[3] = {0, 0, 0};
    float m_Velocity[3] = {0, 0, 0};
    bool m_Active = false;
    float m_FalloffReference = 100.0f;
    float m_FalloffMaximum = 100000.0f;
    float m_FalloffFactor = 1.0f;
    float m_Gain = 1.0f;
    float m_Pitch = 1.0f;
    int32_t m_ListenerMask = 1;
    std::vector<CAudioVoice*> m_Voices;

    void Reset();
    void AddVoice(CAudioVoice* voice);
    void RemoveVoice(CAudioVoice* voice);
};

extern std::unique_ptr<CAudioListener> g_pAudioListener;
extern int32_t g_AudioDefaultListenerMask;
extern std::vector<CAudioEmitter*> g_AudioEmitters;

void Audio_CreateListener();
void Audio_FreeEmitters();
// At a game's end: every emitter is free again with its defaults, and the voices it listed forget it.
void Audio_ResetEmitters();
// At a game's end: the listener's place, velocity, facing and gain, the default listener mask and the falloff
// model, as a new game has them; the device is told.
void Audio_ResetListener();
void Audio_TickEmitters();
CAudioEmitter* Audio_GetEmitter(int32_t index);
// A place as the device is handed it, each component held within half the float range: the device finds a
// sound's direction by subtracting the listener's place in single precision, and two places farther apart than
// the largest float left it no number there, and the sound came out as one held sample value.
void Audio_DevicePlace(const float* place, float* out);

void Audio_SetListenerPosition(int32_t index, float x, float y, float z);
void Audio_SetListenerVelocity(int32_t index, float x, float y, float z);
void Audio_SetListenerOrientation(int32_t index, float ax, float ay, float az, float ux, float uy, float uz);
int32_t Audio_GetListenerData(int32_t index);
void Audio_SetMasterGain(int32_t index, float gain);
float Audio_GetMasterGain(int32_t index);
int32_t Audio_GetListenerMask();
void Audio_SetListenerMask(int32_t mask);
int32_t Audio_GetListenerInfo(int32_t index);
int32_t Audio_GetListenerCount();
void Audio_SetFalloffModel(int32_t model);
int32_t Audio_GetVoiceListenerMask(int32_t id);
void Audio_SetVoiceListenerMask(int32_t id, int32_t mask);

int32_t Audio_CreateEmitter();
void Audio_FreeEmitter(int32_t index);
bool Audio_EmitterExists(int32_t index);
void Audio_SetEmitterPosition(int32_t index, float x, float y, float z);
void Audio_SetEmitterVelocity(int32_t index, float x, float y, float z);
void Audio_GetEmitterPosition(int32_t index, float* x, float* y, float* z);
void Audio_GetEmitterVelocity(int32_t index, float* x, float* y, float* z);
void Audio_SetEmitterFalloff(int32_t index, float reference, float maximum, float factor);
void Audio_SetEmitterGain(int32_t index, float gain);
float Audio_GetEmitterGain(int32_t index);
void Audio_SetEmitterPitch(int32_t index, float pitch);
float Audio_GetEmitterPitch(int32_t index);
int32_t Audio_GetEmitterListenerMask(int32_t index);
void Audio_SetEmitterListenerMask(int32_t index, int32_t mask);
