// What the audio engine calls of the files and data-structure modules, by their final names.
#pragma once

#include <cstdint>

// Queues a finished request whose asynchronous event fires with the map in the frame's async stage.
void Async_PostMapEvent(int32_t map, int32_t event);
// The same, and the buffer is deleted after the event has run.
void Async_PostMapBufferEvent(int32_t map, int32_t buffer, int32_t event);
// n triples {key, real, text or null}: a new ds_map holding the text when given, else the real.
int32_t CreateDsMapFromPairs(int32_t count, ...);
