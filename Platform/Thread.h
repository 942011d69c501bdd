// Worker threads with a cooperative stop request guarded by their "TermMutex".
#pragma once

#include "Platform/Mutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class Thread;
using ThreadEntry = uint32_t (*)(Thread* thread);

class Thread
{
public:
    Thread();
    // Waits for a thread that is still running (after asking it to stop); the TermMutex goes after it.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Answers false, with the OS error code in m_LastError, when no thread could be made.
    bool Start(ThreadEntry entry, void* data);
    void Wait();

    // The owner's half of the stop protocol, and the worker's check between its steps.
    void RequestStop();
    bool StopRequested();

    std::thread m_Handle;
    int32_t m_LastError;
    uint8_t m_StopRequest;
    std::atomic<uint8_t> m_Running;
    void* m_pData;
    ThreadEntry m_Entry;
    std::unique_ptr<Mutex> m_pTermMutex;
    std::atomic<uint32_t> m_ExitCode;
};

void Thread_Sleep(int32_t milliseconds);
