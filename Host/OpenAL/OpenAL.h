// The audio device interface the runner talks to: OpenAL Soft (playback and capture) and freealut
// (context set-up and WAV images in memory). Only this folder names the library's headers.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alut.h>

#include <cstdint>
#include <string>
#include <vector>

// Capture goes through this layer so that tests can offer a device of their own: the null output back end
// has no capture devices.
struct HostCaptureDevice;

// The names of the capture devices: the system's, then the test device when one is registered.
std::vector<std::string> HostCapture_DeviceNames();
// Opens a device by name for 16-bit mono capture; null when it cannot be opened.
HostCaptureDevice* HostCapture_Open(const char* name, uint32_t rate, int32_t bufferSamples);
void HostCapture_Start(HostCaptureDevice* device);
void HostCapture_Stop(HostCaptureDevice* device);
void HostCapture_Close(HostCaptureDevice* device);
// Samples waiting to be taken.
int32_t HostCapture_Available(HostCaptureDevice* device);
// Takes that many 16-bit samples (no more than are available).
void HostCapture_Take(HostCaptureDevice* device, int16_t* out, int32_t samples);

// A device named "Test Capture" whose samples the test feeds; present until switched off.
void HostCapture_SetTestDevice(bool present);
void HostCapture_TestFeed(const int16_t* samples, int32_t count);

// A loopback device: a context whose output is rendered on demand into memory, as 16-bit stereo at the
// given rate. Opening makes its context current; closing ends it. False when the extension is missing.
bool HostAudio_OpenLoopback(int32_t rate);
void HostAudio_Render(int16_t* out, int32_t frames);
void HostAudio_CloseLoopback();

// Opens the default playback device and makes its context current (through freealut). The sound libraries'
// own complaints about a machine without a sound device (their lines on the standard error) are kept off the
// console: the caller says it once, in the game's words. False when no device opened.
bool HostAudio_OpenDefault();
