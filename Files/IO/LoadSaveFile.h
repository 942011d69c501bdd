// Files held whole in memory: opening reads the whole file into a growing buffer, reads and writes work
// on the buffer, and closing a file opened for writing saves it whole into the save area.
#pragma once

#include "Files/Buffer/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct LoadSaveFile
{
    std::unique_ptr<Buffer_Standard> buffer;
    bool text;
    char* path; // null when the file is never written back
    bool write;
};

// path is already mapped. Modes: "r" read, "w" and "+" write, "a" read and write at the end, "t" text
// (a UTF-8 byte-order mark is skipped). Null only when reading alone was asked and nothing was found.
LoadSaveFile* LoadSave_fopen(const char* path, const char* mode);
// A file whose bytes are a copy of text, never saved.
LoadSaveFile* LoadSave_fopenFromText(const char* text);
// Saves a file opened for writing, then frees it; false when that save failed.
bool LoadSave_fclose(LoadSaveFile* file);
int32_t LoadSave_ftell(LoadSaveFile* file);
int32_t LoadSave_fseek(LoadSaveFile* file, int32_t offset, int32_t origin);
int32_t LoadSave_fsize(LoadSaveFile* file);
bool LoadSave_feof(LoadSaveFile* file);
bool LoadSave_feoln(LoadSaveFile* file);
// The next byte; 255 at the end (the position still moves on).
int32_t LoadSave_fgetc(LoadSaveFile* file);
// Skips white space and reads a decimal number; the number of characters consumed.
int32_t LoadSave_freadreal(LoadSaveFile* file, double* value);
int32_t LoadSave_fread(void* memory, int32_t size, int32_t count, LoadSaveFile* file);
int32_t LoadSave_fwrite(const void* memory, int32_t size, int32_t count, LoadSaveFile* file);
// Every LF not preceded by CR is written as CR LF.
int32_t LoadSave_fputs(LoadSaveFile* file, const char* text);
