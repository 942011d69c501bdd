// Named locks: the name serves diagnostics only.
#include "Platform/Mutex.h"

Mutex::Mutex(const char* name) : m_Name(name != nullptr ? name : "") {}

Mutex::~Mutex() = default;

bool Mutex::Lock()
{
    m_Lock.lock();
    return true;
}

void Mutex::Unlock()
{
    m_Lock.unlock();
}
