// MP3 music of the older sound layer and audio CD playback, through the media control interface.
#pragma once

#include <cstdint>

void MP3_Play(const char* name, bool loop);
void MP3_Stop();
void MP3_SetVolume(float volume);
bool MP3_IsPlaying();
bool MP3_IsActive();
// The alias number of the current file, 0 when none is open.
int32_t MP3_AliasNumber();
void SoundLibrary_Init();
void SoundLibrary_Quit();

void CDAudio_Init();
bool CDAudio_Present();
int32_t CDAudio_TrackCount();
bool CDAudio_Playing();
bool CDAudio_Paused();
int32_t CDAudio_Track();
int32_t CDAudio_Length();
int32_t CDAudio_TrackLength(int32_t track);
int32_t CDAudio_Position();
int32_t CDAudio_TrackPosition();
void CDAudio_Play(int32_t first, int32_t last);
void CDAudio_Stop();
void CDAudio_Pause();
void CDAudio_Resume();
void CDAudio_SetPosition(int32_t milliseconds);
void CDAudio_SetTrackPosition(int32_t milliseconds);
void CDAudio_OpenDoor();
void CDAudio_CloseDoor();
