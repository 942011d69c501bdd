// Priorities as nice values of the calling thread: the class gives a base, the thread level moves it.
#include "Host/Win32/Priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
int s_ClassNice = 0;
int s_ThreadDelta = 0;

int Apply()
{
    int nice = s_ClassNice + s_ThreadDelta;
    nice = nice < -20 ? -20 : nice > 19 ? 19 : nice;
    // Raising needs a privilege most players do not have; the game keeps running at what it has.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
    return 1;
}
} // namespace

PriorityHandle GetCurrentProcess()
{
    return reinterpret_cast<PriorityHandle>(-1);
}

PriorityHandle GetCurrentThread()
{
    return reinterpret_cast<PriorityHandle>(-2);
}

int SetPriorityClass(PriorityHandle, uint32_t priorityClass)
{
    switch (priorityClass)
    {
    case IDLE_PRIORITY_CLASS:
        s_ClassNice = 15;
        break;
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS:
        s_ClassNice = -10;
        break;
    default:
        s_ClassNice = 0;
        break;
    }
    return Apply();
}

int SetThreadPriority(PriorityHandle, int priority)
{
    if (priority <= THREAD_PRIORITY_IDLE)
        s_ThreadDelta = 4;
    else if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        s_ThreadDelta = -4;
    else
        s_ThreadDelta = -priority;
    return Apply();
}

int Host_RequestedNice()
{
    int nice = s_ClassNice + s_ThreadDelta;
    return nice < -20 ? -20 : nice > 19 ? 19 : nice;
}
