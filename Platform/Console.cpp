// Console output: standard output unless headless, and a per-message append to the console's log file.
#include "Platform/Console.h"

#include "Platform/MemoryManager.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <pthread.h>

constinit TConsole RunnerConsole(1);
constinit TConsole DebugConsole(0);
void (*g_DebugConsoleCapture)(const char* text) = nullptr;

namespace
{
// Written only while the command line is parsed, before any worker thread logs.
constinit char* g_pOutputFile = nullptr;
constinit char* g_pDebugOutputFile = nullptr;
constinit bool g_Quiet = false;

// All collecting consoles share one buffer; they are used on the main thread only.
char g_ErrStreamBuffer[ERRSTREAM_BUFFER_SIZE];

// The length of the text without a character that the cut at length left incomplete.
size_t WholeCharacters(const char* text, size_t length)
{
    size_t lead = length;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80 && length - lead < 3)
        --lead;
    if (lead == 0) return length;
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return length - (lead - 1) < need ? lead - 1 : length;
}

void AppendToFile(const char* path, const char* text, size_t length)
{
    if (path == nullptr) return;
    FILE* file = std::fopen(path, "a+");
    if (file == nullptr) return;
    std::fwrite(text, 1, length, file);
    std::fclose(file);
}

// While it lives, a write to standard output or a log file whose reader has gone fails instead of ending the
// process: the calling thread holds SIGPIPE back, and a signal its writes raised is taken back before the
// thread's own mask returns. One that was waiting before is left waiting. The caller's errno is kept.
class PipeSignalHeld
{
public:
    PipeSignalHeld() : m_Errno(errno)
    {
        sigemptyset(&m_Pipe);
        sigaddset(&m_Pipe, SIGPIPE);
        sigset_t pending;
        m_WasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        m_Held = pthread_sigmask(SIG_BLOCK, &m_Pipe, &m_Mask) == 0;
    }
    ~PipeSignalHeld()
    {
        if (m_Held) TakeBackSignal();
        errno = m_Errno;
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    void TakeBackSignal()
    {
        sigset_t pending;
        if (!m_WasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1)
        {
            const timespec now{0, 0};
            while (sigtimedwait(&m_Pipe, nullptr, &now) < 0 && errno == EINTR)
            {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_Mask, nullptr);
    }

    int m_Errno;
    sigset_t m_Pipe;
    sigset_t m_Mask;
    bool m_WasPending = false;
    bool m_Held = false;
};

void SetPath(char*& variable, const char* path)
{
    std::free(variable);
    variable = path != nullptr && path[0] != '\0' ? strdup(path) : nullptr;
}
} // namespace

void Console_SetOutputFile(const char* path)
{
    SetPath(g_pOutputFile, path);
}
void Console_SetDebugOutputFile(const char* path)
{
    SetPath(g_pDebugOutputFile, path);
}
void Console_SetQuiet(bool quiet)
{
    g_Quiet = quiet;
}

void Console_WriteStandardError(const char* text)
{
    if (text == nullptr) return;
    const PipeSignalHeld held;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

bool tagIConsole::Query(int32_t what, int32_t arg)
{
    return true;
}

void TConsole::Output(const char* format, ...)
{
    if (format == nullptr) return;
    const char* file = m_RunnerFlag != 0 ? g_pDebugOutputFile : g_pOutputFile;
    const bool captured = m_RunnerFlag == 0 && g_DebugConsoleCapture != nullptr;
    std::optional<PipeSignalHeld> held;
    if (!g_Quiet || file != nullptr) held.emplace();
    va_list args;
    va_start(args, format);
    if (!g_Quiet)
    {
        va_list print;
        va_copy(print, args);
        std::vprintf(format, print);
        va_end(print);
    }
    // A quiet console with no file and no capture has nowhere to put the text: it is not formatted at all.
    if (file == nullptr && !captured)
    {
        va_end(args);
        if (!g_Quiet) std::fflush(stdout);
        return;
    }
    // Each call has its own buffer: worker threads log too, and the consoles take no lock.
    char buffer[CONSOLE_BUFFER_SIZE];
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written > 0)
    {
        size_t length = written < CONSOLE_BUFFER_SIZE ? size_t(written) : size_t(CONSOLE_BUFFER_SIZE - 1);
        if (size_t(written) > length)
        {
            // A cut line ends between two characters, and keeps its line end, so that the next message still
            // starts a line of its own.
            const size_t formatLength = std::strlen(format);
            const bool lineEnd = formatLength > 0 && format[formatLength - 1] == '\n';
            length = WholeCharacters(buffer, lineEnd ? length - 1 : length);
            if (lineEnd) buffer[length++] = '\n';
            buffer[length] = '\0';
        }
        AppendToFile(file, buffer, length);
        if (captured) g_DebugConsoleCapture(buffer);
    }
    if (!g_Quiet) std::fflush(stdout);
}

TErrStreamConsole::TErrStreamConsole()
    : m_Capacity(ERRSTREAM_INITIAL_CAPACITY),
      m_pText(static_cast<char*>(MemoryManager::Alloc(ERRSTREAM_INITIAL_CAPACITY, __FILE__, __LINE__, true)))
{
}

TErrStreamConsole::~TErrStreamConsole()
{
    MemoryManager::Free(m_pText);
}

void TErrStreamConsole::Output(const char* format, ...)
{
    if (format == nullptr) return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(g_ErrStreamBuffer, sizeof g_ErrStreamBuffer, format, args);
    va_end(args);
    if (written <= 0) return;
    size_t message = std::strlen(g_ErrStreamBuffer);
    // A cut message ends between two characters.
    if (written >= ERRSTREAM_BUFFER_SIZE)
    {
        message = WholeCharacters(g_ErrStreamBuffer, message);
        g_ErrStreamBuffer[message] = '\0';
    }
    if (m_Length + message + 2 >= size_t(m_Capacity))
    {
        m_Capacity += int32_t(message) + 1024;
        MemoryManager::SetLength(&m_pText, size_t(m_Capacity), __FILE__, __LINE__);
    }
    std::memcpy(m_pText + m_Length, g_ErrStreamBuffer, message + 1);
    m_Length += message;
}
