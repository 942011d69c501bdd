// The targets of qualified accesses and of the obj arguments of built-ins: negative values name roles,
// 0 to 99999 an object, 100000 and up an instance id.
#pragma once

#include <cstdint>

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_BUILTIN = -6;
constexpr int32_t TARGET_LOCAL = -7;
constexpr int32_t TARGET_INSTANCE_ID_BASE = 100000;
