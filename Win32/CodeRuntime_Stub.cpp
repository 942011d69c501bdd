// Stand-ins for the value runtime's and code interface's steps and flags until they land; their owners
// delete the parts they provide.
#include "Win32/RunnerServices.h"

void VM_Init() {}
void VM_Shutdown() {}
