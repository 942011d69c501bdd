// One event's code, and the numbering of event kinds and numbers that the whole runner shares.
#pragma once

#include "Files/Object/Event_Main.h"

#include <cstdint>

class CCode;
class CInstance;

enum EventKind : int32_t
{
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4, // numbered by the other object's index
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
};

enum EventStepNumber : int32_t
{
    EVENT_STEP_NORMAL = 0,
    EVENT_STEP_BEGIN = 1,
    EVENT_STEP_END = 2,
};

enum EventOtherNumber : int32_t
{
    EVENT_OTHER_OUTSIDE = 0,
    EVENT_OTHER_BOUNDARY = 1,
    EVENT_OTHER_GAME_START = 2,
    EVENT_OTHER_GAME_END = 3,
    EVENT_OTHER_ROOM_START = 4,
    EVENT_OTHER_ROOM_END = 5,
    EVENT_OTHER_NO_MORE_LIVES = 6,
    EVENT_OTHER_ANIMATION_END = 7,
    EVENT_OTHER_END_OF_PATH = 8,
    EVENT_OTHER_NO_MORE_HEALTH = 9,
    EVENT_OTHER_USER0 = 10, // user events 0 to 15 are 10 to 25
    EVENT_OTHER_CLOSE_BUTTON = 30,
    EVENT_OTHER_OUTSIDE_VIEW0 = 40,
    EVENT_OTHER_BOUNDARY_VIEW0 = 50,
    EVENT_OTHER_ANIMATION_UPDATE = 58,
    EVENT_OTHER_ASYNC_IMAGE_LOADED = 60,
    EVENT_OTHER_ASYNC_SOUND_LOADED = 61,
    EVENT_OTHER_ASYNC_HTTP = 62,
    EVENT_OTHER_ASYNC_DIALOG = 63,
    EVENT_OTHER_ASYNC_IAP = 66,
    EVENT_OTHER_ASYNC_CLOUD = 67,
    EVENT_OTHER_ASYNC_NETWORKING = 68,
    EVENT_OTHER_ASYNC_STEAM = 69,
    EVENT_OTHER_ASYNC_SOCIAL = 70,
    EVENT_OTHER_ASYNC_PUSH = 71,
    EVENT_OTHER_ASYNC_SAVE_LOAD = 72,
    EVENT_OTHER_ASYNC_AUDIO_RECORDING = 73,
    EVENT_OTHER_ASYNC_AUDIO_PLAYBACK = 74,
    EVENT_OTHER_ASYNC_SYSTEM = 75,
};

enum EventDrawNumber : int32_t
{
    EVENT_DRAW_NORMAL = 0,
    EVENT_DRAW_GUI = 64,
    EVENT_DRAW_PENDING = 65, // fired by the frame on a pending flag
    EVENT_DRAW_BEGIN = 72,
    EVENT_DRAW_END = 73,
    EVENT_DRAW_GUI_BEGIN = 74,
    EVENT_DRAW_GUI_END = 75,
    EVENT_DRAW_PRE = 76,
    EVENT_DRAW_POST = 77,
};

// Event numbers of one kind that the per-event object lists cover: every key code of the keyboard kinds.
constexpr int32_t EVENT_NUMBERS = 256;

class CEvent
{
public:
    CEvent();
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // actions: the action list {count, offsets} of an event entry in the loaded container (an object's event
    // or a time-line moment). Only the first action is read; its ninth word is the code index. False, with the
    // container error set, when the list or the action lies outside the container.
    bool LoadFromChunk(const uint8_t* actions);
    bool Prepare();
    // The event no longer exists: lookups pass it over and it never runs again.
    void Clear();
    // Runs the code with self and other; the action-relative flag is clear while it runs.
    bool Execute(CInstance* self, CInstance* other);
    bool HasCode() const { return m_pMarker != nullptr; }

    CCode* m_pCode;
    const char* m_pMarker; // an empty text when the event has code, null otherwise
};

