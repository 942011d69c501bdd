// Game save and load: snapshots of the running game written at once, loads applied at the next frame.
#pragma once

#include <cstdint>

class IBuffer;
struct SavedGame;

// The format number that opens every saved game.
constexpr int32_t SAVEGAME_FORMAT = 851;
// The word that opens the block a game saved while its room starts ends with.
constexpr int32_t SAVEGAME_ROOM_START_MARKER = 0x54534D52;
// The word that opens the block of the global variables kept by name, after the virtual keys.
constexpr int32_t SAVEGAME_NAMED_GLOBALS_MARKER = 0x4C424C47;
// The word that opens the block a game saved in the Room End of a room change holds, before a room start's.
constexpr int32_t SAVEGAME_ROOM_END_MARKER = 0x444E4552;

// game_save_buffer: writes the snapshot at the buffer's position; false when no buffer has that index.
bool SaveGame_ToBuffer(int32_t bufferIndex);
// game_save: writes the snapshot as the whole file of that name in the save area. A snapshot that does not fit
// in largest bytes (by default, all a buffer can hold) is not written: the file there stays, and the console
// says the save failed.
void SaveGame_ToFile(const char* name, int32_t largest = INT32_MAX);
// game_load: reads the file (save area first, then the game bundle) and queues it.
void LoadGame_FromFile(const char* name);
// game_load_buffer: queues the buffer for the next frame; false when nothing was queued.
bool LoadGame_QueueBuffer(int32_t bufferIndex);

// Applies the queued load, if any; called by the frame before its stages. Answers whether it applied.
// The whole stream is read before anything changes: a bad stream leaves the running game as it was.
bool LoadGame_Apply();

// Drops a queued load and its temporary buffer (end of a run).
void LoadGame_ClearQueue();

// The blocks of the stream. The readers fill a staged game and change nothing that runs.
void SaveGame_WriteRunState(IBuffer* buffer);
void SaveGame_WriteRooms(IBuffer* buffer);
// The whole stream: the run state, the globals, the rooms and the virtual keys, in that order, then the globals
// kept by name and, when it is written in an event of a room change, what is left of the room's end or start.
void SaveGame_WriteSnapshot(IBuffer* buffer);
bool LoadGame_ReadRunState(IBuffer* buffer, SavedGame* saved);
bool LoadGame_ReadRooms(IBuffer* buffer, SavedGame* saved);

// Reads a whole stream into a staged game and discards it: true when LoadGame_Apply would accept it.
bool LoadGame_Check(IBuffer* buffer);
