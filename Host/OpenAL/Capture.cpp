// Capture devices: OpenAL's capture devices by name, and an in-process device that tests feed.
#include "Host/OpenAL/OpenAL.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace
{
constexpr const char* TEST_DEVICE_NAME = "Test Capture";

// Guards s_TestPresent and s_TestSamples together, so a test may feed samples on one thread while
// another takes them. The capturing flag in a handle is not under it.
std::mutex s_TestLock;
bool s_TestPresent = false;
std::deque<int16_t> s_TestSamples;
} // namespace

// A handle either wraps an OpenAL capture device or, when device is null, reads the one queue in
// s_TestSamples; the functions below branch on that. Two handles on the test device would share
// the queue, so a sample taken through one is gone for the other.
struct HostCaptureDevice
{
    ALCdevice* device = nullptr; // null for the test device
    bool capturing = false;
};

std::vector<std::string> HostCapture_DeviceNames()
{
    std::vector<std::string> names;
    // OpenAL answers one block of names, each ended by a zero, with an empty name closing the
    // list: "A\0B\0\0" yields A and B. Hence the step of length plus one below.
    const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    while (list != nullptr && *list != '\0')
    {
        names.emplace_back(list);
        list += std::strlen(list) + 1;
    }
    std::lock_guard<std::mutex> lock(s_TestLock);
    if (s_TestPresent) names.emplace_back(TEST_DEVICE_NAME);
    return names;
}

HostCaptureDevice* HostCapture_Open(const char* name, uint32_t rate, int32_t bufferSamples)
{
    if (name == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> lock(s_TestLock);
        // The test device is looked at first, so while it is registered its name never reaches
        // OpenAL. Opening it drops whatever was fed earlier.
        if (s_TestPresent && std::strcmp(name, TEST_DEVICE_NAME) == 0)
        {
            s_TestSamples.clear();
            return new HostCaptureDevice();
        }
    }
    ALCdevice* device = alcCaptureOpenDevice(name, rate, AL_FORMAT_MONO16, bufferSamples);
    if (device == nullptr) return nullptr;
    auto* capture = new HostCaptureDevice();
    capture->device = device;
    return capture;
}

void HostCapture_Start(HostCaptureDevice* device)
{
    if (device == nullptr) return;
    device->capturing = true;
    if (device->device != nullptr) alcCaptureStart(device->device);
}

void HostCapture_Stop(HostCaptureDevice* device)
{
    if (device == nullptr) return;
    device->capturing = false;
    if (device->device != nullptr) alcCaptureStop(device->device);
}

void HostCapture_Close(HostCaptureDevice* device)
{
    if (device == nullptr) return;
    if (device->device != nullptr) alcCaptureCloseDevice(device->device);
    delete device;
}

int32_t HostCapture_Available(HostCaptureDevice* device)
{
    if (device == nullptr) return 0;
    if (device->device == nullptr)
    {
        // Feeding does not look at capturing: 480 samples fed while stopped count as 0 here and as
        // 480 once the device is started.
        std::lock_guard<std::mutex> lock(s_TestLock);
        return device->capturing ? int32_t(s_TestSamples.size()) : 0;
    }
    ALCint samples = 0;
    alcGetIntegerv(device->device, ALC_CAPTURE_SAMPLES, 1, &samples);
    return samples;
}

void HostCapture_Take(HostCaptureDevice* device, int16_t* out, int32_t samples)
{
    if (device == nullptr || samples <= 0) return;
    if (device->device == nullptr)
    {
        std::lock_guard<std::mutex> lock(s_TestLock);
        // Asking for 100 with 60 queued writes 60 and leaves the rest of out untouched.
        const int32_t n = std::min<int32_t>(samples, int32_t(s_TestSamples.size()));
        for (int32_t i = 0; i < n; ++i)
        {
            out[i] = s_TestSamples.front();
            s_TestSamples.pop_front();
        }
        return;
    }
    alcCaptureSamples(device->device, out, samples);
}

void HostCapture_SetTestDevice(bool present)
{
    std::lock_guard<std::mutex> lock(s_TestLock);
    // Switching either way empties the queue, so one test's samples do not reach the next.
    s_TestPresent = present;
    s_TestSamples.clear();
}

void HostCapture_TestFeed(const int16_t* samples, int32_t count)
{
    std::lock_guard<std::mutex> lock(s_TestLock);
    for (int32_t i = 0; i < count; ++i)
        s_TestSamples.push_back(samples[i]);
}
