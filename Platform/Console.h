// The runner's text consoles: the runner console, the debug console, and the collecting console that
// builds an error report in engine memory.
#pragma once

#include <cstddef>
#include <cstdint>

class tagIConsole
{
public:
    virtual ~tagIConsole() = default;
    virtual bool Query(int32_t what, int32_t arg);
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

class TConsole : public tagIConsole
{
public:
    constexpr explicit TConsole(uint8_t runnerFlag) : m_RunnerFlag(runnerFlag) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // 1 for the runner console (logs to the "-debugoutput" file), 0 for the debug console ("-output").
    uint8_t m_RunnerFlag;
};

// Largest message kept by a log file line; standard output gets the whole message.
constexpr int32_t CONSOLE_BUFFER_SIZE = 4096;

// Constant-initialised, so that code running before main can log.
extern TConsole RunnerConsole;
extern TConsole DebugConsole;
// While a debugger reads the game's messages, every debug-console message is also handed here.
extern void (*g_DebugConsoleCapture)(const char* text);

// Set by the command line at the start of every pass: null or empty means no log file.
void Console_SetOutputFile(const char* path);      // "-output": the debug console's lines
void Console_SetDebugOutputFile(const char* path); // "-debugoutput": the runner console's lines
void Console_SetQuiet(bool quiet);                 // "-headless": nothing on standard output

// Writes the text to standard error and flushes it; a reader that has gone fails the write instead of ending the
// process, as for the consoles.
void Console_WriteStandardError(const char* text);

class TErrStreamConsole : public tagIConsole
{
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    const char* Text() const { return m_pText; }

    int32_t m_Capacity;
    char* m_pText;
    // The bytes of the text so far: a report of many lines is appended to in constant time a line.
    size_t m_Length = 0;
};

constexpr int32_t ERRSTREAM_INITIAL_CAPACITY = 102400;
constexpr int32_t ERRSTREAM_BUFFER_SIZE = 16384;
