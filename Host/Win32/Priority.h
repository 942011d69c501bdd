// Process and thread priorities in the Windows vocabulary, served by nice values. A raise the system
// refuses is ignored, and the real-time class is never granted: it stays at the high level.
#pragma once

#include <cstdint>

using PriorityHandle = void*;

constexpr uint32_t IDLE_PRIORITY_CLASS = 0x40;
constexpr uint32_t NORMAL_PRIORITY_CLASS = 0x20;
constexpr uint32_t HIGH_PRIORITY_CLASS = 0x80;
constexpr uint32_t REALTIME_PRIORITY_CLASS = 0x100;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

PriorityHandle GetCurrentProcess();
PriorityHandle GetCurrentThread();
int SetPriorityClass(PriorityHandle process, uint32_t priorityClass);
int SetThreadPriority(PriorityHandle thread, int priority);
// The nice value the last two calls asked for (what was applied may be less when a raise was refused).
int Host_RequestedNice();
