// The interpreter's side of the remote debugger: breakpoints, pause and single steps, watch evaluation and
// the writers that put values and the machine's state into a debugger packet.
#pragma once

#include "Files/Code/RValue.h"

#include <cstdint>
#include <string>
#include <vector>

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

// Records a step request at the current machine's position.
void VM_RequestStep(int32_t kind);

// Watch code: bytecode with its own string table, checked before it runs and run with errors silenced.
// False with the reason when the code is refused; a run that fails sets g_WatchError.
bool VM_CheckWatchCode(const uint8_t* code, int32_t length, int32_t stringCount, std::string* reason);
bool VM_EvaluateWatch(const std::vector<uint8_t>& code, const std::vector<std::string>& strings, CInstance* self,
                      CInstance* other, RValue* result, std::string* reason);

// Packet writers.
void Debug_WriteValue(IBuffer* buffer, const RValue* value);
void Debug_WriteSlots(IBuffer* buffer, const RValue* slots, bool include, int32_t base, int32_t count);
void Debug_WriteGlobals(IBuffer* buffer, bool include);

// Windows of a data structure for the debugger: its size, then at most 50 items from the start index (a negative
// start sends all of a structure of at most 50). A structure that does not exist writes 0xFFFFFFFF alone.
void Debug_WriteListItems(IBuffer* buffer, int32_t id, int32_t start);
void Debug_WriteStackItems(IBuffer* buffer, int32_t id, int32_t start);
void Debug_WriteQueueItems(IBuffer* buffer, int32_t id, int32_t start);
// Width, height and columns from the start column: one column, or every column of a grid of at most 400 cells
// for a negative start.
void Debug_WriteGridItems(IBuffer* buffer, int32_t id, int32_t start);
// Editors: true when the item existed and now holds a copy of the value.
bool Debug_SetListItem(int32_t id, int32_t index, const RValue* value);
bool Debug_SetStackItem(int32_t id, int32_t index, const RValue* value);
bool Debug_SetQueueItem(int32_t id, int32_t index, const RValue* value);
bool Debug_SetGridItem(int32_t id, int32_t x, int32_t y, const RValue* value);
