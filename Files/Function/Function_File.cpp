// The file built-ins: text, binary and older single files over the buffered file layer, the file-system
// and file-name built-ins, INI files, HTTP and JSON; all names pass through the save-area mappings.
#include "Files/Function/Function_File.h"

#include "Files/Base/Checked.h"
#include "Files/Base/Code_Function.h"
#include "Files/Base/RValue_Convert.h"
#include "Files/Base/RuntimeErrorReporting.h"
#include "Files/Base/Utf8.h"
#include "Files/IO/Http.h"
#include "Files/IO/LoadSaveFile.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runtime/CommandLine.h"
#include "Files/Runtime/FileSupport.h"
#include "Files/Runtime/IniFile.h"
#include "Files/Runtime/LoadSave.h"
#include "Files/Runtime/Paths.h"
#include "Files/Support/DS_Json.h"
#include "Files/Support/DS_Map.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace
{
constexpr int32_t kHandles = 32;

struct BinaryEntry
{
    char* path;
    int32_t mode;
    LoadSaveFile* file;
};
BinaryEntry s_Binary[kHandles];
bool s_BinaryOpen[kHandles];

struct TextEntry
{
    char* path;
    LoadSaveFile* file;
};
TextEntry s_Text[kHandles];
int32_t s_TextState[kHandles]; // 0 free, 1 reading, 2 writing

IniFile* s_pCurrentIni = nullptr;

const char* StringArg(int32_t count, RValue* arguments, int32_t i)
{
    if (i >= count || arguments[i].Kind() != VALUE_STRING) return nullptr;
    return RValueStringPtr(&arguments[i]);
}

std::string TextForm(const RValue* value)
{
    char* buffer = nullptr;
    char* write = nullptr;
    int32_t capacity = 0;
    RValueAppendText(&write, &buffer, &capacity, value);
    std::string text = buffer != nullptr ? std::string(buffer, size_t(write - buffer)) : std::string();
    MemoryManager::Free(buffer);
    return text;
}

// A real as the game gave it, to be stored as text or handed back: an infinity or a NaN stays itself, which the
// readers take back, where the real getter would give 0, a number the game never wrote.
double RealAsGiven(RValue* arguments, int32_t i)
{
    const RValue* value = &arguments[i];
    return value->Kind() == VALUE_REAL ? value->val : ZVGetReal(arguments, i);
}

void Error(const char* message)
{
    Error_ShowAction(message, false);
}

// Save area when the file is there, else the bundle when it is there, else the save area.
std::string MapExisting(const char* name, bool fallBackToSave)
{
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileExists(name)) return LoadSave_SaveFileName(path, sizeof path, name);
    if (LoadSave_BundleFileExists(name)) return LoadSave_BundleFileName(path, sizeof path, name);
    if (fallBackToSave) return LoadSave_SaveFileName(path, sizeof path, name);
    return std::string();
}

int32_t FreeHandle(const bool* open, const int32_t* state)
{
    for (int32_t h = 1; h < kHandles; ++h)
        if ((open != nullptr && !open[h]) || (state != nullptr && state[h] == 0)) return h;
    Error("Cannot open another file (maximum exceeded).");
    return -1;
}

// A handle read whole: one beyond the 32-bit range (a 64-bit integer past 32 bits among them) names no file,
// not the one its low bits would give.
int32_t HandleArg(RValue* arguments)
{
    return ZVGetIndex(arguments, 0);
}

// Binary files.
BinaryEntry* OpenBinary(RValue* arguments, const char* message)
{
    const int32_t h = HandleArg(arguments);
    if (h < 1 || h >= kHandles || !s_BinaryOpen[h])
    {
        Error(message);
        return nullptr;
    }
    return &s_Binary[h];
}

// A file open for writing is stored when it is closed; when that fails the old file, if any, is left as it
// was, and the game hears of it through a runtime error that names the file and the reason.
// At shut-down the game is gone and only the console can be told.
void ReportFailedSave(const char* path, bool toGame)
{
    const int error = errno;
    const std::string message = std::string("Error writing file \"") + (path != nullptr ? path : "") + "\": " +
                                (error == EROFS ? "it is read-only" : std::strerror(error != 0 ? error : EIO)) +
                                "; the file was not changed.";
    if (toGame)
        Error(message.c_str());
    else
        RunnerConsole.Output("%s\n", message.c_str());
}

// Closes a file; false when a file open for writing could not be stored.
bool CloseFile(LoadSaveFile* file, const char* path, bool toGame = true)
{
    if (file == nullptr) return true;
    const bool writing = file->write;
    if (LoadSave_fclose(file) || !writing) return true;
    ReportFailedSave(path, toGame);
    return false;
}

void CloseBinary(int32_t h, bool toGame = true)
{
    CloseFile(s_Binary[h].file, s_Binary[h].path, toGame);
    MemoryManager::Free(s_Binary[h].path);
    s_Binary[h] = BinaryEntry{};
    s_BinaryOpen[h] = false;
}

void F_FileBinOpen(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    // The name is copied and the mode converted before a handle is taken: the mode's valueOf may free the
    // variable holding the name, or open and close files itself.
    const char* given = StringArg(count, arguments, 0);
    const std::string nameText = given != nullptr ? given : "";
    // A mode read whole: one that is no whole number of 32 bits (NaN, a 64-bit integer past 32 bits) names no
    // mode, where its low bits could name writing and empty the file at its close.
    const int32_t mode = ZVGetIndex(arguments, 1);
    const int32_t h = FreeHandle(s_BinaryOpen, nullptr);
    if (h < 0 || given == nullptr) return;
    const char* name = nameText.c_str();
    const std::string path = MapExisting(name, true);
    if (mode == 1 || mode == 2) File_CreateDirectoryOf(path.c_str());
    LoadSaveFile* file = LoadSave_fopen(path.c_str(), mode == 0 ? "rb" : (mode == 1 ? "wb" : "rw"));
    if (file == nullptr)
    {
        RunnerConsole.Output("Error opening binary file %s\n", name);
        return;
    }
    s_Binary[h] = BinaryEntry{ZVStrDup(path.c_str()), mode, file};
    s_BinaryOpen[h] = true;
    ZVSetReal(result, h);
}

void F_FileBinRewrite(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    BinaryEntry* entry = OpenBinary(arguments, "Trying to rewrite unopened file.");
    if (entry == nullptr) return;
    CloseFile(entry->file, entry->path);
    entry->file = LoadSave_fopen(entry->path, "wb+");
    entry->mode = 1;
}

void F_FileBinClose(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // The handle is converted once: the entry checked open is the one closed, whatever a second conversion
    // would answer (a number out of the table among them).
    if (BinaryEntry* entry = OpenBinary(arguments, "Trying to close unopened file."))
        CloseBinary(int32_t(entry - s_Binary));
}

void F_FileBinPosition(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (BinaryEntry* entry = OpenBinary(arguments, "File is not opened.")) ZVSetReal(result, LoadSave_ftell(entry->file));
}

void F_FileBinSize(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (BinaryEntry* entry = OpenBinary(arguments, "File is not opened.")) ZVSetReal(result, LoadSave_fsize(entry->file));
}

void F_FileBinSeek(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // A position beyond the integer range is past the end, as far as the file can reach: read as an integer
    // it would be the lowest one and move to the start, where the next write would overwrite the first byte.
    // It is converted before the file is looked up, as every value given beside a handle is: its valueOf may
    // close the file.
    const int32_t position = Real_ClampInt32(ZVGetReal(arguments, 1), 0, INT32_MAX);
    if (BinaryEntry* entry = OpenBinary(arguments, "File is not opened.")) LoadSave_fseek(entry->file, position, 0);
}

void F_FileBinReadByte(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    BinaryEntry* entry = OpenBinary(arguments, "File is not opened.");
    if (entry == nullptr) return;
    if (entry->mode == 1 || LoadSave_feof(entry->file))
    {
        Error("Error reading byte.");
        return;
    }
    ZVSetReal(result, LoadSave_fgetc(entry->file));
}

void F_FileBinWriteByte(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // The low 8 bits of the whole value: one beyond the 32-bit range keeps its own, not those of the lowest
    // integer that a 32-bit reading gives it.
    const uint8_t byte = uint8_t(uint64_t(ZVGetInt64(arguments, 1)) & 0xFF);
    BinaryEntry* entry = OpenBinary(arguments, "File is not opened.");
    if (entry == nullptr || entry->mode == 0) return;
    LoadSave_fwrite(&byte, 1, 1, entry->file);
}

// A file appended to that is not in the save area but is in the bundle is first copied into the save area
// whole, so that what is appended follows its text there.
void CopyBundleFileForAppending(const char* name, const char* savePath)
{
    if (LoadSave_SaveFileExists(name) || !LoadSave_BundleFileExists(name)) return;
    int32_t size = 0;
    void* bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes != nullptr) LoadSave_WriteFile(savePath, bytes, size);
    MemoryManager::Free(bytes);
}

// Text files.
LoadSaveFile* TextFile(RValue* arguments, int32_t state, const char* message)
{
    const int32_t h = HandleArg(arguments);
    if (h < 1 || h >= kHandles || s_TextState[h] != state || s_Text[h].file == nullptr)
    {
        Error(message);
        return nullptr;
    }
    return s_Text[h].file;
}

int32_t TakeText(LoadSaveFile* file, const char* path, int32_t state)
{
    const int32_t h = FreeHandle(nullptr, s_TextState);
    if (h < 0)
    {
        LoadSave_fclose(file);
        return -1;
    }
    s_Text[h] = TextEntry{ZVStrDup(path), file};
    s_TextState[h] = state;
    return h;
}

void F_FileTextOpenFromString(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (count < 1 || arguments[0].Kind() != VALUE_STRING)
    {
        RunnerConsole.Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    if (FreeHandle(nullptr, s_TextState) < 0) return;
    ZVSetReal(result, TakeText(LoadSave_fopenFromText(RValueStringPtr(&arguments[0])), "FileFromString", 1));
}

void F_FileTextOpenRead(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    const char* name = StringArg(count, arguments, 0);
    if (FreeHandle(nullptr, s_TextState) < 0 || name == nullptr) return;
    const std::string path = MapExisting(name, false);
    if (path.empty())
    {
        // Named as the player would look for it: in the save area, where the game writes it.
        char saved[LOADSAVE_PATH_SIZE];
        LoadSave_SaveFileName(saved, sizeof saved, name);
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", saved[0] != 0 ? saved : name);
        return;
    }
    LoadSaveFile* file = LoadSave_fopen(path.c_str(), "rt");
    if (file == nullptr)
    {
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    ZVSetReal(result, TakeText(file, path.c_str(), 1));
}

void F_FileTextOpenWrite(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    const char* name = StringArg(count, arguments, 0);
    if (FreeHandle(nullptr, s_TextState) < 0 || name == nullptr) return;
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(path, sizeof path, name);
    File_CreateDirectoryOf(path);
    LoadSaveFile* file = LoadSave_fopen(path, "w");
    if (file == nullptr)
    {
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    ZVSetReal(result, TakeText(file, path, 2));
}

void F_FileTextOpenAppend(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    const char* name = StringArg(count, arguments, 0);
    if (FreeHandle(nullptr, s_TextState) < 0 || name == nullptr) return;
    char path[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(path, sizeof path, name)[0] == 0)
    {
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    CopyBundleFileForAppending(name, path);
    File_CreateDirectoryOf(path);
    LoadSaveFile* file = LoadSave_fopen(path, "a+");
    if (file == nullptr)
    {
        RunnerConsole.Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    ZVSetReal(result, TakeText(file, path, 2));
}

void F_FileTextClose(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    const int32_t h = HandleArg(arguments);
    if (h < 1 || h >= kHandles)
    {
        Error("Trying to close text file that has not been opened.");
        return;
    }
    CloseFile(s_Text[h].file, s_Text[h].path);
    MemoryManager::Free(s_Text[h].path);
    s_Text[h] = TextEntry{};
    s_TextState[h] = 0;
}

void F_FileTextEof(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (LoadSaveFile* file = TextFile(arguments, 1, "File is not opened for reading."))
        ZVSetReal(result, LoadSave_feof(file) ? 1.0 : 0.0);
}

void F_FileTextEoln(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (LoadSaveFile* file = TextFile(arguments, 1, "File is not opened for reading."))
        ZVSetReal(result, LoadSave_feoln(file) ? 1.0 : 0.0);
}

void F_FileTextReadString(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    LoadSaveFile* file = TextFile(arguments, 1, "File is not opened for reading.");
    if (file == nullptr) return;
    std::string text;
    while (!LoadSave_feoln(file))
    {
        const int32_t c = LoadSave_fgetc(file);
        if (c != 255) text += char(c);
    }
    ZVSetText(result, text);
}

void F_FileTextReadReal(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    LoadSaveFile* file = TextFile(arguments, 1, "File is not opened for reading.");
    if (file == nullptr) return;
    double value = 0.0;
    LoadSave_freadreal(file, &value);
    ZVSetReal(result, value);
}

void F_FileTextReadln(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    LoadSaveFile* file = TextFile(arguments, 1, "File is not opened for reading.");
    if (file == nullptr) return;
    // A CR that no LF follows ends its line too: a text with CR line ends is read line by line, not
    // passed over whole from its first line end.
    std::string text;
    while (!LoadSave_feof(file))
    {
        const int32_t c = LoadSave_fgetc(file);
        text += char(c);
        if (c == '\n') break;
        if (c == '\r' && (LoadSave_feof(file) || file->buffer->m_pData[file->buffer->m_Position] != '\n')) break;
    }
    ZVSetText(result, text);
}

void F_FileTextWriteString(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The text's toString may close the file: the file is looked up once the text is made.
    const bool given = count >= 2 && arguments[1].Kind() != VALUE_UNDEFINED;
    const std::string text = given ? TextForm(&arguments[1]) : std::string();
    LoadSaveFile* file = TextFile(arguments, 2, "File not opened for writing.");
    if (file == nullptr || !given) return;
    LoadSave_fputs(file, text.c_str());
}

// A real as a text file holds it: "%g" and a space, as every reader expects, unless its six digits would read
// back as another number (1234567 as 1.23457e+06); such a real is written with the fewest digits that read back
// as itself.
void RealText(double value, char* text, size_t size)
{
    std::snprintf(text, size, "%g", value);
    if (std::isfinite(value) && std::strtod(text, nullptr) != value)
        *std::to_chars(text, text + size - 2, value).ptr = 0;
    std::strcat(text, " ");
}

void F_FileTextWriteReal(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    char text[64];
    RealText(RealAsGiven(arguments, 1), text, sizeof text);
    LoadSaveFile* file = TextFile(arguments, 2, "File not opened for writing.");
    if (file == nullptr) return;
    LoadSave_fputs(file, text);
}

void F_FileTextWriteln(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    if (LoadSaveFile* file = TextFile(arguments, 2, "File not opened for writing.")) LoadSave_fputs(file, "\r\n");
}

// The older single file: entry 0 of the text table. Its names are mapped like every other file name.
void CloseOlder(bool toGame = true)
{
    CloseFile(s_Text[0].file, s_Text[0].path, toGame);
    MemoryManager::Free(s_Text[0].path);
    s_Text[0] = TextEntry{};
    s_TextState[0] = 0;
}

void OpenOlder(const char* name, const char* mode, int32_t state)
{
    CloseOlder();
    std::string path;
    if (state == 1)
        path = MapExisting(name, false);
    else
    {
        char area[LOADSAVE_PATH_SIZE];
        path = LoadSave_SaveFileName(area, sizeof area, name);
        if (!path.empty() && std::strchr(mode, 'a') != nullptr) CopyBundleFileForAppending(name, area);
        File_CreateDirectoryOf(path.c_str());
    }
    LoadSaveFile* file = path.empty() ? nullptr : LoadSave_fopen(path.c_str(), mode);
    // A file that did not open is not open.
    if (file == nullptr) return;
    s_Text[0] = TextEntry{ZVStrDup(path.c_str()), file};
    s_TextState[0] = state;
}

LoadSaveFile* Older(int32_t state, const char* message)
{
    if (s_TextState[0] != state || s_Text[0].file == nullptr)
    {
        Error(message);
        return nullptr;
    }
    return s_Text[0].file;
}

void F_FileOpenRead(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    CloseOlder();
    if (name != nullptr) OpenOlder(name, "rt", 1);
}

void F_FileOpenWrite(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    if (name == nullptr)
    {
        Error("Error opening file for writing.");
        return;
    }
    OpenOlder(name, "w", 2);
}

void F_FileOpenAppend(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    if (name == nullptr)
    {
        Error("Error opening file for appending.");
        return;
    }
    OpenOlder(name, "a+", 2);
}

void F_FileClose(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    CloseOlder();
}

void F_FileEof(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (LoadSaveFile* file = Older(1, "File is not opened for reading.")) ZVSetReal(result, LoadSave_feof(file) ? 1 : 0);
}

void F_FileReadString(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    LoadSaveFile* file = Older(1, "File not opened for reading.");
    if (file == nullptr) return;
    std::string text;
    bool lineEnded = false;
    while (!LoadSave_feof(file) && text.size() < 1023)
    {
        const int32_t c = LoadSave_fgetc(file);
        if (c == '\r' || c == '\n')
        {
            // A CR LF pair is one line end, as the C library's text mode reads it.
            if (c == '\r' && !LoadSave_feof(file) && file->buffer->m_pData[file->buffer->m_Position] == '\n')
                LoadSave_fgetc(file);
            lineEnded = true;
            break;
        }
        text += char(c);
    }
    // A read that stops inside a character leaves that character whole to the next read.
    if (!lineEnded && !LoadSave_feof(file))
    {
        const size_t whole = Utf8_WholeLength(text.data(), text.size());
        LoadSave_fseek(file, -int32_t(text.size() - whole), 1);
        text.resize(whole);
    }
    ZVSetText(result, text);
}

void F_FileReadReal(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    LoadSaveFile* file = Older(1, "File not opened for reading.");
    if (file == nullptr) return;
    double value = 0.0;
    LoadSave_freadreal(file, &value);
    ZVSetReal(result, value);
}

void F_FileReadln(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    LoadSaveFile* file = Older(1, "File not opened for reading.");
    if (file == nullptr) return;
    // The line is passed whole, however long: its text beyond the 1023 characters a read gives is not the
    // next line.
    while (!LoadSave_feof(file))
        if (LoadSave_fgetc(file) == '\n') break;
}

void F_FileWriteString(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The file is looked up once the text is made, which may run a toString that closes it.
    const std::string text = count >= 1 ? TextForm(&arguments[0]) : std::string();
    LoadSaveFile* file = Older(2, "File not opened for writing.");
    if (file == nullptr || count < 1) return;
    LoadSave_fwrite(text.data(), 1, int32_t(text.size()), file);
}

void F_FileWriteReal(RValue*, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // Room for the widest real in this form (the largest double has 309 digits before the point), so that
    // no number is written cut short.
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%10.4f", RealAsGiven(arguments, 0));
    LoadSaveFile* file = Older(2, "File not opened for writing.");
    if (file == nullptr) return;
    LoadSave_fwrite(text, 1, n > 0 ? std::min(n, int(sizeof text) - 1) : 0, file);
}

void F_FileWriteln(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    if (LoadSaveFile* file = Older(2, "File not opened for writing.")) LoadSave_fwrite("\n", 1, 1, file);
}

// File system and file names.
void F_FileExists(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    ZVSetReal(result, name != nullptr && (LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name)) ? 1 : 0);
}

void F_FileDelete(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    ZVSetReal(result, name != nullptr && LoadSave_SaveFileExists(name) && LoadSave_DeleteFile(name) ? 1 : 0);
}

void F_FileRename(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    const char* from = StringArg(count, arguments, 0);
    const char* to = StringArg(count, arguments, 1);
    if (from == nullptr || to == nullptr || !LoadSave_SaveFileExists(from)) return;
    char source[LOADSAVE_PATH_SIZE], target[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(source, sizeof source, from);
    if (LoadSave_SaveFileName(target, sizeof target, to)[0] == 0) return;
    ZVSetReal(result, Host_RenameFile(source, target) ? 1 : 0);
}

void F_FileCopy(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    const char* from = StringArg(count, arguments, 0);
    const char* to = StringArg(count, arguments, 1);
    if (from == nullptr || to == nullptr) return;
    int32_t size = 0;
    void* bytes = LoadSave_ReadFile(from, &size);
    if (bytes == nullptr)
    {
        RunnerConsole.Output("Unable to open source file %s\n", from);
        return;
    }
    char target[LOADSAVE_PATH_SIZE];
    if (LoadSave_SaveFileName(target, sizeof target, to)[0] == 0 || !LoadSave_WriteFile(target, bytes, size))
        RunnerConsole.Output("Unable to open destination file %s\n", to);
    else
        ZVSetReal(result, 0.0);
    MemoryManager::Free(bytes);
}

void F_DirectoryExists(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    char save[LOADSAVE_PATH_SIZE], bundle[LOADSAVE_PATH_SIZE];
    bool found = false;
    if (name != nullptr)
    {
        LoadSave_SaveFileName(save, sizeof save, name);
        LoadSave_BundleFileName(bundle, sizeof bundle, name);
        found = (save[0] != 0 && File_DirectoryExists(save)) || (bundle[0] != 0 && File_DirectoryExists(bundle));
    }
    ZVSetReal(result, found ? 1 : 0);
}

void F_DirectoryCreate(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    char path[LOADSAVE_PATH_SIZE];
    ZVSetReal(result, name != nullptr && LoadSave_SaveFileName(path, sizeof path, name)[0] != 0 &&
                            File_CreateDirectoryTree(path)
                        ? 1
                        : 0);
}

void F_DirectoryDestroy(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    char path[LOADSAVE_PATH_SIZE];
    if (name == nullptr || LoadSave_SaveFileName(path, sizeof path, name)[0] == 0) return;
    // The save area itself is never removed, only what lies in it; either name may end in a separator (a game
    // started by another names its save area without one).
    auto bare = [](std::string folder)
    {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    };
    if (!LoadSave_IsInSaveArea(path) || bare(path) == bare(Run_GetSaveDirectory())) return;
    File_DeleteDirectory(path);
}

void F_FileFindFirst(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The mask is copied before the attributes are converted: their valueOf may free the variable holding it.
    const char* given = StringArg(count, arguments, 0);
    const std::string mask = given != nullptr ? given : "";
    const int32_t attributes = ZVGetInt32(arguments, 1);
    ZVSetText(result, given != nullptr ? FileFind_First(mask.c_str(), attributes) : "");
}

void F_FileFindNext(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetText(result, FileFind_Next());
}

void F_FileFindClose(RValue*, CInstance*, CInstance*, int32_t, RValue*)
{
    FileFind_Reset();
}

void F_FileAttributes(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    const std::string path = name != nullptr ? MapExisting(name, false) : std::string();
    const int32_t bits = path.empty() ? -1 : Host_FileAttributes(path.c_str());
    ZVSetReal(result, bits < 0 ? 0 : (bits & 0x37));
}

std::string Owned(char* text)
{
    std::string copy = text != nullptr ? text : "";
    MemoryManager::Free(text);
    return copy;
}

void F_FilenameName(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    ZVSetText(result, name != nullptr ? Owned(File_ExtractName(name)) : "");
}

std::string FolderOf(const char* name)
{
    std::string folder = Owned(File_ExtractPath(name));
    if (!folder.empty()) return folder;
    const std::string mapped = MapExisting(name, false);
    return mapped.empty() ? std::string() : Owned(File_ExtractPath(mapped.c_str()));
}

void F_FilenamePath(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    if (name == nullptr)
    {
        Error_ShowAction("null string passed to filename_path", true);
        return;
    }
    const std::string folder = FolderOf(name);
    ZVSetText(result, folder.empty() ? "" : folder + "/");
}

void F_FilenameDir(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    if (name == nullptr)
    {
        Error_ShowAction("null string passed to filename_dir", true);
        return;
    }
    std::string folder = FolderOf(name);
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    ZVSetText(result, folder);
}

void F_FilenameDrive(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    ZVSetText(result, name != nullptr ? Owned(File_ExtractDrive(name)) : "");
}

void F_FilenameExt(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    ZVSetText(result, name != nullptr ? Owned(File_ExtractExt(name)) : "");
}

void F_FilenameChangeExt(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    const char* ext = StringArg(count, arguments, 1);
    if (name == nullptr)
    {
        ZVSetText(result, "");
        return;
    }
    const std::string text = name;
    const std::string extension = ext != nullptr ? ext : "";
    // The extension is the file's own, after the last separator of either kind: a dot in a folder's name, or in
    // the ".." or "." that a relative name starts with, is no extension to replace.
    const size_t separator = text.find_last_of("/\\");
    const size_t start = separator == std::string::npos ? 0 : separator + 1;
    const size_t found = text.rfind('.');
    const size_t dot = found != std::string::npos && found >= start ? found : std::string::npos;
    if (dot == std::string::npos)
        ZVSetText(result, text + (!extension.empty() && extension[0] != '.' ? "." : "") + extension);
    else
        ZVSetText(result, text.substr(0, dot) + extension);
}

void F_ExecuteProgram(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* program = StringArg(count, arguments, 0);
    const char* args = StringArg(count, arguments, 1);
    char* folder = File_GetCurrentDirectory();
    const bool ok = File_CreateProcess(program, args != nullptr ? args : "", folder, ZVGetBool(arguments, 2));
    MemoryManager::Free(folder);
    if (!ok) RunnerConsole.Output("Cannot execute %s\n", program != nullptr ? program : "");
    ZVSetReal(result, ok ? 0 : -1);
}

void F_ExecuteShell(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    const char* file = StringArg(count, arguments, 0);
    if (file == nullptr) return;
    char* folder = File_GetCurrentDirectory();
    const bool ok = File_ShellExecute(file, StringArg(count, arguments, 1), folder);
    MemoryManager::Free(folder);
    if (!ok)
    {
        RunnerConsole.Output("Cannot execute %s\n", file);
        ZVSetReal(result, -1.0);
    }
}

void F_ParameterCount(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    ZVSetReal(result, Run_GetArgumentCount());
}

void F_ParameterString(RValue* result, CInstance*, CInstance*, int32_t, RValue* arguments)
{
    // The index read whole: NaN, an infinity or a 64-bit integer past 32 bits names no parameter, neither the
    // first nor the one its low bits would give.
    const RValue* given = &arguments[0];
    const bool real = given->Kind() == VALUE_REAL || given->Kind() == VALUE_BOOL;
    const double whole = std::trunc(real ? given->val : ZVGetReal(arguments, 0));
    const bool listed = whole >= 0 && whole < double(Run_GetArgumentCount());
    const char* text = listed ? Run_GetArgument(int32_t(whole)) : nullptr;
    ZVSetText(result, text != nullptr ? text : "");
}

void F_EnvironmentGetVariable(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // A variable's name holds no "=": the environment's lookup would take such a name for the start of an entry
    // and answer the rest of another variable's value.
    const char* name = StringArg(count, arguments, 0);
    char* value = name != nullptr && std::strchr(name, '=') == nullptr ? Run_GetEnvUtf8(name) : nullptr;
    ZVSetText(result, Owned(value));
}

void F_ZipUnzip(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, 0.0);
    const char* archive = StringArg(count, arguments, 0);
    const char* destination = StringArg(count, arguments, 1);
    if (archive == nullptr || destination == nullptr) return;
    const std::string source = MapExisting(archive, true);
    char target[LOADSAVE_PATH_SIZE];
    if (source.empty() || LoadSave_SaveFileName(target, sizeof target, destination)[0] == 0) return;
    // The destination is a folder the entries are written into: a link there must not lead them out.
    if (!LoadSave_FolderStaysInSaveArea(target))
    {
        RunnerConsole.Output("Error! not allowing save with filename '%s'\n", target);
        return;
    }
    ZVSetReal(result, Command_Unzip(source.c_str(), target, 0, 0, nullptr));
}

// INI files.
void CloseIni()
{
    if (s_pCurrentIni == nullptr) return;
    MemoryManager::Free(s_pCurrentIni->ToText());
    delete s_pCurrentIni;
    s_pCurrentIni = nullptr;
}

// The texts of the first n arguments (empty for one not given), all made before the current file is taken:
// a script object's toString among them may close or replace that file. The arguments given as texts are
// copied first, so that such a toString, which may free the variable holding one of them, runs after.
std::vector<std::string> IniTexts(int32_t count, RValue* arguments, int32_t n)
{
    std::vector<std::string> texts(static_cast<size_t>(n));
    for (bool strings : {true, false})
        for (int32_t i = 0; i < n && i < count; ++i)
            if ((arguments[i].Kind() == VALUE_STRING) == strings) texts[size_t(i)] = TextForm(&arguments[i]);
    return texts;
}

void F_IniOpenFromString(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The text first: its toString may open a file, which is then the current one that this closes.
    const std::string text =
        count > 0 && arguments[0].Kind() != VALUE_UNDEFINED ? TextForm(&arguments[0]) : std::string();
    CloseIni();
    s_pCurrentIni = IniFile::OpenFromString(text.c_str());
}

void F_IniOpen(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const char* name = StringArg(count, arguments, 0);
    if (name == nullptr) return;
    CloseIni();
    s_pCurrentIni = new IniFile(name, false);
}

void F_IniClose(RValue* result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (s_pCurrentIni == nullptr)
    {
        ZVSetText(result, "");
        return;
    }
    char* text = s_pCurrentIni->ToText();
    ZVSetText(result, text);
    MemoryManager::Free(text);
    delete s_pCurrentIni;
    s_pCurrentIni = nullptr;
}

void F_IniReadString(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::vector<std::string> texts = IniTexts(count, arguments, 3);
    if (s_pCurrentIni == nullptr)
    {
        Error("Trying to read from undefined INI file");
        ZVSetText(result, texts[2]);
        return;
    }
    IniEntry* entry = s_pCurrentIni->FindKey(texts[0].c_str(), texts[1].c_str());
    ZVSetText(result, entry != nullptr ? entry->pValue : texts[2]);
}

void F_IniReadReal(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::vector<std::string> texts = IniTexts(count, arguments, 2);
    ZVSetReal(result, count > 2 ? RealAsGiven(arguments, 2) : 0.0);
    if (s_pCurrentIni == nullptr)
    {
        Error("Trying to read from undefined INI file");
        return;
    }
    IniEntry* entry = s_pCurrentIni->FindKey(texts[0].c_str(), texts[1].c_str());
    if (entry != nullptr) ZVSetReal(result, Text_ToReal(entry->pValue));
}

void F_IniWriteString(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // An undefined value is written as the empty text.
    const std::vector<std::string> texts =
        IniTexts(count > 2 && arguments[2].Kind() == VALUE_UNDEFINED ? 2 : count, arguments, 3);
    if (s_pCurrentIni == nullptr)
    {
        Error("Trying to read from undefined INI file");
        return;
    }
    s_pCurrentIni->WriteString(texts[0].c_str(), texts[1].c_str(), texts[2].c_str());
}

void F_IniWriteReal(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::vector<std::string> texts = IniTexts(count, arguments, 2);
    char text[400];
    std::snprintf(text, sizeof text, "%f", RealAsGiven(arguments, 2));
    if (s_pCurrentIni == nullptr)
    {
        Error("Trying to read from undefined INI file");
        return;
    }
    s_pCurrentIni->WriteString(texts[0].c_str(), texts[1].c_str(), text);
}

void F_IniKeyExists(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::vector<std::string> texts = IniTexts(count, arguments, 2);
    ZVSetReal(result, 0.0);
    if (s_pCurrentIni == nullptr)
    {
        Error("Trying to read from undefined INI file");
        return;
    }
    ZVSetReal(result, s_pCurrentIni->FindKey(texts[0].c_str(), texts[1].c_str()) ? 1 : 0);
}

void F_IniSectionExists(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::vector<std::string> texts = IniTexts(count, arguments, 1);
    ZVSetReal(result, 0.0);
    if (s_pCurrentIni == nullptr)
    {
        Error("Trying to read from undefined INI file");
        return;
    }
    ZVSetReal(result, s_pCurrentIni->FindSection(texts[0].c_str()) ? 1 : 0);
}

void F_IniKeyDelete(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::vector<std::string> texts = IniTexts(count, arguments, 2);
    if (s_pCurrentIni == nullptr)
    {
        Error("Trying to change undefined INI file");
        return;
    }
    s_pCurrentIni->DeleteKey(texts[0].c_str(), texts[1].c_str());
}

void F_IniSectionDelete(RValue*, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    const std::vector<std::string> texts = IniTexts(count, arguments, 1);
    if (s_pCurrentIni == nullptr)
    {
        Error("Trying to change undefined INI file");
        return;
    }
    s_pCurrentIni->DeleteSection(texts[0].c_str());
}

// HTTP.
void F_HttpGet(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, Http_GetBuiltin(StringArg(count, arguments, 0)));
}

void F_HttpPostString(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    // The address is copied first: the game's variables reach a built-in as bare copies, and a body's
    // "toString" may free the text of the address.
    const char* given = StringArg(count, arguments, 0);
    const std::string url = given != nullptr ? given : std::string();
    const std::string body = count > 1 ? TextForm(&arguments[1]) : std::string();
    ZVSetReal(result, Http_PostBuiltin(given != nullptr ? url.c_str() : nullptr, body.c_str()));
}

void F_HttpGetFile(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, Http_GetFileBuiltin(StringArg(count, arguments, 0), StringArg(count, arguments, 1)));
}

void F_HttpRequest(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, -1.0);
    if (StringArg(count, arguments, 0) == nullptr || StringArg(count, arguments, 1) == nullptr || count < 4) return;
    // The texts are copied before anything is converted: the game's variables reach a built-in as bare copies,
    // and a header's "toString" or a number's "valueOf" may free the texts of the address, method or body.
    const std::string urlText = StringArg(count, arguments, 0), methodText = StringArg(count, arguments, 1);
    const char* url = urlText.c_str();
    const char* method = methodText.c_str();
    const bool textBody = arguments[3].Kind() == VALUE_STRING;
    const char* bodyGiven = textBody ? RValueStringPtr(&arguments[3]) : nullptr;
    const std::string bodyText = bodyGiven != nullptr ? bodyGiven : std::string();
    // Header lines are built here on the main thread; a name or value holding a line break would smuggle
    // another header or a second request, so the request is refused.
    std::string headers;
    int32_t contentLength = -1;
    const int32_t mapId = ZVGetIndex(arguments, 2);
    // The entries are taken from the map before any is turned into text: a script object's "toString" may
    // change or destroy the map, and the request goes with the headers the map held when it was made.
    std::vector<RValue> entries;
    if (CDS_Map* map = DsMap_FromIndex(mapId))
        for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->EntryAfter(e))
            for (const RValue* part : {&e->m_Key, &e->m_Value})
            {
                RValue copy;
                RValue_SetUndefined(&copy);
                RValueAssign(&copy, part);
                entries.push_back(copy);
            }
    bool refused = false;
    for (size_t i = 0; i + 1 < entries.size() && !refused; i += 2)
    {
        const std::string name = TextForm(&entries[i]);
        const std::string value = TextForm(&entries[i + 1]);
        if (name.find_first_of("\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
        {
            RunnerConsole.Output("http_request: a header holds a line break; the request is refused\n");
            refused = true;
        }
        // A name that is no token (a colon, a blank, a mark) writes a header other than the one named.
        else if (!Http_IsToken(name.c_str()))
        {
            RunnerConsole.Output("http_request: \"%s\" is no header name; the request is refused\n", name.c_str());
            refused = true;
        }
        // The length goes with the body that is sent, which the transfer counts itself; a server reads the
        // header's name in any case, so none of them is sent. Only the exact name caps a buffer's body.
        else if (strcasecmp(name.c_str(), "Content-Length") == 0)
        {
            if (name == "Content-Length")
                contentLength = Int64_ClampInt32(std::strtoll(value.c_str(), nullptr, 10), -1, INT32_MAX);
        }
        else
            headers += name + ": " + value + "\r\n";
    }
    for (RValue& entry : entries)
        RValue_Free(&entry);
    if (refused) return;
    if (textBody)
    {
        ZVSetReal(result, Http_RequestBuiltin(url, method, headers.c_str(),
                                              bodyGiven != nullptr ? bodyText.c_str() : nullptr, -1, -1));
        return;
    }
    const int32_t index = ZVGetIndex(arguments, 3);
    IBuffer* buffer = Buffer_GetFromIndex(index);
    if (buffer == nullptr) return;
    if (buffer->m_Position > 0)
    {
        int32_t length = contentLength;
        if (length < 0)
        {
            const void* zero = std::memchr(buffer->m_pData, 0, size_t(buffer->m_Size));
            length = zero != nullptr ? int32_t(static_cast<const uint8_t*>(zero) - buffer->m_pData) : buffer->m_Size;
        }
        length = std::min(length, buffer->m_Size);
        ZVSetReal(result, Http_RequestBuiltin(url, method, headers.c_str(), buffer->m_pData, length, -1));
    }
    else
        ZVSetReal(result, Http_RequestBuiltin(url, method, headers.c_str(), nullptr, -1, index));
}

// JSON.
void F_JsonEncode(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    bool tooLong = false;
    const std::string text = count > 0 ? Json_Encode(ZVGetIndex(arguments, 0), &tooLong) : std::string();
    if (tooLong) Error_ShowAction("json_encode : the text would be too long", false);
    ZVSetText(result, text);
}

void F_JsonDecode(RValue* result, CInstance*, CInstance*, int32_t count, RValue* arguments)
{
    ZVSetReal(result, count > 0 ? Json_Decode(&arguments[0]) : -1);
}
} // namespace

void File_CloseAll()
{
    for (int32_t h = 1; h < kHandles; ++h)
        if (s_BinaryOpen[h]) CloseBinary(h, false);
    // The older single file stands for an operating-system file, whose writes reach the disk without a
    // close: one the game leaves open is saved with what was written to it.
    CloseOlder(false);
    // Transfers stop before their records go.
    Http_Shutdown();
    Async_ClearAll();
    // The files and folders outside the save area that this game was allowed are not the next game's.
    AllowList_Clear();
}

namespace
{
// A text file dropped without being saved.
void DropText(int32_t h)
{
    if (s_Text[h].file != nullptr)
    {
        s_Text[h].file->write = false;
        LoadSave_fclose(s_Text[h].file);
    }
    MemoryManager::Free(s_Text[h].path);
    s_Text[h] = TextEntry{};
    s_TextState[h] = 0;
}
} // namespace

void File_EndGame()
{
    for (int32_t h = 1; h < kHandles; ++h)
    {
        if (s_BinaryOpen[h]) CloseBinary(h, false);
        DropText(h);
    }
    CloseOlder(false);
    // An INI file left open is not written when its game ends; the next game's ini_open would write it.
    delete s_pCurrentIni;
    s_pCurrentIni = nullptr;
}

void File_ResetTables()
{
    for (int32_t h = 0; h < kHandles; ++h)
    {
        if (s_BinaryOpen[h]) CloseBinary(h, false);
        DropText(h);
    }
    FileFind_Reset();
    delete s_pCurrentIni;
    s_pCurrentIni = nullptr;
}

void Function_File_Init()
{
    File_ResetTables();
    Function_Add("file_bin_open", F_FileBinOpen, 2, false);
    Function_Add("file_bin_rewrite", F_FileBinRewrite, 1, false);
    Function_Add("file_bin_close", F_FileBinClose, 1, false);
    Function_Add("file_bin_position", F_FileBinPosition, 1, false);
    Function_Add("file_bin_size", F_FileBinSize, 1, false);
    Function_Add("file_bin_seek", F_FileBinSeek, 2, false);
    Function_Add("file_bin_read_byte", F_FileBinReadByte, 1, false);
    Function_Add("file_bin_write_byte", F_FileBinWriteByte, 2, false);
    Function_Add("file_text_open_from_string", F_FileTextOpenFromString, 1, false);
    Function_Add("file_text_open_read", F_FileTextOpenRead, 1, false);
    Function_Add("file_text_open_write", F_FileTextOpenWrite, 1, false);
    Function_Add("file_text_open_append", F_FileTextOpenAppend, 1, false);
    Function_Add("file_text_close", F_FileTextClose, 1, false);
    Function_Add("file_text_eof", F_FileTextEof, 1, false);
    Function_Add("file_text_eoln", F_FileTextEoln, 1, false);
    Function_Add("file_text_read_string", F_FileTextReadString, 1, false);
    Function_Add("file_text_read_real", F_FileTextReadReal, 1, false);
    Function_Add("file_text_readln", F_FileTextReadln, 1, false);
    Function_Add("file_text_write_string", F_FileTextWriteString, 2, false);
    Function_Add("file_text_write_real", F_FileTextWriteReal, 2, false);
    Function_Add("file_text_writeln", F_FileTextWriteln, 1, false);
    Function_Add("file_open_read", F_FileOpenRead, 1, false);
    Function_Add("file_open_write", F_FileOpenWrite, 1, false);
    Function_Add("file_open_append", F_FileOpenAppend, 1, false);
    Function_Add("file_close", F_FileClose, 0, false);
    Function_Add("file_eof", F_FileEof, 0, false);
    Function_Add("file_read_string", F_FileReadString, 0, false);
    Function_Add("file_read_real", F_FileReadReal, 0, false);
    Function_Add("file_readln", F_FileReadln, 0, false);
    Function_Add("file_write_string", F_FileWriteString, 1, false);
    Function_Add("file_write_real", F_FileWriteReal, 1, false);
    Function_Add("file_writeln", F_FileWriteln, 0, false);
    Function_Add("file_exists", F_FileExists, 1, false);
    Function_Add("file_delete", F_FileDelete, 1, false);
    Function_Add("file_rename", F_FileRename, 2, false);
    Function_Add("file_copy", F_FileCopy, 2, false);
    Function_Add("directory_exists", F_DirectoryExists, 1, false);
    Function_Add("directory_create", F_DirectoryCreate, 1, false);
    Function_Add("directory_destroy", F_DirectoryDestroy, 1, false);
    Function_Add("file_find_first", F_FileFindFirst, 2, false);
    Function_Add("file_find_next", F_FileFindNext, 0, false);
    Function_Add("file_find_close", F_FileFindClose, 0, false);
    Function_Add("file_attributes", F_FileAttributes, 2, false);
    Function_Add("filename_name", F_FilenameName, 1, false);
    Function_Add("filename_path", F_FilenamePath, 1, false);
    Function_Add("filename_dir", F_FilenameDir, 1, false);
    Function_Add("filename_drive", F_FilenameDrive, 1, false);
    Function_Add("filename_ext", F_FilenameExt, 1, false);
    Function_Add("filename_change_ext", F_FilenameChangeExt, 2, false);
    Function_Add("execute_program", F_ExecuteProgram, 3, false);
    Function_Add("execute_shell", F_ExecuteShell, 2, false);
    Function_Add("parameter_count", F_ParameterCount, 0, false);
    Function_Add("parameter_string", F_ParameterString, 1, false);
    Function_Add("environment_get_variable", F_EnvironmentGetVariable, 1, false);
    Function_Add("zip_unzip", F_ZipUnzip, 2, false);
    Function_Add("ini_open_from_string", F_IniOpenFromString, 1, false);
    Function_Add("ini_open", F_IniOpen, 1, false);
    Function_Add("ini_close", F_IniClose, 0, false);
    Function_Add("ini_read_string", F_IniReadString, 3, false);
    Function_Add("ini_read_real", F_IniReadReal, 3, false);
    Function_Add("ini_write_string", F_IniWriteString, 3, false);
    Function_Add("ini_write_real", F_IniWriteReal, 3, false);
    Function_Add("ini_key_exists", F_IniKeyExists, 2, false);
    Function_Add("ini_section_exists", F_IniSectionExists, 1, false);
    Function_Add("ini_key_delete", F_IniKeyDelete, 2, false);
    Function_Add("ini_section_delete", F_IniSectionDelete, 1, false);
    Function_Add("http_post_string", F_HttpPostString, 2, false);
    Function_Add("http_get", F_HttpGet, 1, false);
    Function_Add("http_get_file", F_HttpGetFile, 2, false);
    Function_Add("http_request", F_HttpRequest, 4, false);
    Function_Add("json_encode", F_JsonEncode, 1, false);
    Function_Add("json_decode", F_JsonDecode, 1, false);
}
