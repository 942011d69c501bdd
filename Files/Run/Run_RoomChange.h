// Leaving and entering rooms: the events that fire, persistent instances carried to the next room, and
// persistent rooms kept with their instances until they are entered again.
#pragma once

#include "Files/Room/Room_Class.h"

#include <cstdint>
#include <vector>

// One slot per room index, each null or the runtime room of that index.
extern CRoom** Run_RuntimeRooms;
extern int32_t Run_RuntimeRoomCount;
// 0 destroys every runtime room and frees the array; otherwise resizes it (new slots empty).
void RuntimeRooms_SetLength(int32_t count);

// Copies of persistent instances between leaving one room and entering the next.
extern CInstance** Run_CarryList;
extern int32_t Run_CarryCount;
// Resizes the carry-over array (0 frees it); the instances it points to are not destroyed.
void CarryList_SetLength(int32_t count);
// Destroys the instances left in the carry-over list and frees it.
void CarryList_Free();

// What is still to come of the start of the room being played while one is under way: the placed instances
// whose Create event or creation code has not run yet, in creation order, the instances that the walk of its
// Game Start or Room Start event has still to reach, and the room start's later steps. A game saved in an event
// of the room start holds it, so that a load of that game goes on from there.
struct PlacedCreation
{
    int32_t id;
    bool create; // the Create event is still to come, as well as the creation code
};
constexpr uint32_t ROOM_START_GAME_START = 1;
constexpr uint32_t ROOM_START_ROOM_CODE = 2;
constexpr uint32_t ROOM_START_ROOM_START_EVENT = 4;
constexpr uint32_t ROOM_START_ALL_STEPS = 7;
struct RoomStartRest
{
    std::vector<PlacedCreation> placed;
    int32_t walkEvent = 0; // the Other event whose walk was under way (Game Start or Room Start), or 0
    std::vector<int32_t> walk;
    uint32_t steps = 0;
    bool Empty() const { return placed.empty() && walkEvent == 0 && steps == 0; }
};
// The rest of the room start under way in the room being played; empty when none is.
RoomStartRest Run_RoomStartRest();
// Goes on with the start of the room being played from where a loaded game left it: the instances take their
// Create events and creation code (that of their room's placed instance of the id), the walk left goes on, then
// the steps follow.
void Run_ResumeRoomStart(const RoomStartRest& rest);

// What is still to come of a room change whose Room End walk is under way in the room being played: the room it
// goes to and the instances the walk has still to reach. A game saved in a Room End event of a room change holds
// it, so that a load of that game leaves the room as it was being left and enters the room it was going to. The
// end of a game is no room change: a game saved in its Room End or Game End loads in its room.
struct RoomEndRest
{
    int32_t to = -1;
    std::vector<int32_t> walk;
    bool Empty() const { return to < 0; }
};
RoomEndRest Run_RoomEndRest();
// Goes on with the room change a loaded game was saved in: Room End to the instances it had still to reach, the
// rest of leaving the room, and the room it went to is entered.
void Run_ResumeRoomEnd(const RoomEndRest& rest);

void Run_EndRoom(bool gameEnding);
void Run_StartRoom(int32_t room, bool first);
void Run_GotoRoom(int32_t room);

// object_delete: the object goes, and every instance the run holds outside the object's own list (the current
// room's deactivated ones, those of kept rooms, those carried to the next room and those queued for an object
// change) forgets it first, so that none joins the lists of the freed object when woken or entered again.
bool Run_DeleteObject(int32_t index);
