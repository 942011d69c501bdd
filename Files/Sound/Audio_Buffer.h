// Sounds made while the game runs: buffer sounds from buffers, play queues of such pieces, streams from
// Ogg files, and recording from capture devices.
#pragma once

#include <cstdint>

struct CAudioVoice;

constexpr int32_t AUDIO_EVENT_RECORDING = 73;
constexpr int32_t AUDIO_EVENT_PLAYBACK = 74;
constexpr int32_t AUDIO_EVENT_SAVELOAD = 72;

int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
int32_t Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
int32_t Audio_FreePlayQueue(int32_t queue);
int32_t Audio_CreateStream(const char* fileName);
int32_t Audio_DestroyStream(int32_t id);
void Voice_DrainQueue(CAudioVoice* voice, int32_t queueId, bool shutdown);
void Audio_DrainQueues();

int32_t Audio_GetRecorderCount();
int32_t Audio_GetRecorderInfo(int32_t index);
int32_t Audio_StartRecording(int32_t index);
int32_t Audio_StopRecording(int32_t recorder);
void Audio_TickRecorders();
// Stops and closes every recorder; the device names of the last enumeration stay (the end of a game).
void Audio_StopRecorders();
void Audio_FreeRecorders();
// Frees every buffer sound, play queue and stream.
void Audio_FreeRuntimeSounds();
// Frees the destroyed streams that no decoder thread reads any more.
void Audio_FreeRetiredSounds();
