// The default playback device.
#include "Host/OpenAL/OpenAL.h"

#include <AL/alext.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The library's default of 256 sources is 64 sounds of the older layer at four sources each: the 65th and every
// one after it got none and played nothing, and music, which takes a source of its own, could not be opened. This
// is room for a thousand such sounds beside the engine's pool and the music; a source costs nothing until it is
// made, and a count the user's configuration sets still wins.
constexpr ALCint kMonoSources = 4096;

void AskForSources()
{
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? alcGetContextsDevice(context) : nullptr;
    if (device == nullptr || !alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) return;
    auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device, "alcResetDeviceSOFT"));
    if (reset == nullptr) return;
    ALCint mono = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    if (mono >= kMonoSources) return;
    const ALCint attributes[] = {ALC_MONO_SOURCES, kMonoSources, 0};
    reset(device, attributes);
    alcGetError(device);
}
} // namespace

bool HostAudio_OpenDefault()
{
    // The libraries write straight to file descriptor 2 while they look for a device: it points at nothing
    // for the moment of the look.
    std::fflush(stderr);
    const int saved = dup(2);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nothing >= 0) dup2(nothing, 2);
    const bool opened = alutInit(nullptr, nullptr) == AL_TRUE;
    if (opened) AskForSources();
    if (saved >= 0 && nothing >= 0) dup2(saved, 2);
    if (nothing >= 0) close(nothing);
    if (saved >= 0) close(saved);
    return opened;
}
