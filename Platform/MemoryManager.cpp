// Placeholder: the allocator's implementation lands with the value runtime.
#include "Platform/MemoryManager.h"
