#include "Host/System/UrlOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace
{
// The program as a PATH search finds it. Resolved before forking: in a process with threads only
// async-signal-safe calls may follow a fork, and a PATH search allocates.
std::string FindOnPath(const char* program)
{
    const char* list = std::getenv("PATH");
    if (list == nullptr) list = "/bin:/usr/bin";
    for (const char* start = list;;)
    {
        const char* end = std::strchr(start, ':');
        const int length = int(end != nullptr ? size_t(end - start) : std::strlen(start));
        // An empty entry names the current folder.
        char candidate[4096];
        const int n = length == 0 ? std::snprintf(candidate, sizeof candidate, "./%s", program)
                                  : std::snprintf(candidate, sizeof candidate, "%.*s/%s", length, start, program);
        struct stat info = {};
        if (n > 0 && size_t(n) < sizeof candidate && stat(candidate, &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate, X_OK) == 0)
            return candidate;
        if (end == nullptr) return {};
        start = end + 1;
    }
}

// In a forked child: hands the failing errno to the parent through the report pipe and ends.
[[noreturn]] void ReportAndExit(int report)
{
    const int error = errno;
    ssize_t written;
    do
        written = write(report, &error, sizeof error);
    while (written < 0 && errno == EINTR);
    _exit(127);
}

// In the opener's process, before exec: it must not inherit the runner's blocked signals, nor the
// ignored SIGPIPE that the socket layer sets.
void RestoreSignals()
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, nullptr);
}

// In the opener's process, before exec: every descriptor of the runner past the standard streams closes at
// the exec, so that the opener and the browser it leaves running hold none of the game's files, sockets or
// devices (libraries open some without close-on-exec). The report pipe's end is close-on-exec already and
// reports a failed exec as before. Where the kernel cannot mark a range, each descriptor up to the bound,
// taken before the fork, is marked one by one.
void CloseOnExecFromThree(int bound)
{
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = 3; fd < bound; ++fd)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// The descriptor bound for the one-by-one marking: the open-files limit, held to a number a loop can walk.
int DescriptorBound()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 65536)
        return 65536;
    return int(limit.rlim_cur);
}
} // namespace

bool Host_OpenUrl(const char* url)
{
    if (url == nullptr) return false;
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) return false;
    const int bound = DescriptorBound();
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(url), nullptr};
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    // In a process started with a standard stream closed the pipe takes its number, and the child's redirect
    // to /dev/null would replace the end that reports a failed exec.
    for (int& end : report)
    {
        if (end > 2) continue;
        const int moved = fcntl(end, F_DUPFD_CLOEXEC, 3);
        close(end);
        end = moved;
    }
    if (report[0] < 0 || report[1] < 0)
    {
        for (const int end : report)
            if (end >= 0) close(end);
        return false;
    }
    // The middle process opens a session of its own and forks the opener, which is then no session leader
    // and can never take a controlling terminal; the middle process ends at once, so the opener is adopted
    // by the system's reaper and the runner has only the middle one to reap. Desktop openers may run the
    // browser in the foreground until it is closed, so nothing here waits for the opener itself.
    const pid_t middle = fork();
    if (middle == 0)
    {
        close(report[0]);
        if (setsid() < 0) ReportAndExit(report[1]);
        const int null = open("/dev/null", O_RDWR);
        if (null < 0) ReportAndExit(report[1]);
        for (int stream = 0; stream < 3; ++stream)
            if (dup2(null, stream) < 0) ReportAndExit(report[1]);
        if (null > 2) close(null);
        const pid_t child = fork();
        if (child < 0) ReportAndExit(report[1]);
        if (child > 0) _exit(0);
        RestoreSignals();
        CloseOnExecFromThree(bound);
        execve(opener.c_str(), argv, environ);
        ReportAndExit(report[1]);
    }
    close(report[1]);
    bool started = false;
    if (middle > 0)
    {
        int status = 0;
        pid_t waited;
        do
            waited = waitpid(middle, &status, 0);
        while (waited < 0 && errno == EINTR);
        const bool middleEnded = waited == middle && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // End of file without an errno: the write ends closed with the middle process's exit and the
        // opener's successful exec.
        int error = 0;
        ssize_t got;
        do
            got = read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        started = middleEnded && got == 0;
    }
    close(report[0]);
    return started;
}
