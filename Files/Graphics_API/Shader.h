// The shader table: lookup by name and the shader built-ins.
#pragma once

#include <cstdint>

// The index of the first shader whose name is exactly this, -1 when none.
int32_t Shader_Find(const char* name);
void Shader_InitFunctions();
