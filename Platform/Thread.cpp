// Worker threads on the standard library's threads.
#include "Platform/Thread.h"

#include <chrono>
#include <system_error>

// Runs one entry function on a std::thread and lets the owner ask it to stop. Start stores the
// entry and its data before the thread exists, and the worker passes this object to the entry. A
// stop request is only a flag under the TermMutex, so the entry has to poll it and return by
// itself.
Thread::Thread()
    : m_LastError(0), m_StopRequest(0), m_Running(0), m_pData(nullptr), m_Entry(nullptr),
      m_pTermMutex(std::make_unique<Mutex>("TermMutex")), m_ExitCode(0)
{
}

Thread::~Thread()
{
    if (m_Handle.joinable())
    {
        RequestStop();
        // Blocks until the entry returns, because the worker still uses this object's members.
        m_Handle.join();
    }
}

bool Thread::Start(ThreadEntry entry, void* data)
{
    // A second start would replace a live std::thread, which ends the process.
    if (m_Handle.joinable())
    {
        m_LastError = int32_t(std::errc::device_or_resource_busy);
        return false;
    }
    m_pData = data;
    m_Entry = entry;
    // Set before the thread is made: a quick worker could finish first, and a later 1 would
    // overwrite its 0.
    m_Running = 1;
    try
    {
        m_Handle = std::thread(
            [this]
            {
                m_ExitCode = m_Entry(this);
                m_Running = 0;
            });
    }
    catch (const std::system_error& error)
    {
        m_LastError = error.code().value();
        m_Running = 0;
        return false;
    }
    return true;
}

void Thread::Wait()
{
    // A thread cannot join itself, so a call from the worker returns at once.
    if (m_Handle.joinable() && m_Handle.get_id() != std::this_thread::get_id()) m_Handle.join();
}

void Thread::RequestStop()
{
    m_pTermMutex->Lock();
    m_StopRequest = 1;
    m_pTermMutex->Unlock();
}

bool Thread::StopRequested()
{
    m_pTermMutex->Lock();
    const bool stop = m_StopRequest != 0;
    m_pTermMutex->Unlock();
    return stop;
}

void Thread_Sleep(int32_t milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}
