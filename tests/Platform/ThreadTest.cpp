// Worker threads: start, cooperative stop under the "TermMutex", exit code; named locks exclude.
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
struct Work
{
    // Atomic because the test polls it while the worker is still counting.
    std::atomic<int> steps{0};
    Mutex* lock = nullptr;
    // Deliberately a plain integer: the lock alone has to keep two workers from losing each
    // other's additions.
    int64_t shared = 0;
};

uint32_t StepUntilStopped(Thread* thread)
{
    auto* work = static_cast<Work*>(thread->m_pData);
    // Stopping is cooperative: the worker ends only when it looks at the request, here about once
    // per millisecond.
    while (!thread->StopRequested())
    {
        ++work->steps;
        Thread_Sleep(1);
    }
    return 42;
}

uint32_t AddUnderLock(Thread* thread)
{
    auto* work = static_cast<Work*>(thread->m_pData);
    for (int i = 0; i < 100000; ++i)
    {
        work->lock->Lock();
        work->shared = work->shared + 1;
        work->lock->Unlock();
    }
    return 0;
}
} // namespace

TEST(Thread, ConstructionClearsTheStateAndNamesTheLock)
{
    Thread thread;
    EXPECT_EQ(thread.m_LastError, 0);
    EXPECT_EQ(thread.m_StopRequest, 0);
    EXPECT_EQ(thread.m_Running, 0);
    EXPECT_EQ(thread.m_pData, nullptr);
    EXPECT_EQ(thread.m_Entry, nullptr);
    ASSERT_NE(thread.m_pTermMutex, nullptr);
    EXPECT_STREQ(thread.m_pTermMutex->Name(), "TermMutex");
}

TEST(Thread, RunsUntilAskedToStopAndKeepsItsExitCode)
{
    Work work;
    Thread thread;
    ASSERT_TRUE(thread.Start(StepUntilStopped, &work));
    EXPECT_EQ(thread.m_pData, &work);
    // Three steps prove that the worker is inside its loop, so the second Start below meets a
    // thread that is really running and has to be refused.
    while (work.steps < 3)
        Thread_Sleep(1);
    EXPECT_FALSE(thread.Start(StepUntilStopped, &work));
    EXPECT_NE(thread.m_LastError, 0);
    thread.RequestStop();
    thread.Wait();
    EXPECT_EQ(thread.m_Running, 0);
    EXPECT_EQ(thread.m_ExitCode, 42u);
    // The request stays set after the thread has ended.
    EXPECT_EQ(thread.m_StopRequest, 1);
}

TEST(Thread, DestroyingARunningThreadStopsAndWaitsForIt)
{
    // Declared outside the block so that it outlives the thread, which writes to it until the
    // destructor has waited.
    Work work;
    {
        Thread thread;
        ASSERT_TRUE(thread.Start(StepUntilStopped, &work));
    }
    const int steps = work.steps;
    // A worker left running would add several steps in this time, as it sleeps one millisecond
    // between them.
    Thread_Sleep(5);
    EXPECT_EQ(work.steps, steps);
}

TEST(Mutex, ExcludesOtherThreadsAndMayBeTakenAgainByItsHolder)
{
    Mutex lock("OggMutex");
    EXPECT_STREQ(lock.Name(), "OggMutex");
    EXPECT_TRUE(lock.Lock());
    // Two locks need two unlocks; with one still held here, the workers below would block and Wait
    // would not return.
    EXPECT_TRUE(lock.Lock());
    lock.Unlock();
    lock.Unlock();

    Work work;
    work.lock = &lock;
    Thread a;
    Thread b;
    ASSERT_TRUE(a.Start(AddUnderLock, &work));
    ASSERT_TRUE(b.Start(AddUnderLock, &work));
    a.Wait();
    b.Wait();
    // Two workers add 100000 each; any overlap between reading and writing the sum would leave
    // less.
    EXPECT_EQ(work.shared, 200000);
}
