// File-system helpers: existence tests, file-name parts, folder trees, the temporary folder, file
// searches and starting programs.
#pragma once

#include <cstdint>

bool File_Exists(const char* path);
bool File_DirectoryExists(const char* path);
// New engine texts.
char* File_GetCurrentDirectory();
// The name up to, not including, the last separator ("\" or "/", whichever comes last); empty when there is none.
char* File_ExtractPath(const char* path);
// The part after the last separator of either kind; the whole name when there is none.
char* File_ExtractName(const char* path);
char* File_ExtractDrive(const char* path);
// The extension with its dot, or an empty text; it is taken from after the last separator of either kind.
char* File_ExtractExt(const char* path);
void File_StripTrailingBackslash(char* path);
bool File_CreateDirectory(const char* path);
bool File_CreateDirectoryTree(const char* path);
void File_CreateDirectoryOf(const char* filePath);
// Deletes a folder tree; links inside it are removed, never followed.
bool File_DeleteDirectory(const char* path);
bool File_ShellExecute(const char* file, const char* parameters, const char* folder);
bool File_CreateProcess(const char* program, const char* arguments, const char* folder, bool wait);

// The temporary folder: made private at start-up, deleted with its contents at shut-down.
void TempFolder_Init();
void TempFolder_Remove();
// With its trailing separator; empty before TempFolder_Init.
const char* TempFolder_GetPath();

// The file search of file_find_first and file_find_next.
void FileFind_Reset();
// Lists the matches of the save-area pattern, then the bundle pattern; answers the first name or "".
const char* FileFind_First(const char* mask, int32_t attributes);
const char* FileFind_Next();
