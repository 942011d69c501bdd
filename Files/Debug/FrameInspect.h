// What the player sees, written frame by frame for tests of whole runs: "-inspect FILE" writes a line
// "frame N hash H" for every frame, H a 64-bit hash of the finished back buffer; "-inspectat N,N,..." adds, at
// those frames, the picture, the room, the objects present, the texts drawn and the files of the save area:
//   picture <width> <height> <path>            the frame's pixels in FILE.N.bgra: rows from the top, 4 bytes
//                                              a pixel (blue, green, red, alpha)
//   room <index> <name>
//   object <name> <count>                      one line per object with instances, by name
//   text <gui|room> <x> <y> <alpha> <text>     every text drawn in the frame, in drawing order
//   file <path> <size>                         every file of the save area, by path
//   end <N>
// Texts escape a backslash as "\\" and a line break as "\n". Frames count from 0, as input frames do.
#pragma once

#include <cstdint>
#include <set>
#include <string>

// False, with the item, when the frame list holds one that is not a whole frame number: nothing is inspected.
bool FrameInspect_Init(const char* file, const char* frames, std::string* bad);
// The frames of a list "N,N,...": false with the first bad item (empty, signed, not decimal, too large).
bool FrameInspect_ParseFrames(const char* frames, std::set<int64_t>* chosen, std::string* bad);
void FrameInspect_Shutdown();
bool FrameInspect_Active();
// The run loop arms the inspection just before it ends a frame of its own; the device calls
// FrameInspect_FrameFinished with the frame in the back buffer, before showing it.
void FrameInspect_Arm();
void FrameInspect_FrameFinished();
// Registers FrameInspect_FrameFinished as the display service of a finished frame and FrameInspect_Arm as the
// tick's service of a drawn frame (Files/Base/FrameServices.h).
void FrameInspect_RegisterDisplayService();

// FNV-1a over bytes, 64 bits.
uint64_t FrameInspect_Hash(const void* bytes, uint64_t size, uint64_t hash = 0xcbf29ce484222325ull);
