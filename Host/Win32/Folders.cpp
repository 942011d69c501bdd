// The user's data and temporary folders, from the XDG variables and the password database.
#include "Host/Win32/Folders.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace
{
// Copies all or nothing: text of 3 bytes needs a size of 4, and with less the result is an empty
// string.
bool CopyOut(const std::string& text, char* out, size_t size)
{
    if (size == 0) return false;
    out[0] = 0;
    if (text.size() >= size) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// A lone "/" is kept, since removing it would leave no path.
void TrimTrailingSlashes(std::string& path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}
} // namespace

// Both accepted folder ids give the same folder. Nothing is created here.
bool SHGetFolderPathUtf8(int csidl, char* out, size_t size)
{
    if (size > 0) out[0] = 0;
    if (csidl != CSIDL_APPDATA && csidl != CSIDL_LOCAL_APPDATA) return false;
    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string folder;
    if (dataHome && dataHome[0] == '/')
        folder = dataHome;
    else
    {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/')
        {
            const passwd* entry = getpwuid(getuid());
            // The entry belongs to the C library and a later lookup may overwrite it, so the path
            // is copied into folder below.
            home = entry ? entry->pw_dir : nullptr;
        }
        if (!home || home[0] != '/') return false;
        folder = home;
        TrimTrailingSlashes(folder);
        folder += "/.local/share";
    }
    TrimTrailingSlashes(folder);
    return CopyOut(folder, out, size);
}

// Unlike the data folder, the result ends in a slash, so a file name can be appended directly. An
// empty TMPDIR counts as unset.
bool GetTempPathUtf8(char* out, size_t size)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp && tmp[0]) ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return CopyOut(folder, out, size);
}
