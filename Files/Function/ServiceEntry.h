// One entry of the service built-ins' registration table: each group hands its entries to the one
// registrar, which adds them in the table's order (the order fixes the built-in ids).
#pragma once

#include "Files/Base/Code_Function.h"

#include <cstdint>
#include <span>

struct ServiceEntry
{
    const char* name;
    TRoutine function;
    int32_t arguments; // -1: any number
    bool flag;
};

using ServiceEntries = std::span<const ServiceEntry>;
