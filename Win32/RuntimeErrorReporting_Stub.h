// What the error report reads of modules that have not landed yet, by the names those modules give them:
// the interpreter's current machine and its line lookups, the input clear and the debugger link. Each owner replaces
// its block with its own header and deletes its part of the stub.
#pragma once

#include <cstdint>

class VMBuffer;

// Interpreter: the innermost running machine, or none, and what the report reads of it.
struct VMMachine
{
    const char* pName;      // the current code entry's name
    VMBuffer* pLineTable;   // its debug line table, or none
    const char* pSource;    // its debug source text, or none
    int32_t programCounter; // byte offset of the next instruction
};
extern VMMachine* VM_CurrentMachine;

// Debug line information: a line table is a run of 8-byte pairs {bytecode offset, source position}, and a
// pair is handed around as the address of its first byte (tables need not be aligned).
const uint8_t* DebugInfo_FindLineEntry(const VMBuffer* lineTable, int32_t offset);
// 1-based line, -1 when unknown; a governing "#line " directive's name goes to nameOut in engine memory.
int32_t DebugInfo_LineAtOffset(const uint8_t* pair, const char* source, char** nameOut);
// The source line holding the pair's position, in a static buffer overwritten by the next call.
const char* DebugInfo_SourceLineText(const uint8_t* pair, const char* source);

// Input: clears all keyboard and mouse state.
#include "Files/IO/IO_Main.h"

// Debugger link.
bool Debug_IsConnected();
void Debug_BreakLoop();
// The text that the link sends with its next pause report.
void Debug_SetPendingText(const char* text);
