// The interpreter's side of the remote debugger: breakpoints, pause and single steps, watch evaluation and
// the writers that put values and the machine's state into a debugger packet.
#pragma once

#include "Files/Base/RValue.h"

#include <cstdint>
#include <string>
#include <vector>

class CCode;
class CInstance;
class IBuffer;
class ZVObjectBase;
struct VMMachine;

constexpr int32_t VM_BREAKPOINT_MAX = 255;

// What the debugger link sets and the interpreter reads. The link fills the hooks when it connects.
struct VMDebugState
{
    bool linkConnected = false; // selects the debugging loop
    int32_t serviceCounter = 0;
    uint64_t lastServiceTime = 0;
    bool pauseRequest = false;
    int32_t stepKind = -1; // -1 none, 0 into, 1 over, 2 out
    const char* stepSource = nullptr;
    int32_t stepLine = -1;
    int32_t stepDepth = 0;
    void (*service)() = nullptr;                  // services the link
    void (*breakLoop)(VMMachine* machine) = nullptr; // the paused loop; returns on resume or step
    // The link's own parts of a machine-state packet: its buffered output text, the texture summary and the
    // pending message text. Without a link they are an empty text, no textures and an empty text.
    void (*writeOutput)(IBuffer* buffer) = nullptr;
    void (*writeTextureList)(IBuffer* buffer) = nullptr;
    void (*writePendingText)(IBuffer* buffer) = nullptr;
};
extern VMDebugState g_VMDebug;

// Breakpoints name an instruction by code index and byte offset in its bytecode. Adding one that does not
// start an instruction of loaded bytecode is refused.
bool VMBreakpoint_Add(int32_t codeIndex, int32_t offset);
void VMBreakpoint_Remove(int32_t codeIndex, int32_t offset);
void VMBreakpoint_ClearAll();
void VMBreakpoint_InsertAll();
void VMBreakpoint_RestoreAll();
int32_t VMBreakpoint_Count();
// The bytes of a block of code as the game holds them: where a breakpoint's break word stands in them (the dialog
// worker services the link with the words in place), the word it covers.
std::vector<uint8_t> VMBreakpoint_CoveredBytes(const uint8_t* code, int32_t length);

// Records a step request at the current machine's position.
void VM_RequestStep(int32_t kind);
// Drops the lines a waiting step has looked up (the code they belong to is going).
void VM_ForgetStepLines();

// Watch code: bytecode with its own string table, checked before it runs and run with errors silenced.
// False with the reason when the code is refused; a run that fails sets g_WatchError. A watch runs at most
// VM_WATCH_STEPS instructions; with stepsLeft, at most that many as well, which it then takes from them (a
// request's share for all its watches), and none when none are left.
constexpr int64_t VM_WATCH_STEPS = 1000000;
bool VM_CheckWatchCode(const uint8_t* code, int32_t length, int32_t stringCount, std::string* reason);
bool VM_EvaluateWatch(const std::vector<uint8_t>& code, const std::vector<std::string>& strings, CInstance* self,
                      CInstance* other, RValue* result, std::string* reason, int64_t* stepsLeft = nullptr);

// Arrays have no id of their own: the debugger gets a handle for each array a packet shows it, and names the
// array by that handle. A handle of a freed array names nothing; handles are never reused.
uint64_t Debug_ArrayHandle(RefArray* record);
// Null for a handle that names no live array.
RefArray* Debug_FindArray(uint64_t handle);
// Called as an array with a handle is freed.
void Debug_ForgetArray(RefArray* record);
// Drops every handle (the debugger went).
void Debug_ForgetAllArrays();

// The 64-bit name of a piece of code in the debugger's packets: its code index in the high word and the offset of
// its first instruction in the low word, the form breakpoints take.
uint64_t Debug_CodeAddress(const CCode* code);

// Packet writers. An array is written as its handle.
void Debug_WriteValue(IBuffer* buffer, const RValue* value);
void Debug_WriteSlots(IBuffer* buffer, const RValue* slots, bool include, int32_t base, int32_t count);
void Debug_WriteGlobals(IBuffer* buffer, bool include);
// A text as the debugger reads it: u32 byte length with the terminating zero, the bytes, the zero.
void Debug_WriteString(IBuffer* buffer, const char* text);
// The named variables of an instance: a counted list of {name, value}.
void Debug_WriteInstanceVariables(IBuffer* buffer, CInstance* instance, bool include);
// An instance's built-in variables in the debugger's fixed order, then its slots.
void Debug_WriteInstanceBuiltins(IBuffer* buffer, CInstance* instance);

// Flag bits of the state dumps.
constexpr uint32_t DEBUG_STATE_INSTANCES = 1u << 0;
constexpr uint32_t DEBUG_STATE_DRAWING = 1u << 1;
constexpr uint32_t DEBUG_STATE_TEXTURES = 1u << 2;
constexpr uint32_t DEBUG_STATE_GLOBALS = 1u << 3;
constexpr uint32_t DEBUG_STATE_LOCALS = 1u << 4;
constexpr uint32_t DEBUG_STATE_SELF = 1u << 5;
constexpr uint32_t DEBUG_STATE_CALLS = 1u << 6;
// The current machine (its code, position, self and other, locals, self's state and the call stack), then the
// globals, the link's output, the data-structure counts, the instance list, the drawing state, the textures
// and the pending text. Code is named by Debug_CodeAddress, never by a memory address.
void Debug_WriteVMState(IBuffer* buffer, uint32_t flags);
// The globals, the data-structure counts and the instance list.
void Debug_WriteGlobalState(IBuffer* buffer, uint32_t flags);

// Windows of a data structure for the debugger: its size, then at most 50 items from the start index (a negative
// start sends all of a structure of at most 50). A structure that does not exist writes 0xFFFFFFFF alone.
void Debug_WriteListItems(IBuffer* buffer, int32_t id, int32_t start);
void Debug_WriteStackItems(IBuffer* buffer, int32_t id, int32_t start);
void Debug_WriteQueueItems(IBuffer* buffer, int32_t id, int32_t start);
// Pairs of {value, f64 priority} in storage order.
void Debug_WritePriorityItems(IBuffer* buffer, int32_t id, int32_t start);
// Pairs of {key, value} in the map's iteration order.
void Debug_WriteMapItems(IBuffer* buffer, int32_t id, int32_t start);
// Width, height and columns from the start column: one column, or every column of a grid of at most 400 cells
// for a negative start.
void Debug_WriteGridItems(IBuffer* buffer, int32_t id, int32_t start);
// While one lives, the map windows and editors find the pairs of a map by one walk of it, where each window walked
// the map from its first pair: a request may name a large map many times. Nothing that adds or removes pairs may
// run while one lives, unless Debug_ForgetMapWalks follows it (a watch's code may).
class DebugMapWalks
{
public:
    DebugMapWalks();
    ~DebugMapWalks();
    DebugMapWalks(const DebugMapWalks&) = delete;
    DebugMapWalks& operator=(const DebugMapWalks&) = delete;
};
void Debug_ForgetMapWalks();
// Editors: true when the item existed and now holds a copy of the value.
bool Debug_SetListItem(int32_t id, int32_t index, const RValue* value);
bool Debug_SetStackItem(int32_t id, int32_t index, const RValue* value);
bool Debug_SetQueueItem(int32_t id, int32_t index, const RValue* value);
bool Debug_SetGridItem(int32_t id, int32_t x, int32_t y, const RValue* value);
// The value of item i in storage order; its priority stays.
bool Debug_SetPriorityItem(int32_t id, int32_t index, const RValue* value);
// The value of pair i in the map's iteration order.
bool Debug_SetMapItem(int32_t id, int32_t index, const RValue* value);
