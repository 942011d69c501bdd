// The global built-in variables: script arguments, constant values, the room and the game, score, lives and
// health, captions, frame rate and clock, the current event and the last error; and the table's registrars.
#include "Files/Background/Background_Main.h"
#include "Files/Base/FrameTimers.h"
#include "Files/Base/Gen8.h"
#include "Files/Base/RunConfig.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Timing.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Graphics_API/ScreenDraw.h"
#include "Files/Graphics_API/Surface.h"
#include "Files/IO/DateClock.h"
#include "Files/IO/IO_Replay.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/Paths.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
// Matches the numbered variables argument0 to argument15; SV_Argument clamps its index to this
// size.
constexpr int32_t kArgumentSlots = 16;
// The event type, with the two numbers below, that SV_Lives and SV_Health pass to PerformEventAll.
constexpr int32_t kEventOther = 7;
constexpr int32_t kEventNoMoreLives = 6;
constexpr int32_t kEventNoMoreHealth = 9;

// Getters that hand out strings, arguments or constant values release what the result held.
void ReleaseResult(RValue* result)
{
    // The release has to come first: once the value is marked undefined, the reference it held can
    // no longer be found.
    RValueRelease(result);
    RValue_SetUndefined(result);
}

double Real(const RValue* value)
{
    return BuiltinVariable_Real(value);
}

// --- Arguments and constant values

bool GV_ArgumentRelative(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_ArgumentRelative ? 1.0 : 0.0);
    return true;
}

// Unlike the setter, a read does not clamp its index: anything outside 0 to VM_ArgumentCount - 1
// raises the error. The result is then left as it came in, and the answer is still true because
// the problem has been reported here.
bool GV_Argument(CInstance*, int32_t index, RValue* result)
{
    if (index < 0 || index >= VM_ArgumentCount || VM_Arguments == nullptr)
    {
        Error_ShowAction("illegal access of argument, argument is not provided to script", true);
        return true;
    }
    ReleaseResult(result);
    RValueAssign(result, &VM_Arguments[index]);
    return true;
}

// A write to an argument that was not passed would land outside the caller's block: it is ignored.
bool SV_Argument(CInstance*, int32_t index, const RValue* value)
{
    // With two arguments passed, index 20 is clamped to slot 0 and written there, while index 3
    // stays 3 and is dropped by the next test.
    int32_t slot = BuiltinVariable_Clamp(index, kArgumentSlots);
    if (slot >= VM_ArgumentCount || VM_Arguments == nullptr) return true;
    Variable_WriteSlot(&VM_Arguments[slot], value, ARRAY_INDEX_NONE);
    return true;
}

// The slot is fixed by the template parameter, which leaves the index free to be handed to
// Variable_ReadSlot together with that slot. An argument that was not passed reads as undefined
// without an error, because the result has already been reset when the test returns.
template <int32_t N> bool GV_ArgumentN(CInstance*, int32_t index, RValue* result)
{
    ReleaseResult(result);
    if (N >= VM_ArgumentCount || VM_Arguments == nullptr) return true;
    return Variable_ReadSlot(result, &VM_Arguments[N], index);
}

// Answers true even when the argument was not passed and nothing is written, since false is what
// BuiltinVariable_Set gives for a read-only variable.
template <int32_t N> bool SV_ArgumentN(CInstance*, int32_t index, const RValue* value)
{
    if (N >= VM_ArgumentCount || VM_Arguments == nullptr) return true;
    Variable_WriteSlot(&VM_Arguments[N], value, index);
    return true;
}

bool GV_ArgumentCount(CInstance*, int32_t, RValue* result)
{
    // BuiltinVariable_SetReal overwrites without releasing, so a string or array still held by the
    // result would leak without this step.
    ReleaseResult(result);
    BuiltinVariable_SetReal(result, VM_ArgumentCount);
    return true;
}

bool GV_DebugMode(CInstance*, int32_t, RValue* result)
{
    ReleaseResult(result);
    BuiltinVariable_SetReal(result, (g_GameHeader.debug & 1) == 0 ? 1.0 : 0.0);
    return true;
}

template <intptr_t Pointer> bool GV_Pointer(CInstance*, int32_t, RValue* result)
{
    ReleaseResult(result);
    // Zeroes the whole 64-bit payload before the pointer goes in, so that a 4-byte pointer leaves
    // no old bits in the upper half.
    result->v64 = 0;
    result->ptr = reinterpret_cast<void*>(Pointer);
    result->kind = VALUE_PTR;
    return true;
}

bool GV_Undefined(CInstance*, int32_t, RValue* result)
{
    // The reset already leaves the undefined value, so nothing more has to be stored.
    ReleaseResult(result);
    return true;
}

bool GV_Null(CInstance*, int32_t, RValue* result)
{
    ReleaseResult(result);
    // Only the kind changes; the rest of the value stays as the reset left it.
    result->kind = VALUE_NULL;
    return true;
}

// --- Room and game

bool GV_Room(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_RunRoomIndex);
    return true;
}

// Does not assign g_RunRoomIndex, which GV_Room reads; the change is handed to Command_RoomGoto.
// The index is rounded with ties to even, so 2.5 asks for room 2 and 3.5 for room 4.
bool SV_Room(CInstance*, int32_t, const RValue* value)
{
    Command_RoomGoto(BuiltinVariable_Round(Real(value)));
    return true;
}

bool GV_RoomFirst(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, Room_First());
    return true;
}

bool GV_RoomLast(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, Room_Last());
    return true;
}

// The address of the global is a template argument because the table stores plain function
// pointers with no room for context; each variable thus gets its own function.
template <int32_t* Field> bool GetInt(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, *Field);
    return true;
}

// Meant for values that are not counted up: a number beyond the int32 range becomes INT32_MIN on
// either side, where SetCountHeld would stop at the nearer end.
template <int32_t* Field> bool SetIntRounded(CInstance*, int32_t, const RValue* value)
{
    *Field = BuiltinVariable_Round(Real(value));
    return true;
}

// A count written past the integer range holds at the end of the range on its own side (as the score and life
// actions hold it), so that a count added to never wraps round; NaN stays the lowest integer.
int32_t HeldCount(double value)
{
    // Writing 3000000000 gives 2147483647 here, where the rounding alone would give INT32_MIN. NaN
    // fails both comparisons and so reaches the rounding.
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return BuiltinVariable_Round(value);
}

template <int32_t* Field> bool SetCountHeld(CInstance*, int32_t, const RValue* value)
{
    *Field = HeldCount(Real(value));
    return true;
}

// The member pointer selects a field of the single g_EventState, so the type, number and object of
// the event share this code.
template <int32_t EventState::*Field> bool GetEventField(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_EventState.*Field);
    return true;
}

template <uint8_t* Field> bool GetByte(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, *Field);
    return true;
}

// The value is rounded before it is tested, so 0.5 stores 0, 0.6 stores 1 and any negative number
// stores 0.
template <uint8_t* Field> bool SetFlagRounded(CInstance*, int32_t, const RValue* value)
{
    *Field = BuiltinVariable_FlagRounded(Real(value));
    return true;
}

// Transitions are not drawn: any kind written reads back as 0.
bool SV_TransitionKind(CInstance*, int32_t, const RValue* value)
{
    g_TransitionKind = BuiltinVariable_Round(Real(value));
    RunnerConsole.Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_TransitionKind = 0;
    return true;
}

// Shared by the variables that have no state behind them: transition_steps, event_action and
// secure_mode.
bool GV_Zero(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, 0.0);
    return true;
}

// Accepts the write and drops it. Answering true keeps the variable assignable, where a missing
// setter would make the write fail.
bool SV_TransitionSteps(CInstance*, int32_t, const RValue*)
{
    return true;
}

bool SV_Lives(CInstance*, int32_t, const RValue* value)
{
    // The old count is kept because the event belongs to the crossing from above zero to zero or
    // below: 3 to 0 raises it, 0 to -1 does not.
    int32_t old = g_Lives;
    g_Lives = HeldCount(Real(value));
    // The new count is stored before the event runs, so its code reads the new value and may write
    // lives again. Setting 5 from there starts from a count of zero or less and raises no second
    // event.
    if (old > 0 && g_Lives <= 0) PerformEventAll(kEventOther, kEventNoMoreLives);
    return true;
}

bool GV_Health(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_Health);
    return true;
}

bool SV_Health(CInstance*, int32_t, const RValue* value)
{
    double old = g_Health;
    g_Health = Real(value);
    if (old > 0.0 && g_Health <= 0.0) PerformEventAll(kEventOther, kEventNoMoreHealth);
    return true;
}

bool GV_GameId(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_GameId);
    return true;
}

bool GV_GameGuid(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetString(result, "");
    return true;
}

bool GV_GameDisplayName(CInstance*, int32_t, RValue* result)
{
    // Only a null pointer gets the fallback title; a name that is present but empty is returned as
    // it is.
    const char* name = g_GameHeader.pDisplayName;
    BuiltinVariable_SetString(result, name != nullptr ? name : "Made with Vantorel Suite");
    return true;
}

bool GV_GameProjectName(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetString(result, g_GameHeader.pGameName != nullptr ? g_GameHeader.pGameName : "");
    return true;
}

bool GV_GameSaveId(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetString(result, Run_GetSaveDirectory());
    return true;
}

bool GV_WorkingDirectory(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetString(result, WorkingDirectory_Get());
    return true;
}

bool GV_TempDirectory(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetString(result, TempFolder_GetPath());
    return true;
}

bool GV_ProgramDirectory(CInstance*, int32_t, RValue* result)
{
    // The extracted path is a separate buffer owned by this function. BuiltinVariable_SetString
    // copies the text, so the buffer can and must be freed afterwards.
    char* folder = File_ExtractPath(Run_GetExePath());
    BuiltinVariable_SetString(result, folder);
    MemoryManager::Free(folder);
    return true;
}

bool GV_InstanceCount(CInstance*, int32_t, RValue* result)
{
    // Counts the active list of the running room; before a room exists the answer is 0.
    BuiltinVariable_SetReal(result, Run_Room != nullptr ? Run_Room->m_Active.m_Count : 0);
    return true;
}

// The instance and index of the last instance_id read, while no instance list has changed since: a walk over
// the ids in order steps on from it instead of from the start of the list.
struct InstanceIdCursor
{
    const InstanceList* list = nullptr;
    // The value of g_InstanceListsVersion when the cursor was stored. A different value now means
    // that the instance pointer may no longer belong to the list and must not be followed.
    uint32_t version = 0;
    int32_t index = 0;
    CInstance* instance = nullptr;
};
InstanceIdCursor s_InstanceIdCursor;

// The instance at an index of the list, walked to from the nearest of its first, its last and the cursor.
CInstance* InstanceAt(const InstanceList& list, int32_t index)
{
    InstanceIdCursor& cursor = s_InstanceIdCursor;
    CInstance* instance = list.m_pFirst;
    int32_t at = 0;
    // Picks the nearer end. For index 7 of 10 instances, 10 - 1 - 7 = 2 is less than 7, so the
    // walk starts at the last instance, position 9, and takes two steps back.
    if (list.m_Count - 1 - index < index)
    {
        instance = list.m_pLast;
        at = list.m_Count - 1;
    }
    // The list address is compared as well as the version, because the cursor may have been stored
    // for the list of another room.
    const bool cursorValid =
        cursor.list == &list && cursor.version == g_InstanceListsVersion && cursor.instance != nullptr;
    // The cursor is used only when it is strictly closer than the chosen end. For index 50 of 100
    // the nearer end is 49 steps away, so a cursor left at 49 wins with one step.
    if (cursorValid && std::abs(cursor.index - index) < std::abs(at - index))
    {
        instance = cursor.instance;
        at = cursor.index;
    }
    // At most one of the two loops moves, depending on the side from which the start approaches
    // the index. The null tests end the walk if the links run out before the index is reached.
    for (; at < index && instance != nullptr; ++at)
        instance = instance->m_pNext;
    for (; at > index && instance != nullptr; --at)
        instance = instance->m_pPrev;
    // Stored after every walk, so reading index 51 after 50 costs one step. A walk that ended in
    // null stores null, which the validity test rejects next time.
    cursor = {&list, g_InstanceListsVersion, index, instance};
    return instance;
}

bool GV_InstanceId(CInstance*, int32_t index, RValue* result)
{
    // Stays the answer when there is no room, when the index is outside the active list and when
    // the walk finds no instance; none of these raises an error.
    double id = TARGET_NOONE;
    if (Run_Room != nullptr && index >= 0 && index < Run_Room->m_Active.m_Count)
    {
        if (const CInstance* instance = InstanceAt(Run_Room->m_Active, index)) id = instance->m_ID;
    }
    BuiltinVariable_SetReal(result, id);
    return true;
}

// --- Captions

template <RefString** Held> bool GetCaption(CInstance*, int32_t, RValue* result)
{
    // The record is null until a text has been set; the null text passed on then reads as a string
    // of length 0.
    const RefString* record = *Held;
    BuiltinVariable_SetString(result, record != nullptr ? record->m_pText : nullptr);
    return true;
}

// BuiltinVariable_SetTextRecord ignores anything but a string, so assigning a number leaves the
// old text in place while the write still answers true.
template <RefString** Held> bool SetCaption(CInstance*, int32_t, const RValue* value)
{
    BuiltinVariable_SetTextRecord(Held, value);
    return true;
}

bool SV_ShowScore(CInstance*, int32_t, const RValue* value)
{
    g_ShowScore = BuiltinVariable_FlagRounded(Real(value));
    // Set on every write, even when the flag keeps its value.
    g_CaptionChanged = 1;
    return true;
}

// --- Time, events and errors

bool GV_Fps(CInstance*, int32_t, RValue* result)
{
    // The live rate is only the input here: whatever Replay_Int returns for this key is what the
    // script sees. The real rate and the clock below follow the same route.
    BuiltinVariable_SetReal(result, static_cast<double>(Replay_Int(REPLAY_FPS, g_Fps)));
    return true;
}

bool GV_FpsReal(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, Replay_Real(REPLAY_FPSREAL, DebugOverlay_GetLastRate()));
    return true;
}

bool GV_CurrentTime(CInstance*, int32_t, RValue* result)
{
    // The replay layer gets the undivided time. The division is done on integers before the
    // conversion, so 1234567 reads as 1234 and never has a fraction.
    BuiltinVariable_SetReal(result, static_cast<double>(Replay_Int(REPLAY_TIMER, int64_t(Timing_Time())) / 1000));
    return true;
}

// Offset turns the counting of std::tm into the one scripts see: a tm_year of 125 plus 1900 reads
// as 2025, and a tm_mon of 0 plus 1 as month 1. Each read asks the clock again, so two fields read
// one after the other can come from different moments.
template <int std::tm::*Field, int Offset> bool GetDate(CInstance*, int32_t, RValue* result)
{
    std::tm now = DateClock_CurrentTm();
    BuiltinVariable_SetReal(result, now.*Field + Offset);
    return true;
}

bool GV_ErrorOccurred(CInstance*, int32_t, RValue* result)
{
    BuiltinVariable_SetReal(result, g_ErrorOccurred ? 1.0 : 0.0);
    return true;
}

bool SV_ErrorOccurred(CInstance*, int32_t, const RValue* value)
{
    // A plain threshold rather than the rounded flag: 0.5 sets the error flag here, while rounding
    // with ties to even would clear it. NaN clears it.
    g_ErrorOccurred = Real(value) >= 0.5;
    return true;
}
} // namespace

void BuiltinVariable_SetString(RValue* result, const char* text)
{
    ZVSetString(result, text);
}

void BuiltinVariable_SetTextRecord(RefString** held, const RValue* value)
{
    // A string value with a null record passes this test and clears the held text.
    if (value->Kind() != VALUE_STRING) return;
    RefString* record = value->pRefString;
    // The new reference is taken before the old one is released. If both are the same record with
    // a count of 1, releasing first would destroy the text that is about to be stored.
    if (record != nullptr) record->m_refCount += 1;
    if (*held != nullptr) RefStringRelease(*held);
    *held = record;
}

// Appends after the instance list, and each line takes the next id. Adding, removing or moving a
// line therefore shifts the ids of everything registered after it, including the blocks from other
// files.
void BuiltinVariables_AddGlobal()
{
    BuiltinVariable_Add("argument_relative", GV_ArgumentRelative, nullptr);
    BuiltinVariable_Add("argument", GV_Argument, SV_Argument);
    BuiltinVariable_Add("argument0", GV_ArgumentN<0>, SV_ArgumentN<0>);
    BuiltinVariable_Add("argument1", GV_ArgumentN<1>, SV_ArgumentN<1>);
    BuiltinVariable_Add("argument2", GV_ArgumentN<2>, SV_ArgumentN<2>);
    BuiltinVariable_Add("argument3", GV_ArgumentN<3>, SV_ArgumentN<3>);
    BuiltinVariable_Add("argument4", GV_ArgumentN<4>, SV_ArgumentN<4>);
    BuiltinVariable_Add("argument5", GV_ArgumentN<5>, SV_ArgumentN<5>);
    BuiltinVariable_Add("argument6", GV_ArgumentN<6>, SV_ArgumentN<6>);
    BuiltinVariable_Add("argument7", GV_ArgumentN<7>, SV_ArgumentN<7>);
    BuiltinVariable_Add("argument8", GV_ArgumentN<8>, SV_ArgumentN<8>);
    BuiltinVariable_Add("argument9", GV_ArgumentN<9>, SV_ArgumentN<9>);
    BuiltinVariable_Add("argument10", GV_ArgumentN<10>, SV_ArgumentN<10>);
    BuiltinVariable_Add("argument11", GV_ArgumentN<11>, SV_ArgumentN<11>);
    BuiltinVariable_Add("argument12", GV_ArgumentN<12>, SV_ArgumentN<12>);
    BuiltinVariable_Add("argument13", GV_ArgumentN<13>, SV_ArgumentN<13>);
    BuiltinVariable_Add("argument14", GV_ArgumentN<14>, SV_ArgumentN<14>);
    BuiltinVariable_Add("argument15", GV_ArgumentN<15>, SV_ArgumentN<15>);
    BuiltinVariable_Add("argument_count", GV_ArgumentCount, nullptr);
    BuiltinVariable_Add("debug_mode", GV_DebugMode, nullptr);
    BuiltinVariable_Add("pointer_invalid", GV_Pointer<-1>, nullptr);
    BuiltinVariable_Add("pointer_null", GV_Pointer<0>, nullptr);
    BuiltinVariable_Add("undefined", GV_Undefined, nullptr);
    BuiltinVariable_Add("null", GV_Null, nullptr);
    BuiltinVariable_Add("room", GV_Room, SV_Room);
    BuiltinVariable_Add("room_first", GV_RoomFirst, nullptr);
    BuiltinVariable_Add("room_last", GV_RoomLast, nullptr);
    BuiltinVariable_Add("transition_kind", GetInt<&g_TransitionKind>, SV_TransitionKind);
    BuiltinVariable_Add("transition_steps", GV_Zero, SV_TransitionSteps);
    // Uses the plain count setter because a changed score raises no event, unlike the lives and
    // health below.
    BuiltinVariable_Add("score", GetInt<&g_Score>, SetCountHeld<&g_Score>);
    BuiltinVariable_Add("lives", GetInt<&g_Lives>, SV_Lives);
    BuiltinVariable_Add("health", GV_Health, SV_Health);
    BuiltinVariable_Add("game_id", GV_GameId, nullptr);
    BuiltinVariable_Add("game_guid", GV_GameGuid, nullptr);
    BuiltinVariable_Add("game_display_name", GV_GameDisplayName, nullptr);
    BuiltinVariable_Add("game_project_name", GV_GameProjectName, nullptr);
    BuiltinVariable_Add("game_save_id", GV_GameSaveId, nullptr);
    BuiltinVariable_Add("working_directory", GV_WorkingDirectory, nullptr);
    BuiltinVariable_Add("temp_directory", GV_TempDirectory, nullptr);
    BuiltinVariable_Add("program_directory", GV_ProgramDirectory, nullptr);
    BuiltinVariable_Add("instance_count", GV_InstanceCount, nullptr);
    BuiltinVariable_Add("instance_id", GV_InstanceId, nullptr);
    // These two calls stand in the middle on purpose: their variables take the ids between
    // instance_id and cursor_sprite.
    BuiltinVariables_AddRoom();
    BuiltinVariables_AddInput();
    BuiltinVariable_Add("cursor_sprite", GetInt<&g_CursorSprite>, SetIntRounded<&g_CursorSprite>);
    BuiltinVariable_Add("show_score", GetByte<&g_ShowScore>, SV_ShowScore);
    BuiltinVariable_Add("show_lives", GetByte<&g_ShowLives>, SetFlagRounded<&g_ShowLives>);
    BuiltinVariable_Add("show_health", GetByte<&g_ShowHealth>, SetFlagRounded<&g_ShowHealth>);
    BuiltinVariable_Add("caption_score", GetCaption<&g_pCaptionScore>, SetCaption<&g_pCaptionScore>);
    BuiltinVariable_Add("caption_lives", GetCaption<&g_pCaptionLives>, SetCaption<&g_pCaptionLives>);
    BuiltinVariable_Add("caption_health", GetCaption<&g_pCaptionHealth>, SetCaption<&g_pCaptionHealth>);
    BuiltinVariable_Add("fps", GV_Fps, nullptr);
    BuiltinVariable_Add("fps_real", GV_FpsReal, nullptr);
    BuiltinVariable_Add("current_time", GV_CurrentTime, nullptr);
    BuiltinVariable_Add("current_year", GetDate<&std::tm::tm_year, 1900>, nullptr);
    BuiltinVariable_Add("current_month", GetDate<&std::tm::tm_mon, 1>, nullptr);
    BuiltinVariable_Add("current_day", GetDate<&std::tm::tm_mday, 0>, nullptr);
    // An offset of 0 keeps the numbering of std::tm, in which Sunday is 0.
    BuiltinVariable_Add("current_weekday", GetDate<&std::tm::tm_wday, 0>, nullptr);
    BuiltinVariable_Add("current_hour", GetDate<&std::tm::tm_hour, 0>, nullptr);
    BuiltinVariable_Add("current_minute", GetDate<&std::tm::tm_min, 0>, nullptr);
    BuiltinVariable_Add("current_second", GetDate<&std::tm::tm_sec, 0>, nullptr);
    BuiltinVariable_Add("event_type", GetEventField<&EventState::type>, nullptr);
    BuiltinVariable_Add("event_number", GetEventField<&EventState::number>, nullptr);
    BuiltinVariable_Add("event_object", GetEventField<&EventState::object>, nullptr);
    BuiltinVariable_Add("event_action", GV_Zero, nullptr);
    BuiltinVariable_Add("secure_mode", GV_Zero, nullptr);
    BuiltinVariable_Add("error_occurred", GV_ErrorOccurred, SV_ErrorOccurred);
    // The last error text is a reference-counted record like the captions, so the same templates
    // serve it, including the rule that only strings are accepted.
    BuiltinVariable_Add("error_last", GetCaption<&g_pLastErrorText>, SetCaption<&g_pLastErrorText>);
    BuiltinVariable_Add("application_surface", GetInt<&g_ApplicationSurface>, nullptr);
    BuiltinVariables_AddOS();
}
