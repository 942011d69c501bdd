// POSIX forms of the save area's file operations.
#include "Host/Win32/SafeFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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

// Temporary files being written, for Host_RemoveFilesBeingWritten, which runs in a signal handler while other
// threads may go on writing. A slot is claimed, then named (the path is in it), then holds a created file. A
// writer that finds the process ending once its slot is named creates nothing; the handler gives a named slot a
// moment to be created or given up before it removes the file, so no file is created behind it.
enum SlotState : int
{
    kFree,
    kClaimed,
    kNamed,
    kCreated
};
constexpr int kWritingSlots = 32;
struct WritingSlot
{
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
WritingSlot s_Writing[kWritingSlots];
std::atomic<bool> s_Ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the slots are read in a signal handler");

// A slot naming the path, or -1 when none is free (the write then goes on unwatched).
int NameSlot(const std::string& path)
{
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kWritingSlots; ++i)
    {
        int free = kFree;
        if (!s_Writing[i].state.compare_exchange_strong(free, kClaimed)) continue;
        std::memcpy(s_Writing[i].path, path.c_str(), path.size() + 1);
        s_Writing[i].state.store(kNamed);
        return i;
    }
    return -1;
}

void FreeSlot(int slot)
{
    if (slot >= 0) s_Writing[slot].state.store(kFree);
}

// Six letters or digits, different for every call of the process.
std::string TemporarySuffix()
{
    static std::atomic<uint64_t> s_Count{0};
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x = (uint64_t(getpid()) << 32) ^ uint64_t(now.tv_nsec) ^ (s_Count.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i, x /= 62)
        suffix += kDigits[x % 62];
    return suffix;
}

// Creates a new file beside the path, exclusively and without following a link, as mkstemp does, in a slot. It
// has no permission bits until it is finished: no finished file has that mode, so a temporary that a killed
// write left behind is told from the files of the folder by it.
int CreateTemporary(const char* path, std::string& temp, int* slot)
{
    // The temporary's name is the file's and seven characters more: of a name too long for that, only as much
    // as the folder takes is kept, so that a file named as long as a name may be is still written.
    std::string base = path;
    const size_t name = base.rfind('/') + 1;
    const std::string folder = name > 0 ? base.substr(0, name) : std::string(".");
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest > 7 && base.size() - name > size_t(longest) - 7) base.resize(name + size_t(longest) - 7);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        temp = base + "." + TemporarySuffix();
        *slot = NameSlot(temp);
        if (s_Ending.load())
        {
            FreeSlot(*slot);
            errno = EINTR;
            return -1;
        }
        const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
        const int error = errno;
        if (fd >= 0)
        {
            if (*slot >= 0) s_Writing[*slot].state.store(kCreated);
            return fd;
        }
        FreeSlot(*slot);
        *slot = -1;
        errno = error;
        if (error != EEXIST) return -1;
    }
    return -1;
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
    // The program starts with every signal handled by default and none blocked: a signal the game ignores
    // (the broken pipe, once networking starts) would otherwise stay ignored in it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    int rc = posix_spawnp(pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
}
} // namespace

bool Host_ReadWholeFile(const char* path, bool noFollow, std::vector<uint8_t>& out, bool* notRegular)
{
    out.clear();
    int fd = OpenForRead(path, noFollow, notRegular);
    if (fd < 0) return false;
    // A file longer than any that is read whole is refused before a byte of it is read.
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_size > off_t(INT32_MAX))
    {
        close(fd);
        errno = EFBIG;
        return false;
    }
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

std::FILE* Host_OpenRegularFile(const char* path, bool* notRegular, bool noFollow)
{
    int fd = OpenForRead(path, noFollow, notRegular);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

std::FILE* Host_CreateRegularFile(const char* path, bool noFollow, bool append, bool* notRegular)
{
    if (notRegular != nullptr) *notRegular = false;
    if (path == nullptr || path[0] == 0)
    {
        errno = ENOENT;
        return nullptr;
    }
    // Non-blocking, so that a named pipe without a reader fails at once instead of holding the caller; nothing
    // is emptied before the entry is known to be a regular file.
    const int fd =
        open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (noFollow ? O_NOFOLLOW : 0), 0666);
    if (fd < 0)
    {
        if (errno == ENXIO || errno == EISDIR)
        {
            if (notRegular != nullptr) *notRegular = true;
            errno = EINVAL;
        }
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (notRegular != nullptr) *notRegular = true;
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    if ((!append && ftruncate(fd, 0) != 0) || (append && lseek(fd, 0, SEEK_END) < 0))
    {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, (flags & ~O_NONBLOCK) | (append ? O_APPEND : 0));
    std::FILE* file = fdopen(fd, append ? "ab" : "wb");
    if (file == nullptr)
    {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

namespace
{
void SyncFolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const std::string folder = slash == nullptr ? "." : slash == path ? "/" : std::string(path, size_t(slash - path));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
} // namespace

bool Host_WriteFileAtomic(const char* path, const void* bytes, size_t count)
{
    return Host_WriteFileAtomicFrom(path, [bytes, count](const HostPieceWriter& write) { return write(bytes, count); });
}

bool Host_WriteFileAtomicFrom(const char* path, const std::function<bool(const HostPieceWriter& write)>& source)
{
    if (path == nullptr || path[0] == 0)
    {
        errno = ENOENT;
        return false;
    }
    // A new file gets the usual permissions, not the temporary file's private ones; a file replaced keeps its
    // own. One that its owner made read-only is not replaced: it is reported as such instead.
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0666 & ~mask;
    // No finished file is left without permission bits, the mark of a temporary: its owner may read and write it.
    if (mode == 0) mode = S_IRUSR | S_IWUSR;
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
    std::string temp;
    int slot = -1;
    int fd = CreateTemporary(path, temp, &slot);
    if (fd < 0) return false;
    int error = 0;
    bool written = true;
    bool ok = source(
        [fd, &written, &error](const void* bytes, size_t count)
        {
            if (written && !WriteAll(fd, static_cast<const uint8_t*>(bytes), count))
            {
                written = false;
                error = errno;
            }
            return written;
        });
    ok = ok && written;
    if (ok && fchmod(fd, mode) != 0)
    {
        ok = false;
        error = errno;
    }
    // The bytes reach the disk before the name does: after a power cut the file is the old one or the new one,
    // never an empty one renamed over the old.
    if (ok && fsync(fd) != 0)
    {
        ok = false;
        error = errno;
    }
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
    if (!ok) unlink(temp.c_str());
    // The rename itself is made lasting with its folder; a folder that cannot be synced leaves it to the system.
    if (ok) SyncFolderOf(path);
    FreeSlot(slot);
    if (!ok) errno = error != 0 ? error : EIO;
    return ok;
}

namespace
{
// The name the atomic writer gives its temporary: "NAME." and six letters or digits. A suffix of small
// letters alone reads as a word (a file's own extension) and is left alone.
bool IsTemporaryName(const char* name)
{
    const size_t length = std::strlen(name);
    if (length < 8 || name[length - 7] != '.') return false;
    bool wordLike = true;
    for (size_t i = length - 6; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool lower = c >= 'a' && c <= 'z';
        if (!lower && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) return false;
        wordLike = wordLike && lower;
    }
    return !wordLike;
}

int32_t RemoveStaleAt(int folder, int depth)
{
    DIR* dir = fdopendir(folder);
    if (dir == nullptr)
    {
        close(folder);
        return 0;
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const uid_t self = geteuid();
    int32_t removed = 0;
    while (dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat info;
        if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode))
        {
            if (depth >= 16) continue;
            const int below = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below >= 0) removed += RemoveStaleAt(below, depth + 1);
            continue;
        }
        if (!S_ISREG(info.st_mode) || info.st_uid != self || (info.st_mode & 07777) != 0 || info.st_nlink != 1 ||
            !IsTemporaryName(name) || now.tv_sec - info.st_mtim.tv_sec < 60)
            continue;
        if (unlinkat(folder, name, 0) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}
} // namespace

int32_t Host_RemoveStaleTemporaries(const char* folder)
{
    if (folder == nullptr || folder[0] == 0) return 0;
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? 0 : RemoveStaleAt(fd, 0);
}

void Host_RemoveFilesBeingWritten()
{
    s_Ending.store(true);
    for (WritingSlot& slot : s_Writing)
    {
        // A writer on another thread is between claiming its slot and creating its file or giving it up; the
        // thread this handler interrupted may be one, so the wait is bounded.
        for (int wait = 0; wait < 100; ++wait)
        {
            const int state = slot.state.load();
            if (state != kClaimed && state != kNamed) break;
            struct timespec pause{0, 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        const int state = slot.state.load();
        if (state == kNamed || state == kCreated) unlink(slot.path);
    }
}

bool Host_DeleteFile(const char* path)
{
    struct stat info;
    if (path == nullptr || lstat(path, &info) != 0 || S_ISDIR(info.st_mode)) return false;
    return unlink(path) == 0;
}

bool Host_RenameFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr) return false;
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    // A file system that cannot rename without replacing is asked first whether the name is taken.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat info;
    if (lstat(to, &info) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return rename(from, to) == 0;
}

bool Host_RealPath(const char* path, std::string& out)
{
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) return false;
    out = resolved;
    std::free(resolved);
    return true;
}

namespace
{
// True when path is folder itself or lies below it, by their texts; folder may end with a separator.
bool LiesWithin(const std::string& path, std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}
} // namespace

bool Host_FoldersStayWithin(const char* path, const char* root)
{
    if (path == nullptr || root == nullptr || root[0] == 0) return false;
    std::string realRoot;
    if (!Host_RealPath(root, realRoot)) return true;
    std::string folder = path;
    for (;;)
    {
        const size_t cut = folder.rfind('/');
        if (cut == std::string::npos) return true;
        folder.erase(cut == 0 ? 1 : cut);
        // The folders that hold root are not ours to judge.
        if (!LiesWithin(folder, root)) return true;
        std::string real;
        if (Host_RealPath(folder.c_str(), real)) return LiesWithin(real, realRoot);
        if (folder == "/") return true;
    }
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
    // A trailing separator would have the link that the name ends in followed, to a folder it points at.
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    return DeleteTreeAt(AT_FDCWD, folder.c_str()) && rmdir(folder.c_str()) == 0;
}

bool Host_MakeTempDirectory(const char* base, const char* prefix, std::string& out)
{
    std::string pattern = std::string(base) + "/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    out = pattern;
    return true;
}

namespace
{
// The length in bytes of the UTF-8 character that text starts with; a byte that starts none is one character.
size_t CharLength(const char* text)
{
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
    return length;
}

// "*" takes any run of characters and "?" exactly one, counted in UTF-8 characters, not bytes; every other
// character (a bracket, a backslash, a leading dot) stands for itself. Each "*" is tried from where the last one
// left off, so no mask costs more than its length times the name's.
bool WildcardMatches(const char* mask, const char* name)
{
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != 0)
    {
        if (*mask == '*')
        {
            star = ++mask;
            resume = name;
            continue;
        }
        const size_t length = CharLength(name);
        if (*mask == '?' || (*mask != 0 && CharLength(mask) == length && std::memcmp(mask, name, length) == 0))
        {
            mask += *mask == '?' ? 1 : length;
            name += length;
            continue;
        }
        if (star == nullptr) return false;
        mask = star;
        resume += CharLength(resume);
        name = resume;
    }
    while (*mask == '*')
        ++mask;
    return *mask == 0;
}
} // namespace

std::vector<HostDirEntry> Host_ListMatching(const char* folder, const char* pattern)
{
    std::vector<HostDirEntry> found;
    const std::string mask = pattern != nullptr ? pattern : "";
    // A final ".*" takes a name without an extension too, as the game's own platform reads it: "*.*" is every
    // name and "slot.*" is "slot" as well as "slot.sav".
    const bool anyExtension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
    const std::string bare = anyExtension ? mask.substr(0, mask.size() - 2) : std::string();
    DIR* dir = opendir(folder != nullptr && folder[0] != 0 ? folder : ".");
    if (dir == nullptr) return found;
    while (dirent* entry = readdir(dir))
    {
        if (!WildcardMatches(mask.c_str(), entry->d_name) &&
            (!anyExtension || !WildcardMatches(bare.c_str(), entry->d_name)))
            continue;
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
    // The opener reads an argument that begins with "-" as one of its options: such a name is the file of that
    // name in the folder, and is given so.
    const std::string name = target[0] == '-' ? std::string("./") + target : std::string(target);
    pid_t pid;
    if (!Spawn({"xdg-open", name}, folder, &pid)) return false;
    s_Unwaited.push_back(pid);
    return true;
}
