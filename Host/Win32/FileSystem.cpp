// Directory listing, folder creation and no-replace moves over POSIX calls.
#include "Host/Win32/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> Host_ListPlainFiles(const char* directory)
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory);
    if (!dir) return names;
    int dirFd = dirfd(dir);
    while (dirent* entry = readdir(dir))
    {
        if (entry->d_name[0] == '.') continue;
        struct stat info;
        if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || (info.st_mode & S_IWUSR) == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

bool CreateDirectoryUtf8(const char* path)
{
    if (mkdir(path, 0777) == 0) return true;
    struct stat info;
    return errno == EEXIST && lstat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool MoveFileNoReplaceUtf8(const char* from, const char* to)
{
    // A hard link fails when the target exists, so nothing is ever replaced, even in a race; the source
    // name is removed only once the target holds the file.
    if (link(from, to) == 0)
    {
        if (unlink(from) == 0) return true;
        unlink(to);
        return false;
    }
    if (errno == EEXIST) return false;
    // File systems without hard links: renameat2's no-replace form.
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0;
}

bool Host_PathExists(const char* path)
{
    struct stat info;
    return lstat(path, &info) == 0;
}
