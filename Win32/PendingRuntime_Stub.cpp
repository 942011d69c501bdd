// Stand-ins for value-runtime and code-interface entry points that the variable tables reference and
// that have not landed yet, so that the executables link; their owners delete this file.
#include "Files/Code/Code_Compiled.h"
#include "Files/Code/VM_Exec.h"

#include <cstdint>

bool g_ObjectModel;
bool Code_IsCompiledGame()
{
    return false;
}
int32_t Script_Find(const char* name)
{
    return -1;
}
