// The open-file dialog through zenity, run directly (no shell) with its output read from a pipe.
#include "Host/Win32/FileDialog.h"

#include "Host/Win32/HostMode.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Takes the first executable match in PATH order and skips empty entries. The path is left alone
// when nothing is found.
bool FindZenity(std::string& path)
{
    const char* pathList = std::getenv("PATH");
    std::string list = pathList ? pathList : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        if (!folder.empty())
        {
            std::string candidate = folder + "/zenity";
            if (access(candidate.c_str(), X_OK) == 0)
            {
                path = candidate;
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}
} // namespace

bool GetOpenFileNameUtf8(const char* title, char* out, size_t size)
{
    // Emptied first, so every failure below leaves an empty string in a buffer that has room for
    // one.
    if (size > 0) out[0] = 0;
    std::string zenity;
    if (size == 0 || Host_IsHeadless() || !Host_HasDisplay() || !FindZenity(zenity)) return false;

    int fds[2];
    if (pipe(fds) != 0) return false;
    // Built before the fork, so the child has no string to allocate between fork and exec.
    std::string titleArg = std::string("--title=") + (title ? title : "Open");
    pid_t child = fork();
    if (child < 0)
    {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0)
    {
        // Zenity prints the chosen path on standard output, which now leads into the pipe; the
        // original descriptors are then no longer needed.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        const char* args[] = {zenity.c_str(), "--file-selection", titleArg.c_str(), nullptr};
        execv(zenity.c_str(), const_cast<char* const*>(args));
        // Reached only when the exec failed. The nonzero code makes the parent answer false, and
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // While the parent held this end open, the read loop would never see end of file.
    close(fds[1]);
    std::string chosen;
    char buffer[512];
    for (;;)
    {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            chosen.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    // The pipe is drained before waiting; a child blocked on a full pipe could otherwise never
    // exit.
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Zenity also exits nonzero when the user cancels.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    // One line break ends the answer; a file name may end in its own.
    if (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
    // A path that does not fit is refused, not shortened: 10 bytes need a size of at least 11.
    if (chosen.empty() || chosen.size() >= size) return false;
    std::memcpy(out, chosen.c_str(), chosen.size() + 1);
    return true;
}
