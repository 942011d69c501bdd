// The default playback device.
#include "Host/OpenAL/OpenAL.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

bool HostAudio_OpenDefault()
{
    // The libraries write straight to file descriptor 2 while they look for a device: it points at nothing
    // for the moment of the look.
    std::fflush(stderr);
    const int saved = dup(2);
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nothing >= 0) dup2(nothing, 2);
    const bool opened = alutInit(nullptr, nullptr) == AL_TRUE;
    if (saved >= 0 && nothing >= 0) dup2(saved, 2);
    if (nothing >= 0) close(nothing);
    if (saved >= 0) close(saved);
    return opened;
}
