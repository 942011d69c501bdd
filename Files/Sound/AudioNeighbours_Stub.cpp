// Stand-in for the asynchronous event queue until its owner lands: events are remembered, not fired.
#include "Files/Sound/AudioNeighbours.h"

#include "Files/Buffer/IBuffer.h"

#include <vector>

struct PostedAudioEvent
{
    int32_t map, buffer, event;
};
std::vector<PostedAudioEvent> g_PostedAudioEvents;

void Async_PostMapEvent(int32_t map, int32_t event)
{
    g_PostedAudioEvents.push_back({map, -1, event});
}

void Async_PostMapBufferEvent(int32_t map, int32_t buffer, int32_t event)
{
    g_PostedAudioEvents.push_back({map, buffer, event});
    Buffer_Delete(buffer);
}
