// File-system helpers over the host layer; names are UTF-8 and may use either separator.
#include "Files/Runtime/FileSupport.h"

#include "Files/Base/Messages.h"
#include "Files/Base/RValue.h"
#include "Files/Runtime/LoadSave.h"
#include "Host/Win32/FileSystem.h"
#include "Host/Win32/Process.h"
#include "Host/Win32/SafeFile.h"
#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
const char* const kFile = "Files/IO/FileSupport";

// Allocates length + 1 bytes and adds the terminator itself, so text may be part of a longer
// string, as in File_ExtractPath. The caller owns the result.
char* Copy(const char* text, size_t length)
{
    auto* out = static_cast<char*>(MemoryManager::Alloc(length + 1, kFile, __LINE__, true));
    if (length > 0) std::memcpy(out, text, length);
    out[length] = 0;
    return out;
}

// Works on a copy, so the caller's path keeps its backslashes; null gives an empty text.
std::string Slashes(const char* path)
{
    std::string text = path != nullptr ? path : "";
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// The separator of either kind that comes last: a "/" after the last backslash ends a folder as well ("dir\sub/file"
// is the file "file" in "dir\sub"), and on this system a backslash may be part of a folder's name.
const char* LastSeparator(const char* path)
{
    const char* back = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    // With neither separator present both pointers are null and the result is null, which the
    // callers take as a name without a folder.
    return back == nullptr || (slash != nullptr && slash > back) ? slash : back;
}

char* s_pTempFolder = nullptr;

// State of the one search that exists at a time: names keeps the order of discovery, while seen
// holds the same names for the duplicate test.
struct FindState
{
    bool active = false;
    size_t index = 0;
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
} s_Find;
} // namespace

bool File_Exists(const char* path)
{
    return path != nullptr && Host_IsRegularFile(Slashes(path).c_str());
}

bool File_DirectoryExists(const char* path)
{
    return path != nullptr && Host_IsDirectory(Slashes(path).c_str());
}

char* File_GetCurrentDirectory()
{
    char area[LOADSAVE_PATH_SIZE];
    // When the call fails, the area becomes an empty text, so the caller still gets a text to
    // free.
    if (!GetFullPathNameUtf8(".", area, sizeof area)) area[0] = 0;
    return Copy(area, std::strlen(area));
}

char* File_ExtractPath(const char* path)
{
    if (path == nullptr) return Copy("", 0);
    const char* cut = LastSeparator(path);
    // The separator itself is left out: "dir/sub/file" gives "dir/sub", and "/file" gives an empty
    // text.
    return Copy(path, cut != nullptr ? size_t(cut - path) : 0);
}

char* File_ExtractName(const char* path)
{
    if (path == nullptr) return Copy("", 0);
    const char* cut = LastSeparator(path);
    const char* name = cut != nullptr ? cut + 1 : path;
    return Copy(name, std::strlen(name));
}

char* File_ExtractDrive(const char* path)
{
    // Testing for an empty path first keeps the read of the second character within the text.
    if (path != nullptr && path[0] != 0 && path[1] == ':') return Copy(path, 2);
    return Copy("", 0);
}

char* File_ExtractExt(const char* path)
{
    if (path == nullptr) return Copy("", 0);
    // The extension belongs to the last component: a dot in a folder's name is no extension of the file.
    const char* cut = LastSeparator(path);
    const char* name = cut != nullptr ? cut + 1 : path;
    const char* dot = std::strrchr(name, '.');
    // Searches for the last dot, so "a.tar.gz" gives ".gz" and a name such as ".ini" is all
    // extension.
    return dot != nullptr ? Copy(dot, std::strlen(dot)) : Copy("", 0);
}

void File_StripTrailingBackslash(char* path)
{
    if (path == nullptr) return;
    size_t length = std::strlen(path);
    // Removes one separator at most, in place. The length test keeps a lone "/" from becoming an
    // empty path.
    if (length >= 2 && (path[length - 1] == '\\' || path[length - 1] == '/')) path[length - 1] = 0;
}

bool File_CreateDirectory(const char* path)
{
    return path != nullptr && CreateDirectoryUtf8(Slashes(path).c_str());
}

// Makes the missing parents first, by calling itself on the part before the last slash, and gives
// up as soon as one fails. For "/data/x/y" with nothing there, it goes down to "/data", whose only
// slash is at 0, and then creates "/data", "/data/x" and "/data/x/y" in that order.
bool File_CreateDirectoryTree(const char* path)
{
    if (path == nullptr || path[0] == 0) return false;
    std::string text = Slashes(path);
    if (text.size() >= 2 && text.back() == '/') text.pop_back();
    if (text.size() <= 2 || Host_IsDirectory(text.c_str())) return true;
    size_t cut = text.rfind('/');
    if (cut != std::string::npos && cut > 0)
    {
        std::string parent = text.substr(0, cut);
        if (parent != text && !File_CreateDirectoryTree(parent.c_str())) return false;
    }
    return CreateDirectoryUtf8(text.c_str());
}

void File_CreateDirectoryOf(const char* filePath)
{
    if (filePath == nullptr) return;
    std::string text = Slashes(filePath);
    size_t cut = text.rfind('/');
    // A bare name, or a file directly under "/", has no folder to make.
    if (cut == std::string::npos || cut == 0) return;
    File_CreateDirectoryTree(text.substr(0, cut).c_str());
}

bool File_DeleteDirectory(const char* path)
{
    return path != nullptr && Host_DeleteTree(Slashes(path).c_str());
}

bool File_ShellExecute(const char* file, const char* parameters, const char* folder)
{
    (void)parameters;
    return Host_OpenWithDesktop(file, folder);
}

bool File_CreateProcess(const char* program, const char* arguments, const char* folder, bool wait)
{
    if (program == nullptr) return false;
    return Host_SpawnProcess(program, arguments, folder, wait, Run_ProcessMessages);
}

void TempFolder_Init()
{
    // A second call keeps the folder already made, so it is neither replaced nor lost.
    if (s_pTempFolder != nullptr) return;
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || base[0] == 0) base = "/tmp";
    std::string folder;
    // On failure the pointer stays null: TempFolder_GetPath then answers an empty text and
    // TempFolder_Remove does nothing.
    if (!Host_MakeTempDirectory(base, "vt_ttt_", folder)) return;
    folder += '/';
    s_pTempFolder = Copy(folder.c_str(), folder.size());
}

void TempFolder_Remove()
{
    if (s_pTempFolder == nullptr) return;
    // The tree is deleted while the path is still allocated. Setting the pointer to null
    // afterwards lets TempFolder_Init make a new folder.
    File_DeleteDirectory(s_pTempFolder);
    MemoryManager::Free(s_pTempFolder);
    s_pTempFolder = nullptr;
}

const char* TempFolder_GetPath()
{
    return s_pTempFolder != nullptr ? s_pTempFolder : "";
}

void FileFind_Reset()
{
    s_Find.active = false;
    s_Find.index = 0;
    s_Find.names.clear();
    s_Find.seen.clear();
}

namespace
{
void Collect(const char* mapped, int32_t attributes)
{
    if (mapped[0] == 0) return;
    std::string text = mapped;
    size_t cut = text.rfind('/');
    // A pattern without a slash is searched in the current folder, and one directly under the
    // root, such as "/a*", keeps "/" as its folder.
    std::string folder = cut == std::string::npos ? "." : text.substr(0, cut == 0 ? 1 : cut);
    std::string pattern = cut == std::string::npos ? text : text.substr(cut + 1);
    for (const HostDirEntry& entry : Host_ListMatching(folder.c_str(), pattern.c_str()))
    {
        if (entry.name == "." || entry.name == "..") continue;
        // Bit 16 asks for folders in addition to files. With 0 or 16 no other bit is set, so every
        // file passes; with 1 only files that have bit 1 do; with 8 none does, because 0x37 & 8 is
        // 0.
        bool take = entry.isFolder ? (attributes & 16) != 0
                                   : ((attributes & ~16) == 0 || (entry.attributes & 0x37 & attributes) != 0);
        if (!take) continue;
        // A name in both the save area and the bundle is listed once; a set keeps a folder of many files from
        // costing a comparison with every name found before.
        if (s_Find.seen.insert(entry.name).second) s_Find.names.push_back(entry.name);
    }
}
} // namespace

const char* FileFind_First(const char* mask, int32_t attributes)
{
    FileFind_Reset();
    char save[LOADSAVE_PATH_SIZE], bundle[LOADSAVE_PATH_SIZE];
    LoadSave_SaveFileName(save, sizeof save, mask);
    LoadSave_BundleFileName(bundle, sizeof bundle, mask);
    // The save area goes first, so its names head the list and a bundle file of the same name adds
    // nothing.
    Collect(save, attributes);
    Collect(bundle, attributes);
    if (s_Find.names.empty()) return "";
    s_Find.active = true;
    s_Find.index = 0;
    // The pointer leads into s_Find.names and holds until the next FileFind_Reset or
    // FileFind_First.
    return s_Find.names[0].c_str();
}

const char* FileFind_Next()
{
    if (!s_Find.active) return "";
    s_Find.index += 1;
    // Past the last name the index keeps growing, so further calls go on answering an empty text
    // until a new search starts.
    return s_Find.index < s_Find.names.size() ? s_Find.names[s_Find.index].c_str() : "";
}
