// POSIX forms of the save area's file operations.
#include "Host/Win32/SafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace
{
// Opens a regular file for reading. The open itself never waits: a named pipe or a device would block an
// ordinary open until a writer came, so it is opened non-blocking, looked at, and refused when it is not a
// regular file (notRegular then tells the caller why).
int OpenForRead(const char* path, bool noFollow, bool* notRegular)
{
    if (notRegular != nullptr) *notRegular = false;
    if (path == nullptr || path[0] == 0) return -1;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (notRegular != nullptr) *notRegular = true;
        close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count)
{
    while (count > 0)
    {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

bool DeleteTreeAt(int parent, const char* name)
{
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr)
    {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        struct stat info;
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            ok = false;
            break;
        }
        // A link is removed as a link: whatever it points at is left alone.
        if (S_ISDIR(info.st_mode))
            ok = DeleteTreeAt(fd, entry->d_name) && unlinkat(fd, entry->d_name, AT_REMOVEDIR) == 0;
        else
            ok = unlinkat(fd, entry->d_name, 0) == 0;
        if (!ok) break;
    }
    closedir(dir);
    return ok;
}

std::vector<std::string> SplitArguments(const char* text)
{
    std::vector<std::string> parts;
    std::string current;
    bool quoted = false, any = false;
    for (const char* p = text != nullptr ? text : ""; *p != 0; ++p)
    {
        if (*p == '"')
        {
            quoted = !quoted;
            any = true;
        }
        else if (!quoted && (*p == ' ' || *p == '\t'))
        {
            if (any) parts.push_back(current);
            current.clear();
            any = false;
        }
        else
        {
            current += *p;
            any = true;
        }
    }
    if (any) parts.push_back(current);
    return parts;
}

bool Spawn(const std::vector<std::string>& argv, const char* folder, pid_t* pid)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (folder != nullptr && folder[0] != 0) posix_spawn_file_actions_addchdir_np(&actions, folder);
    int rc = posix_spawnp(pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}
} // namespace

bool Host_ReadWholeFile(const char* path, bool noFollow, std::vector<uint8_t>& out, bool* notRegular)
{
    out.clear();
    int fd = OpenForRead(path, noFollow, notRegular);
    if (fd < 0) return false;
    uint8_t chunk[32768];
    bool ok = true;
    for (;;)
    {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (out.size() + size_t(n) > size_t(INT32_MAX))
        {
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    close(fd);
    if (!ok) out.clear();
    return ok;
}

bool Host_CanOpenFile(const char* path, bool noFollow, bool* notRegular)
{
    int fd = OpenForRead(path, noFollow, notRegular);
    if (fd < 0) return false;
    close(fd);
    return true;
}

std::FILE* Host_OpenRegularFile(const char* path, bool* notRegular)
{
    int fd = OpenForRead(path, false, notRegular);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

bool Host_WriteFileAtomic(const char* path, const void* bytes, size_t count)
{
    if (path == nullptr || path[0] == 0)
    {
        errno = ENOENT;
        return false;
    }
    // A new file gets the usual permissions, not mkstemp's private ones; a file replaced keeps its own. One
    // that its owner made read-only is not replaced: it is reported as such instead.
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat info;
    if (lstat(path, &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
        {
            errno = EISDIR;
            return false;
        }
        if (S_ISREG(info.st_mode))
        {
            if ((info.st_mode & S_IWUSR) == 0)
            {
                errno = EROFS;
                return false;
            }
            mode = info.st_mode & 07777;
        }
    }
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(bytes), count);
    int error = ok ? 0 : errno;
    fchmod(fd, mode);
    if (close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), path) != 0)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
    {
        unlink(temp.c_str());
        errno = error != 0 ? error : EIO;
    }
    return ok;
}

bool Host_DeleteFile(const char* path)
{
    struct stat info;
    if (path == nullptr || lstat(path, &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return unlink(path) == 0;
}

bool Host_RenameFile(const char* from, const char* to)
{
    return from != nullptr && to != nullptr && rename(from, to) == 0;
}

bool Host_RealPath(const char* path, std::string& out)
{
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return false;
    out = resolved;
    std::free(resolved);
    return true;
}

bool Host_IsDirectory(const char* path)
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool Host_IsRegularFile(const char* path)
{
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int32_t Host_FileAttributes(const char* path)
{
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0) return -1;
    int32_t bits = 0;
    if (access(path, W_OK) != 0) bits |= 1;
    const char* name = std::strrchr(path, '/');
    name = name != nullptr ? name + 1 : path;
    if (name[0] == '.') bits |= 2;
    bits |= S_ISDIR(info.st_mode) ? 16 : 32;
    return bits;
}

bool Host_DeleteTree(const char* path)
{
    if (path == nullptr || path[0] == 0) return false;
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return DeleteTreeAt(AT_FDCWD, path) && rmdir(path) == 0;
}

bool Host_MakeTempDirectory(const char* base, const char* prefix, std::string& out)
{
    std::string pattern = std::string(base) + "/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    out = pattern;
    return true;
}

std::vector<HostDirEntry> Host_ListMatching(const char* folder, const char* pattern)
{
    std::vector<HostDirEntry> found;
    DIR* dir = opendir(folder != nullptr && folder[0] != 0 ? folder : ".");
    if (dir == nullptr) return found;
    while (dirent* entry = readdir(dir))
    {
        if (fnmatch(pattern, entry->d_name, FNM_PERIOD) != 0) continue;
        std::string full = std::string(folder) + "/" + entry->d_name;
        int32_t attributes = Host_FileAttributes(full.c_str());
        if (attributes < 0) continue;
        found.push_back({entry->d_name, (attributes & 16) != 0, attributes});
    }
    closedir(dir);
    return found;
}

namespace
{
// Programs started without waiting: each is collected once it has ended, so that none lingers as a
// finished process for the rest of the run.
std::vector<pid_t> s_Unwaited;

void CollectFinished()
{
    std::erase_if(s_Unwaited, [](pid_t pid) {
        int status;
        pid_t done;
        do
            done = waitpid(pid, &status, WNOHANG);
        while (done < 0 && errno == EINTR);
        return done != 0; // ended, or no longer ours to collect
    });
}
} // namespace

int32_t Host_UnwaitedChildren()
{
    CollectFinished();
    return int32_t(s_Unwaited.size());
}

bool Host_SpawnProcess(const char* program, const char* arguments, const char* folder, bool wait,
                       void (*pump)())
{
    CollectFinished();
    if (program == nullptr || program[0] == 0) return false;
    std::vector<std::string> argv{program};
    for (std::string& a : SplitArguments(arguments))
        argv.push_back(std::move(a));
    pid_t pid;
    if (!Spawn(argv, folder, &pid)) return false;
    if (!wait)
    {
        s_Unwaited.push_back(pid);
        return true;
    }
    for (;;)
    {
        int status;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (pump != nullptr) pump();
        struct timespec pause{0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

bool Host_OpenWithDesktop(const char* target, const char* folder)
{
    CollectFinished();
    if (target == nullptr || target[0] == 0) return false;
    pid_t pid;
    if (!Spawn({"xdg-open", target}, folder, &pid)) return false;
    s_Unwaited.push_back(pid);
    return true;
}
