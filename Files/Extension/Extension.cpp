// The least of extension packages: until the package loader reads the EXTN chunk there are none, so no
// name is an extension function.
#include "Files/Extension/Extension.h"

int32_t Extension_FindFunction(const char* name)
{
    (void)name;
    return -1;
}
