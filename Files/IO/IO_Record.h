// "-record" and "-playback": every frame's keyboard and mouse state written to, or fed back from, a file
// of 3034-byte frames without a header.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t IO_RECORD_FRAME_SIZE = 3034;

// Opens the file named on the command line; playback wins when both were asked for. A file that cannot
// be opened leaves the feature off.
void IO_OpenRecording();
void IO_CloseRecording();
bool IO_RecordActive();
bool IO_PlaybackActive();
void IO_RecordFrame();
void IO_PlaybackFrame();
// Playback was asked for on the command line; the pads come from the recording being played back (and, before it is
// opened, while one is asked for): the live pads are then neither scanned nor polled.
bool IO_PlaybackRequested();
bool IO_PadsFromRecording();

// The current state as one frame, and a frame (or the first size bytes of one) read back over it: only
// fields read in full change.
void IO_FrameToBytes(uint8_t* out);
void IO_FrameFromBytes(const uint8_t* bytes, size_t size);
