// The runner's one lock type: a named lock that its owning thread may take again while it holds it.
#pragma once

#include <mutex>
#include <string>

class Mutex
{
public:
    explicit Mutex(const char* name);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    bool Lock();
    void Unlock();
    const char* Name() const { return m_Name.c_str(); }

private:
    std::string m_Name;
    std::recursive_mutex m_Lock;
};
