// The drag-and-drop action built-ins of motion, instances, sounds, rooms, timing, tests and calls. Every
// action works on self; where an action is relative (argument_relative, reset by the event dispatch for
// each event) its point is offset by self's position and its value added to the current one.
#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/Code_Targets.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics_API/Display.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/IO/Dialog.h"
#include "Files/IO/Graphics_Window.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Motion/Motion_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Object/Object_Function.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Instance/Instance.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_GameSave.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_ScreenDraw.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int32_t kAllInstances = -3;

// A point argument pair, offset by self's position when the action is relative.
struct Point
{
    float x, y;
};

Point PointArgument(CInstance* self, RValue* args, int32_t first)
{
    Point p{ZVGetFloat(args, first), ZVGetFloat(args, first + 1)};
    if (g_ArgumentRelative && self != nullptr)
    {
        p.x += self->m_X;
        p.y += self->m_Y;
    }
    return p;
}

// A value argument, added to the current value when the action is relative.
float Relative(float current, float value)
{
    return g_ArgumentRelative ? current + value : value;
}

#define ACTION(name) void name(RValue* result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
#define UNUSED_ACTION_ARGS (void)result, (void)other, (void)argc

// Flag.

ACTION(F_ActionSetRelative)
{
    UNUSED_ACTION_ARGS, (void)self;
    g_ArgumentRelative = ZVGetBool(args, 0);
}

// Motion.

ACTION(F_ActionSetMotion)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const float direction = ZVGetFloat(args, 0), speed = ZVGetFloat(args, 1);
    if (g_ArgumentRelative)
    {
        self->AddMotion(direction, speed);
        return;
    }
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

ACTION(F_ActionSetHSpeed)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) self->SetHSpeed(Relative(self->m_HSpeed, ZVGetFloat(args, 0)));
}

ACTION(F_ActionSetVSpeed)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) self->SetVSpeed(Relative(self->m_VSpeed, ZVGetFloat(args, 0)));
}

ACTION(F_ActionSetGravity)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    self->m_GravityDirection = Relative(self->m_GravityDirection, ZVGetFloat(args, 0));
    self->SetGravity(Relative(self->m_Gravity, ZVGetFloat(args, 1)));
}

ACTION(F_ActionSetFriction)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) self->SetFriction(Relative(self->m_Friction, ZVGetFloat(args, 0)));
}

// The nine positions read like a numeric keypad from the bottom row up; the middle one stops.
constexpr float kMoveDirections[9] = {225, 270, 315, 180, -1, 0, 135, 90, 45};

ACTION(F_ActionMove)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const char* directions = ZVGetString(args, 0);
    if (directions == nullptr || std::strlen(directions) != 9)
    {
        Error_ShowAction("Wrong argument to action_move().", false);
        return;
    }
    if (std::strchr(directions, '1') == nullptr) return;
    self->SetSpeed(Relative(self->m_Speed, ZVGetFloat(args, 1)));
    int32_t position;
    do
        position = Random_Int(9);
    while (directions[position] != '1');
    if (position == 4)
    {
        self->SetDirection(0);
        self->SetSpeed(0);
        return;
    }
    self->SetDirection(kMoveDirections[position]);
}

ACTION(F_ActionMovePoint)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const Point p = PointArgument(self, args, 0);
    Command_MoveTowardsPoint(self, p.x, p.y, ZVGetFloat(args, 2));
}

ACTION(F_ActionMoveTo)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const Point p = PointArgument(self, args, 0);
    self->SetPosition(p.x, p.y);
}

ACTION(F_ActionMoveStart)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (self != nullptr) self->SetPosition(self->m_XStart, self->m_YStart);
}

// The nearest integer (halves away from zero), held to the int32 range; no number gives 0.
int32_t NearestHeld(double value)
{
    return std::isnan(value) ? 0 : Real_ClampInt32(std::round(value));
}

// Bounds far out, or a box wider than the room, give a range past 32 bits: the draw and the snapped place are
// held to the int32 range, never wrapped round to its other end.
int32_t DrawCoordinate(int32_t low, int32_t high, int32_t snap)
{
    const int64_t range = std::clamp<int64_t>(int64_t(high) - low, -INT32_MAX, INT32_MAX);
    int32_t value = Int64_ClampInt32(int64_t(low) + Random_Int(int32_t(range)));
    if (snap > 0) value = Real_ClampInt32(snap * std::floor(double(value) / snap));
    return value;
}

ACTION(F_ActionMoveRandom)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr || Run_Room == nullptr) return;
    const int32_t hsnap = ZVGetInt32Held(args, 0), vsnap = ZVGetInt32Held(args, 1);
    const double width = Run_Room->m_Width, height = Run_Room->m_Height;
    int32_t xlow = 0, ylow = 0, xhigh = int32_t(width), yhigh = int32_t(height);
    // With a box, the ranges keep the whole box inside the room.
    if (Sprite_Exists(self->GetMaskSpriteIndex()))
    {
        if (self->m_BBoxDirty) self->ComputeBoundingBox();
        xlow = NearestHeld(self->m_X - self->m_BBoxLeft);
        xhigh = NearestHeld(width + self->m_X - self->m_BBoxRight);
        ylow = NearestHeld(self->m_Y - self->m_BBoxTop);
        yhigh = NearestHeld(height + self->m_Y - self->m_BBoxBottom);
    }
    for (int32_t attempt = 0; attempt < 99; ++attempt)
    {
        const int32_t x = DrawCoordinate(xlow, xhigh, hsnap);
        const int32_t y = DrawCoordinate(ylow, yhigh, vsnap);
        if (Command_PlaceFree(self, float(x), float(y)))
        {
            self->SetPosition(float(x), float(y));
            return;
        }
    }
}

ACTION(F_ActionSnap)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) Command_MoveSnap(self, ZVGetFloat(args, 0), ZVGetFloat(args, 1));
}

ACTION(F_ActionWrap)
{
    UNUSED_ACTION_ARGS;
    const int32_t direction = ZVGetInt32Held(args, 0);
    if (self == nullptr || direction < 0 || direction > 2) return;
    Command_MoveWrap(self, direction != 1, direction != 0);
}

ACTION(F_ActionReverseXDir)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (self != nullptr) self->SetHSpeed(-self->m_HSpeed);
}

ACTION(F_ActionReverseYDir)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (self != nullptr) self->SetVSpeed(-self->m_VSpeed);
}

ACTION(F_ActionMoveContact)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    float maximum = ZVGetFloat(args, 1);
    if (maximum <= 0.0f) maximum = 1000.0f;
    Command_MoveContact(self, ZVGetFloat(args, 0), maximum, ZVGetBool(args, 2));
}

ACTION(F_ActionBounce)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) Command_MoveBounce(self, ZVGetBool(args, 0), ZVGetBool(args, 1));
}

ACTION(F_ActionPath)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    // An end action that is no whole number of 32 bits is -1, which stops the walk as every unknown one does.
    self->StartPath(ZVGetIndex(args, 0), ZVGetFloat(args, 1), 1.0f, 0.0f, !ZVGetBool(args, 3), ZVGetIndex(args, 2));
}

ACTION(F_ActionPathEnd)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (self != nullptr) self->m_PathIndex = -1;
}

ACTION(F_ActionPathPosition)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const float position = Relative(self->m_PathPosition, ZVGetFloat(args, 0));
    self->SetPathPosition(position < 0.0f ? 0.0f : position > 1.0f ? 1.0f : position);
}

ACTION(F_ActionPathSpeed)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) self->SetPathSpeed(Relative(self->m_PathSpeed, ZVGetFloat(args, 0)));
}

ACTION(F_ActionLinearStep)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const Point p = PointArgument(self, args, 0);
    Motion_LinearStep(self, p.x, p.y, ZVGetFloat(args, 2), kAllInstances, ZVGetBool(args, 3));
}

ACTION(F_ActionPotentialStep)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const Point p = PointArgument(self, args, 0);
    Motion_PotentialStep(self, p.x, p.y, ZVGetFloat(args, 2), kAllInstances, ZVGetInt32Held(args, 3) > 0);
}

// Instances. An object named by a number that is no whole number of 32 bits (NaN) is none, as instance_create
// and instance_change take it; so are a path, room, alarm or script so named, as their built-ins take them.

ACTION(F_ActionCreateObject)
{
    UNUSED_ACTION_ARGS;
    const Point p = PointArgument(self, args, 1);
    Command_CreateInstance(ZVGetTarget(args, 0), p.x, p.y);
}

ACTION(F_ActionCreateObjectMotion)
{
    UNUSED_ACTION_ARGS;
    const int32_t object = ZVGetTarget(args, 0);
    const Point p = PointArgument(self, args, 1);
    if (!Object_Exists(object))
    {
        Error_ShowAction(Command_ConcatInt("Creating instance for non-existing object: ", object), false);
        return;
    }
    if (Run_Room == nullptr) return;
    // The motion is in place before the Create event, so that the event sees it.
    CInstance* instance = Run_Room->CreateInstance(p.x, p.y, object);
    instance->SetSpeed(ZVGetFloat(args, 3));
    instance->SetDirection(ZVGetFloat(args, 4));
    PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
    instance->m_Created = 1;
}

ACTION(F_ActionCreateObjectRandom)
{
    UNUSED_ACTION_ARGS;
    // Every argument is converted before the objects are looked at: a script object's valueOf may delete one
    // found before, and the draws below would then wait for ever on objects that are gone.
    int32_t objects[4];
    for (int32_t i = 0; i < 4; ++i)
        objects[i] = ZVGetTarget(args, i);
    const Point p = PointArgument(self, args, 4);
    if (std::none_of(objects, objects + 4, Object_Exists)) return;
    int32_t chosen;
    do
        chosen = objects[Random_Int(4)];
    while (!Object_Exists(chosen));
    Command_CreateInstance(chosen, p.x, p.y);
}

ACTION(F_ActionChangeObject)
{
    UNUSED_ACTION_ARGS;
    Command_ChangeInstance(self, ZVGetTarget(args, 0), ZVGetBool(args, 1));
}

ACTION(F_ActionKillObject)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (self != nullptr) Command_DestroyInstance(self);
}

ACTION(F_ActionKillPosition)
{
    UNUSED_ACTION_ARGS;
    const Point p = PointArgument(self, args, 0);
    Command_PositionDestroy(p.x, p.y);
}

// A missing sprite is reported and ends the action before the scale, frame or speed change. A sprite named by a
// number that is no whole number of 32 bits (NaN) is missing.
bool SetSpriteOf(CInstance* self, int32_t sprite)
{
    Command_SetInstanceSprite(self, sprite);
    return self != nullptr && Sprite_Exists(sprite);
}

ACTION(F_ActionSetSprite)
{
    UNUSED_ACTION_ARGS;
    if (!SetSpriteOf(self, ZVGetIndex(args, 0))) return;
    const float scale = ZVGetFloat(args, 1);
    if (!(scale > 0.0f)) return;
    self->SetImageXScale(scale);
    self->SetImageYScale(scale);
}

ACTION(F_ActionSpriteSet)
{
    UNUSED_ACTION_ARGS;
    if (!SetSpriteOf(self, ZVGetIndex(args, 0))) return;
    const int32_t subimage = ZVGetInt32(args, 1);
    if (subimage >= 0) self->m_ImageIndex = float(subimage);
    self->m_ImageSpeed = ZVGetFloat(args, 2);
}

ACTION(F_ActionSpriteTransform)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const int32_t mirror = ZVGetInt32Held(args, 3);
    const float xscale = ZVGetFloat(args, 0), yscale = ZVGetFloat(args, 1);
    self->SetImageXScale(mirror == 1 || mirror == 3 ? -xscale : xscale);
    self->SetImageYScale(mirror == 2 || mirror == 3 ? -yscale : yscale);
    self->SetImageAngle(ZVGetFloat(args, 2));
}

ACTION(F_ActionSpriteColour)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    self->m_ImageBlend = ZVGetUint32(args, 0);
    self->m_ImageAlpha = ZVGetFloat(args, 1);
}

// Sounds: the audio engine, or the older table when the game uses it. A sound named by a number that is no whole
// number of 32 bits is none.

ACTION(F_ActionSound)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t sound = ZVGetIndex(args, 0);
    const bool loop = ZVGetBool(args, 1);
    if (Audio_IsEnabled())
    {
        Audio_PlaySimpleSound(sound, 1.0f, loop);
        return;
    }
    CSound* data = Sound_Data(sound);
    if (data == nullptr)
    {
        Error_ShowAction("Trying to play non-existing sound.", false);
        return;
    }
    // A sound that was not preloaded is prepared at its first use, as the older built-ins prepare it.
    Sound_Play(data->m_pFileName, data->GetSoundId(), loop);
}

ACTION(F_ActionEndSound)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t sound = ZVGetIndex(args, 0);
    if (Audio_IsEnabled())
    {
        Audio_StopSound(sound);
        return;
    }
    CSound* data = Sound_Data(sound);
    if (data == nullptr)
    {
        Error_ShowAction("Trying to stop non-existing sound.", false);
        return;
    }
    Sound_Stop(data->m_pFileName, data->GetSoundId());
}

ACTION(F_ActionIfSound)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t sound = ZVGetIndex(args, 0);
    bool playing = false;
    if (Audio_IsEnabled())
        playing = Audio_IsPlaying(sound);
    else if (CSound* data = Sound_Data(sound))
        playing = Sound_IsPlaying(data->m_pFileName, data->GetSoundId());
    // An answer of the mixer, as audio_is_playing's: a played-back run reads the recorded one.
    ZVSetBool(result, Replay_Int(REPLAY_SOUND, playing ? 1 : 0) != 0);
}

// Rooms and the game.

ACTION(F_ActionPreviousRoom)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    Command_RoomGotoPrevious();
}

ACTION(F_ActionNextRoom)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    Command_RoomGotoNext();
}

ACTION(F_ActionCurrentRoom)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    Command_RoomRestart();
}

ACTION(F_ActionAnotherRoom)
{
    UNUSED_ACTION_ARGS, (void)self;
    Command_RoomGoto(ZVGetIndex(args, 0));
}

ACTION(F_ActionIfPreviousRoom)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    ZVSetBool(result, g_RunRoomIndex != Room_First());
}

ACTION(F_ActionIfNextRoom)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    ZVSetBool(result, g_RunRoomIndex != Room_Last());
}

ACTION(F_ActionEndGame)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    Command_GameEnd();
}

ACTION(F_ActionRestartGame)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
    Command_GameRestart();
}

ACTION(F_ActionSaveGame)
{
    UNUSED_ACTION_ARGS, (void)self;
    SaveGame_ToFile(ZVGetString(args, 0));
}

ACTION(F_ActionLoadGame)
{
    UNUSED_ACTION_ARGS, (void)self;
    LoadGame_FromFile(ZVGetString(args, 0));
}

// Timing. A time line named by a number that is no whole number of 32 bits is none (-1), as timeline_index
// takes it.

ACTION(F_ActionSetAlarm)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    // A count past the 32-bit range holds at its end on its own side, as alarm_set's does.
    int64_t steps = ZVGetWholeHeld(args, 0, INT32_MIN, INT32_MAX);
    const int32_t alarm = ZVGetIndex(args, 1);
    if (alarm < 0 || alarm >= INSTANCE_ALARM_COUNT) return;
    const int32_t current = self->GetAlarm(alarm);
    // The sum is held at the largest count rather than wrapped to a negative one, which would switch it off.
    if (g_ArgumentRelative && current >= 0) steps = std::min<int64_t>(steps + current, INT32_MAX);
    self->SetAlarm(alarm, int32_t(steps));
}

ACTION(F_ActionSleep)
{
    UNUSED_ACTION_ARGS, (void)self;
    const double milliseconds = ZVGetReal(args, 0);
    const double redraw = Action_RawNumber(args[1]);
    // Asked for by a draw event, a redraw would draw the screen again inside the draw under way (and again from
    // that draw's own events) and end its frame half drawn: that frame is shown when it is done. So too while the
    // game draws into a surface of its own: the screen drawn then would find the game's target still set, and the
    // frame's end would take the target from under the drawing still to come.
    if (redraw >= 0.5 && !Draw_ScreenInProgress() && Surface_StackDepth() == 0)
    {
        Draw_Screen();
        Graphics_EndFrame(true);
        Graphics_BeginFrame();
    }
    // The sleep itself holds to at most 3 seconds; a negative or unreadable time sleeps not at all.
    const double microseconds = std::nearbyint(milliseconds * 1000.0);
    if (microseconds > 0.0) Timing_Sleep(microseconds < 3e6 ? int64_t(microseconds) : int64_t(3000000));
}

ACTION(F_ActionSetTimeline)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    self->m_TimelineIndex = ZVGetIndex(args, 0);
    self->m_TimelinePosition = ZVGetFloat(args, 1);
    self->m_TimelineRunning = 1;
}

ACTION(F_ActionSetTimelinePosition)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) self->m_TimelinePosition = Relative(self->m_TimelinePosition, ZVGetFloat(args, 0));
}

ACTION(F_ActionSetTimelineSpeed)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) self->m_TimelineSpeed = Relative(self->m_TimelineSpeed, ZVGetFloat(args, 0));
}

ACTION(F_ActionTimelineSet)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    self->m_TimelineIndex = ZVGetIndex(args, 0);
    self->m_TimelinePosition = ZVGetFloat(args, 1);
    self->m_TimelineRunning = ZVGetInt32Held(args, 2) == 0 ? 1 : 0;
    self->m_TimelineLoop = ZVGetInt32Held(args, 3) == 1 ? 1 : 0;
}

ACTION(F_ActionTimelineStart)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (self != nullptr) self->m_TimelineRunning = 1;
}

ACTION(F_ActionTimelinePause)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (self != nullptr) self->m_TimelineRunning = 0;
}

ACTION(F_ActionTimelineStop)
{
    UNUSED_ACTION_ARGS, (void)args;
    if (self == nullptr) return;
    self->m_TimelineRunning = 0;
    self->m_TimelinePosition = 0.0f;
}

// Tests.

ACTION(F_ActionIfEmpty)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const Point p = PointArgument(self, args, 0);
    ZVSetBool(result, ZVGetInt32Held(args, 2) != 0 ? Command_PlaceEmpty(self, p.x, p.y) : Command_PlaceFree(self, p.x, p.y));
}

ACTION(F_ActionIfCollision)
{
    UNUSED_ACTION_ARGS;
    if (self == nullptr) return;
    const Point p = PointArgument(self, args, 0);
    ZVSetBool(result, ZVGetInt32Held(args, 2) != 0 ? !Command_PlaceFree(self, p.x, p.y) : !Command_PlaceEmpty(self, p.x, p.y));
}

// Self and other name those instances, as place_meeting and instance_number take them (in a collision event
// or a with).
int32_t SelfOrOther(int32_t target, CInstance* self, CInstance* other)
{
    if (target == TARGET_SELF) return self != nullptr ? self->m_ID : TARGET_NOONE;
    if (target == TARGET_OTHER) return other != nullptr ? other->m_ID : TARGET_NOONE;
    return target;
}

ACTION(F_ActionIfObject)
{
    (void)argc;
    if (self == nullptr) return;
    const int32_t target = SelfOrOther(ZVGetTarget(args, 0), self, other);
    const Point p = PointArgument(self, args, 1);
    ZVSetBool(result, Command_PlaceMeeting(self, target, p.x, p.y));
}

// Operation 1 tests less, 2 greater, anything else equal.
bool Compare(double difference, int32_t operation)
{
    return operation == 1 ? difference < 0.0 : operation == 2 ? difference > 0.0 : difference == 0.0;
}

ACTION(F_ActionIfNumber)
{
    (void)argc;
    const double count = Instance_Number(self, other, ZVGetTarget(args, 0));
    ZVSetBool(result, Compare(count - ZVGetReal(args, 1), ZVGetInt32Held(args, 2)));
}

ACTION(F_ActionIfDice)
{
    UNUSED_ACTION_ARGS, (void)self;
    const double sides = ZVGetReal(args, 0);
    if (!(sides > 1.0))
    {
        ZVSetBool(result, true);
        return;
    }
    const double n = std::nearbyint(sides * 1000.0);
    ZVSetBool(result, Random_Int(n < 2147483647.0 ? int32_t(n) : 2147483647) <= 1000);
}

// The value's text, with "#" as line breaks when asked, in engine memory that the caller frees.
char* ActionText(const RValue* value, bool hashes)
{
    char* buffer = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    RValueAppendText(&cursor, &buffer, &capacity, value);
    if (buffer == nullptr)
    {
        buffer = static_cast<char*>(MemoryManager::Alloc(1, __FILE__, __LINE__, true));
        return buffer;
    }
    if (hashes) Text_HashToNewline(buffer);
    return buffer;
}

ACTION(F_ActionIfQuestion)
{
    UNUSED_ACTION_ARGS, (void)self;
    char* text = ActionText(&args[0], true);
    bool yes;
    {
        const ModalDialogScope dialog;
        yes = Question_Show("", text);
    }
    MemoryManager::Free(text);
    IO_Clear();
    ZVSetBool(result, yes);
}

ACTION(F_ActionIfMouse)
{
    UNUSED_ACTION_ARGS, (void)self;
    const int32_t button = ZVGetInt32Held(args, 0);
    if (button >= 1 && button <= 3)
    {
        ZVSetBool(result, IO_ButtonDown(button, 0) || IO_ButtonReleased(button, 0));
        return;
    }
    ZVSetBool(result, !IO_ButtonDown(1, 0) && !IO_ButtonDown(2, 0) && !IO_ButtonDown(3, 0));
}

ACTION(F_ActionIfAligned)
{
    UNUSED_ACTION_ARGS;
    if (self != nullptr) ZVSetBool(result, Command_PlaceSnapped(self, ZVGetReal(args, 0), ZVGetReal(args, 1)));
}

ACTION(F_ActionIfVariable)
{
    UNUSED_ACTION_ARGS, (void)self;
    const RValue* a = &args[0];
    const RValue* b = &args[1];
    // Numbers of every width are of one kind: bytecode passes a whole-number literal as an integer and a
    // comparison's answer as a truth value.
    const bool numbers = ZVIsNumber(*a) && ZVIsNumber(*b);
    if (a->Kind() != b->Kind() && !numbers)
    {
        Error_ShowAction("Cannot compare arguments.", false);
        ZVSetBool(result, false);
        return;
    }
    double difference;
    if (a->Kind() == VALUE_STRING)
    {
        const char* x = RValueStringPtr(a);
        const char* y = RValueStringPtr(b);
        const int order = std::strcmp(x != nullptr ? x : "", y != nullptr ? y : "");
        difference = order < 0 ? -1.0 : order > 0 ? 1.0 : 0.0;
    }
    else if (numbers)
    {
        // Two integers compare exactly, past the 53 bits a real keeps.
        const bool whole = (a->Kind() == VALUE_INT32 || a->Kind() == VALUE_INT64) &&
                           (b->Kind() == VALUE_INT32 || b->Kind() == VALUE_INT64);
        if (whole)
        {
            const int64_t x = a->Kind() == VALUE_INT32 ? a->v32 : a->v64;
            const int64_t y = b->Kind() == VALUE_INT32 ? b->v32 : b->v64;
            difference = x < y ? -1.0 : x > y ? 1.0 : 0.0;
        }
        else
        {
            difference = Action_RawNumber(*a) - Action_RawNumber(*b);
        }
    }
    else
    {
        difference = RValue_ToReal(a) - RValue_ToReal(b);
    }
    const int32_t operation = ZVGetInt32Held(args, 2);
    switch (operation)
    {
    case 3: ZVSetBool(result, difference <= 0.0); break;
    case 4: ZVSetBool(result, difference >= 0.0); break;
    default: ZVSetBool(result, Compare(difference, operation)); break;
    }
}

ACTION(F_ActionIf)
{
    (void)self, (void)other, (void)argc;
    RValueAssign(result, &args[0]);
}

// Calls.

ACTION(F_ActionExecuteScript)
{
    // Always five arguments: those not passed are undefined. They are taken before the script is converted: the
    // game's variables arrive as bare copies, and a script object's valueOf may free the text one of them holds.
    constexpr int32_t kPassed = 5;
    RValue copies[kPassed];
    for (int32_t i = 0; i < kPassed; ++i)
    {
        RValue_SetUndefined(&copies[i]);
        if (i + 1 < argc) RValueAssign(&copies[i], &args[i + 1]);
    }
    const int32_t script = ZVGetIndex(args, 0);
    if (!Script_Exists(script))
    {
        for (RValue& copy : copies)
            RValueRelease(&copy);
        return;
    }
    ScriptArguments arguments{kPassed, copies};
    RValue value;
    RValue_SetUndefined(&value);
    Script_Execute(script, self, other, kPassed, &value, &arguments);
    Script_ReportPendingError();
    RValueRelease(result);
    *result = value;
    // An array that the script's result came to own moves its owner with it, out of this frame.
    RValue_MoveOwners(&value, result, 1);
}

ACTION(F_ActionNothing)
{
    UNUSED_ACTION_ARGS, (void)self, (void)args;
}

struct Registration
{
    const char* name;
    TRoutine function;
    int32_t arguments;
};

const Registration kFunctions[] = {
    {"action_set_relative", F_ActionSetRelative, 1},
    {"action_set_motion", F_ActionSetMotion, 2},
    {"action_set_hspeed", F_ActionSetHSpeed, 1},
    {"action_set_vspeed", F_ActionSetVSpeed, 1},
    {"action_set_gravity", F_ActionSetGravity, 2},
    {"action_set_friction", F_ActionSetFriction, 1},
    {"action_move", F_ActionMove, 2},
    {"action_move_point", F_ActionMovePoint, 3},
    {"action_move_to", F_ActionMoveTo, 2},
    {"action_move_start", F_ActionMoveStart, 0},
    {"action_move_random", F_ActionMoveRandom, 2},
    {"action_snap", F_ActionSnap, 2},
    {"action_wrap", F_ActionWrap, 1},
    {"action_reverse_xdir", F_ActionReverseXDir, 0},
    {"action_reverse_ydir", F_ActionReverseYDir, 0},
    {"action_move_contact", F_ActionMoveContact, 3},
    {"action_bounce", F_ActionBounce, 2},
    {"action_path", F_ActionPath, 4},
    {"action_path_end", F_ActionPathEnd, 0},
    {"action_path_position", F_ActionPathPosition, 1},
    {"action_path_speed", F_ActionPathSpeed, 1},
    {"action_linear_step", F_ActionLinearStep, 4},
    {"action_potential_step", F_ActionPotentialStep, 4},
    {"action_create_object", F_ActionCreateObject, 3},
    {"action_create_object_motion", F_ActionCreateObjectMotion, 5},
    {"action_create_object_random", F_ActionCreateObjectRandom, 6},
    {"action_change_object", F_ActionChangeObject, 2},
    {"action_kill_object", F_ActionKillObject, 0},
    {"action_kill_position", F_ActionKillPosition, 2},
    {"action_set_sprite", F_ActionSetSprite, 2},
    {"action_sprite_set", F_ActionSpriteSet, 3},
    {"action_sprite_transform", F_ActionSpriteTransform, 4},
    {"action_sprite_color", F_ActionSpriteColour, 2},
    {"action_sprite_colour", F_ActionSpriteColour, 2},
    {"action_sound", F_ActionSound, 2},
    {"action_end_sound", F_ActionEndSound, 1},
    {"action_if_sound", F_ActionIfSound, 1},
    {"action_previous_room", F_ActionPreviousRoom, 0},
    {"action_next_room", F_ActionNextRoom, 0},
    {"action_current_room", F_ActionCurrentRoom, 0},
    {"action_another_room", F_ActionAnotherRoom, 1},
    {"action_if_previous_room", F_ActionIfPreviousRoom, 0},
    {"action_if_next_room", F_ActionIfNextRoom, 0},
    {"action_end_game", F_ActionEndGame, 0},
    {"action_restart_game", F_ActionRestartGame, 0},
    {"action_save_game", F_ActionSaveGame, 1},
    {"action_load_game", F_ActionLoadGame, 1},
    {"action_set_alarm", F_ActionSetAlarm, 2},
    {"action_sleep", F_ActionSleep, 2},
    {"action_set_timeline", F_ActionSetTimeline, 2},
    {"action_set_timeline_position", F_ActionSetTimelinePosition, 1},
    {"action_set_timeline_speed", F_ActionSetTimelineSpeed, 1},
    {"action_timeline_set", F_ActionTimelineSet, 4},
    {"action_timeline_start", F_ActionTimelineStart, 0},
    {"action_timeline_pause", F_ActionTimelinePause, 0},
    {"action_timeline_stop", F_ActionTimelineStop, 0},
    {"action_if_empty", F_ActionIfEmpty, 3},
    {"action_if_collision", F_ActionIfCollision, 3},
    {"action_if_object", F_ActionIfObject, 3},
    {"action_if_number", F_ActionIfNumber, 3},
    {"action_if_dice", F_ActionIfDice, 1},
    {"action_if_question", F_ActionIfQuestion, 1},
    {"action_if_mouse", F_ActionIfMouse, 1},
    {"action_if_aligned", F_ActionIfAligned, 2},
    {"action_if_variable", F_ActionIfVariable, 3},
    {"action_if", F_ActionIf, 1},
    {"action_execute_script", F_ActionExecuteScript, 6},
    {"action_inherited", F_EventInherited, 0},
    {"action_path_old", F_ActionNothing, 3},
    {"action_draw_font", F_ActionNothing, 1},
    {"action_draw_font_old", F_ActionNothing, 6},
    {"action_fill_color", F_ActionNothing, 1},
    {"action_fill_colour", F_ActionNothing, 1},
    {"action_line_color", F_ActionNothing, 1},
    {"action_line_colour", F_ActionNothing, 1},
    {"action_highscore", F_ActionNothing, 0},
};
} // namespace

char* Action_ValueText(const RValue* value)
{
    return ActionText(value, true);
}

char* Action_ValueDrawText(const RValue* value)
{
    return ActionText(value, false);
}

double Action_RawNumber(const RValue& value)
{
    switch (value.Kind())
    {
    case VALUE_REAL:
    case VALUE_BOOL: return value.val;
    case VALUE_INT32: return double(value.v32);
    case VALUE_INT64: return double(value.v64);
    default: return 0.0;
    }
}

void Function_Action_Init()
{
    for (const Registration& r : kFunctions)
        Function_Add(r.name, r.function, r.arguments, true);
    Function_ActionDraw_Register();
}
