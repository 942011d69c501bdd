// The loopback device of OpenAL Soft, for rendering output into memory instead of a sound card.
#include "Host/OpenAL/OpenAL.h"

#include <AL/alext.h>

namespace
{
ALCdevice* s_Device = nullptr;
ALCcontext* s_Context = nullptr;
LPALCRENDERSAMPLESSOFT s_Render = nullptr;
} // namespace

bool HostAudio_OpenLoopback(int32_t rate)
{
    if (s_Device != nullptr) return true;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    s_Render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || s_Render == nullptr) return false;
    s_Device = open(nullptr);
    if (s_Device == nullptr) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, rate, 0};
    s_Context = alcCreateContext(s_Device, attributes);
    if (s_Context == nullptr)
    {
        alcCloseDevice(s_Device);
        s_Device = nullptr;
        return false;
    }
    alcMakeContextCurrent(s_Context);
    // WAV images are still read through freealut, which must be initialised without a context of its own.
    alutInitWithoutContext(nullptr, nullptr);
    return true;
}

void HostAudio_Render(int16_t* out, int32_t frames)
{
    if (s_Device != nullptr) s_Render(s_Device, out, frames);
}

void HostAudio_CloseLoopback()
{
    if (s_Context != nullptr)
    {
        alutExit();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_Context);
    }
    if (s_Device != nullptr) alcCloseDevice(s_Device);
    s_Context = nullptr;
    s_Device = nullptr;
}
